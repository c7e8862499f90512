/*
 * Turns an IDE exit code into the next run mode and repeats passes until one yields no runnable
 * mode.
 */
#include "RunModes.h"

int nextRunModeAfterIde(int exitCode)
{
    switch (exitCode) {
    case IdeRestartExitCode:
        return RunIde;
    case IdeFirmwareUpdateExitCode:
        return RunDfu;
    default:
        return RunEnd;
    }
}

int runModeLoop(const std::function<int(int mode)> &runPass)
{
    int mode = RunIde;
    for (;;) {
        if (mode == RunEnd)
            return 0;
        // The -1 of a failed command line ends here.
        if (mode != RunIde && mode != RunDfu)
            return 1;
        mode = runPass(mode);
    }
}
