#pragma once

#include <cstdint>

// The built-in functions at run time. Each takes its arguments from the
// stack (argument 1 in slot ESP-1, not popped) and leaves its result in EAX.

void builtin_memcpy();
void builtin_memcmp();
void builtin_memset();
void builtin_stoi();
void builtin_sprintf();
void builtin_contains_literals();
void builtin_contains_numbers();
void builtin_delay();
void builtin_sleep();
void builtin_timer();
void builtin_tstop();
void builtin_resume();

// Argument i (from 1) of the current built-in; false after a stack fault.
bool builtin_argument(uint32_t i, uint32_t &value);
