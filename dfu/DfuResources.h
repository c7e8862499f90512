#ifndef DFURESOURCES_H
#define DFURESOURCES_H

// Registers the updater's pictures (":/dfu/images/...") compiled into this
// static library; call once per process before showing its windows.
void initDfuResources();

#endif // DFURESOURCES_H
