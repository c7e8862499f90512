#pragma once

// Waits ms milliseconds while the calling thread's events keep running
// (input, timers, sockets, queued calls). The one bounded wait of the IDE,
// the device link and the updater's workers.
void delay(int ms);
