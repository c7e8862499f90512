#pragma once

// The two TCP modes of velmora-zdb (emulator_run, debug_server_run in
// RunModes.h) come from here.

// True when a TCP mode ended because it could not listen on its port; the
// program then ends with a non-zero exit code.
bool serving_listen_failed();
