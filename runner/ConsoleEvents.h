#pragma once

#include <cstdint>

// Console control events as POSIX signals: SIGINT is Ctrl+C (bit 2),
// SIGQUIT is Ctrl+Break (bit 4), SIGHUP and SIGTERM close the console
// (bit 8). The handler only records the bit; the serving loops take the
// pending bits once per pass.

enum : uint32_t {
    CONSOLE_CTRL_C = 2,
    CONSOLE_CTRL_BREAK = 4,
    CONSOLE_CLOSE = 8,
    CONSOLE_ALL_EVENTS = CONSOLE_CTRL_C | CONSOLE_CTRL_BREAK | CONSOLE_CLOSE,
};

// Only the first call counts: stores the mask and installs the handler for
// the signals of its bits. Signals of other bits keep their default action.
void console_subscribe(uint32_t mask);

// Restores the default actions (also done at exit).
void console_unsubscribe();

// Returns the pending bits and clears them.
uint32_t console_take();

// True when bits are pending (a cheap read; does not clear them).
bool console_pending();

// Signal number to event bit (0 for other signals), and back (-1 for others).
uint32_t console_event_bit(int signalNumber);
int console_event_type(uint32_t bit);
