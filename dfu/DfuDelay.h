#ifndef DFUDELAY_H
#define DFUDELAY_H

// Waits ms milliseconds in a local event loop on the calling thread, so
// queued calls and timers of that thread run meanwhile.
void dfuDelay(int ms);

#endif // DFUDELAY_H
