#pragma once

#include <cstdint>
#include "Log.h"

#include <ostream>

// Internal helpers of the hardware layer for its trace lines.

// The HAL log stream with the line's prefix written, or nullptr when a line
// of this level would be filtered (so callers skip the formatting work).
std::ostream *hal_trace(uint32_t level);

// Ends a trace line with a newline and a flush.
void hal_trace_end(std::ostream &out);

// "segmentation fault at <operation>" (HAL error), then the fault callback.
uint32_t hal_fault(const char *operation, void (*onFault)());

// Where a pointer of a trace line points: "@RAM(text)", "@DATA(text)",
// "@TMP(text)" for the given scratch area, else "@INV".
void describe_pointer(std::ostream &out, const uint8_t *pointer, const uint8_t *scratch, uint32_t scratchBytes);
void hex_bytes(std::ostream &out, const uint8_t *data, uint32_t length);
void hex_word(std::ostream &out, uint32_t value);
