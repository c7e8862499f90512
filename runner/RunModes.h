#pragma once

#include <cstdint>
#include <ostream>
#include <string>

// The run modes of velmora-zdb and what they share.

// velmora-zdb's whole program: options, input, load, one mode; the exit code.
int zdb_main(int argc, char **argv);

// Timer check, then one step unless suspended at interrupt level 0.
// Does not look at HALT or SEGV.
void vm_step_unless_sleeping();

// Ends every running mode: with verbose "EOF / HLT" and the machine dumps,
// then "Return value: ..." on standard error.
void run_summary(bool verbose);

// Console mode (no -d, -e, -g). Without verbose: the free run until the
// script halts or faults, a close event, or Ctrl+C / Ctrl+Break.
// Output goes to `out` (the -o file or standard output).
void console_run(bool verbose, std::ostream &out);

// What Ctrl+C / Ctrl+Break in the free run leads to. Returns true when the
// console should go on running freely, false when it ends.
bool console_break_in(std::ostream &out);

// The other modes: the disassembly document (kind 0 text, 1 JSON, 2 XML),
// the emulator and the debug server.
void disassembler_run(std::ostream &out, int documentKind, const std::string &version);
void emulator_run(uint16_t port);
void debug_server_run(uint16_t port);
