// Modes that later parts of the runner provide: until then they report
// that they are not available, and the program ends with an error.

#include "RunModes.h"

bool emulator_run(uint16_t)
{
    return false;
}

bool debug_server_run(uint16_t)
{
    return false;
}
