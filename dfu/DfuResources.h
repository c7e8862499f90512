#pragma once

// Registers the updater's pictures (":/dfu/images/...") compiled into this
// static library; call once per process before showing its windows.
void initDfuResources();
