#pragma once

#include <cstdint>
#include <ostream>

// Log lines of velmora-zdb: "asm " + categories + level word + text.
// A line's flags carry its level in bits 0-1 and its categories; the
// process-wide mask decides which lines are written.

enum : uint32_t {
    LOG_ERROR = 0,
    LOG_WARNING = 1,
    LOG_NOTE = 2,
    LOG_LEVEL_MASK = 3,
    LOG_HAL = 0x10,
    LOG_CORE = 0x20,
    LOG_EMU = 0x40,
    LOG_NET = 0x80,
    LOG_SYS = 0x100,
};

void log_set_mask(uint32_t mask);
uint32_t log_mask();

// nullptr restores standard error.
void log_set_stream(std::ostream *stream);

// The log stream (standard error unless redirected); writes to it are never filtered.
std::ostream &log_stream();

// True when a line with these flags would be written.
bool log_enabled(uint32_t flags);

// Writes the prefix and returns the log stream when the line passes the
// filter, else a stream that discards everything. The caller ends the line.
std::ostream &log_begin(uint32_t flags);

// printf-style line, cut to 510 characters, followed by "\n".
void log_printf(uint32_t flags, const char *format, ...) __attribute__((format(printf, 2, 3)));
