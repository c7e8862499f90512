#pragma once

#include <cstdint>
#include <vector>

// The image behind the golden disassembly documents in data/disasm/: a
// small program with a call, a branch, a jump table, two literals (one with
// a double quote), an array of numbers, an array of literals and debug
// locations in two source files.
std::vector<uint8_t> disassembly_sample_image();
