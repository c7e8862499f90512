// Placeholder: replaced when the firmware updater's run mode lands.
#include <QString>
#include <cstdio>

int runDfuMode(int, char **, QString *, QString *)
{
    std::fputs("ZorvIDE: the firmware updater is not available in this build\n", stderr);
    return 1;
}
