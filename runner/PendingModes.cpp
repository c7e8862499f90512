// Modes that later parts of the runner provide: until then they report
// that they are not available, and the program ends with an error.

#include "RunModes.h"

bool console_break_in(std::ostream &)
{
    // Without the interactive prompt a break ends the run.
    return false;
}

bool console_prompt_available()
{
    return false;
}

bool disassembler_run(std::ostream &, int, const std::string &)
{
    return false;
}

bool emulator_run(uint16_t)
{
    return false;
}

bool debug_server_run(uint16_t)
{
    return false;
}
