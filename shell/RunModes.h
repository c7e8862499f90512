#pragma once

// ZorvIDE is one process that runs the IDE and the stand-alone firmware
// updater in turn: each pass builds its own application object, and its
// result selects the next pass.

#include <QString>

#include <functional>

class VyASMWindow;

enum RunMode { RunEnd = 0, RunIde = 1, RunDfu = 2 };

// Exit codes with which the IDE's event loop asks for another pass.
constexpr int IdeRestartExitCode = 254;
constexpr int IdeFirmwareUpdateExitCode = 255;

// The IDE's event-loop exit code mapped to the next run mode.
int nextRunModeAfterIde(int exitCode);

// Runs passes until one returns RunEnd (process exit code 0) or a value
// that is no run mode (exit code 1). runPass receives the mode to run and
// returns the next one.
int runModeLoop(const std::function<int(int mode)> &runPass);

// One IDE pass; returns the next run mode, or -1 when the command line ends
// the process with an error.
int runIde(int argc, char **argv, QString *dfuTransport, QString *dfuProduct);

// Called with the main window right after it is shown, before the event
// loop runs (automation and tests).
void setIdeWindowShownHook(std::function<void(VyASMWindow *window)> hook);
