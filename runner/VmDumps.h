#pragma once

#include "MachineDump.h"

#include <ostream>

// The dumps of the one machine of velmora-zdb.

// A view of the live machine state for the dump writers.
MachineView vm_machine_view();

// What the verbose run summary shows after "EOF / HLT": the context
// (registers, vector table, flags), the 128 stack slots and the RAM.
void run_summary_dumps(std::ostream &out);
