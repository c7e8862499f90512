#pragma once

#include <cstdint>

// What the machine's operations compute, in one place: the machine's plain
// step, its decoded run and the compiler's constant folding all call these,
// so a folded expression and the same expression run give the same word.
//
// A word is 32 bits without a sign. Sums, differences and products wrap
// around; division, remainder and the comparisons are unsigned (0x80000000
// is greater than 0x7FFFFFFF, and 0x80000000 / 0xFFFFFFFF is 0); shifts are
// logical and take their count modulo 32 (a count of 32 shifts by 0, one of
// 0xFFFFFFFF by 31). Comparisons and the logical operations give 1 or 0.
//
// A zero divisor has no result: the machine faults on it and the compiler
// leaves such an expression to run time. divide() and remainder() are only
// called when divisionFaults() is false.
namespace zorv::isa::word {

constexpr uint32_t add(uint32_t x, uint32_t y) { return x + y; }
constexpr uint32_t subtract(uint32_t x, uint32_t y) { return x - y; }
constexpr uint32_t multiply(uint32_t x, uint32_t y) { return x * y; }

constexpr bool divisionFaults(uint32_t divisor) { return divisor == 0; }
constexpr uint32_t divide(uint32_t x, uint32_t y) { return x / y; }
constexpr uint32_t remainder(uint32_t x, uint32_t y) { return x % y; }

constexpr uint32_t shiftLeft(uint32_t x, uint32_t count) { return x << (count & 31); }
constexpr uint32_t shiftRight(uint32_t x, uint32_t count) { return x >> (count & 31); }

constexpr uint32_t bitOr(uint32_t x, uint32_t y) { return x | y; }
constexpr uint32_t bitAnd(uint32_t x, uint32_t y) { return x & y; }
constexpr uint32_t bitXor(uint32_t x, uint32_t y) { return x ^ y; }
constexpr uint32_t bitNot(uint32_t x) { return ~x; }

constexpr uint32_t equal(uint32_t x, uint32_t y) { return uint32_t(x == y); }
constexpr uint32_t less(uint32_t x, uint32_t y) { return uint32_t(x < y); }
constexpr uint32_t lessOrEqual(uint32_t x, uint32_t y) { return uint32_t(x <= y); }

constexpr uint32_t logicalOr(uint32_t x, uint32_t y) { return uint32_t(x != 0 || y != 0); }
constexpr uint32_t logicalAnd(uint32_t x, uint32_t y) { return uint32_t(x != 0 && y != 0); }
constexpr uint32_t logicalNot(uint32_t x) { return uint32_t(x == 0); }

} // namespace zorv::isa::word
