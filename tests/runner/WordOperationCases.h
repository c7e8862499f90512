#pragma once

// Every operation of the machine at its edges, written out: the words 0, 1,
// 0xFFFFFFFF (-1), 0x80000000 (INT_MIN) and 0x7FFFFFFF (INT_MAX) against each
// other, and for the shifts against the counts 0, 1, 31, 32 and 0xFFFFFFFF
// (-1). The machine's plain step and its decoded run (WordOperationTest.cpp)
// and the compiler's constant folding (tests/compiler/FoldingTest.cpp) must
// all give these words; a zero divisor has none (the machine faults, the
// compiler does not fold).

#include <cstdint>

namespace word_cases {

enum class Operation {
    Add, Subtract, Multiply, Divide, Remainder, ShiftLeft, ShiftRight, Or, And, Xor,
    Equal, Less, LessOrEqual, LogicalOr, LogicalAnd,
};

constexpr uint32_t AllOnes = 0xFFFFFFFFu;
constexpr uint32_t Min = 0x80000000u;
constexpr uint32_t Max = 0x7FFFFFFFu;
// In place of a result: the operation faults.
constexpr uint64_t Faults = uint64_t(1) << 32;

constexpr unsigned EdgeCount = 5;
constexpr uint32_t Words[EdgeCount] = {0, 1, AllOnes, Min, Max};
constexpr uint32_t Counts[EdgeCount] = {0, 1, 31, 32, AllOnes};

struct Grid {
    Operation operation;
    const char *name;
    bool shift;                            // y runs over Counts, else over Words
    uint64_t result[EdgeCount][EdgeCount]; // [x of Words][y]
    uint32_t y(unsigned column) const { return shift ? Counts[column] : Words[column]; }
};

// x down (Words), y across (Words, or Counts for the shifts).
const Grid grids[] = {
    {Operation::Add, "x + y", false,
     {{0, 1, AllOnes, Min, Max},
      {1, 2, 0, 0x80000001, Min},
      {AllOnes, 0, 0xFFFFFFFE, Max, 0x7FFFFFFE},
      {Min, 0x80000001, Max, 0, AllOnes},
      {Max, Min, 0x7FFFFFFE, AllOnes, 0xFFFFFFFE}}},
    {Operation::Subtract, "x - y", false,
     {{0, AllOnes, 1, Min, 0x80000001},
      {1, 0, 2, 0x80000001, 0x80000002},
      {AllOnes, 0xFFFFFFFE, 0, Max, Min},
      {Min, Max, 0x80000001, 0, 1},
      {Max, 0x7FFFFFFE, Min, AllOnes, 0}}},
    {Operation::Multiply, "x * y", false,
     {{0, 0, 0, 0, 0},
      {0, 1, AllOnes, Min, Max},
      {0, AllOnes, 1, Min, 0x80000001},
      {0, Min, Min, 0, Min},
      {0, Max, 0x80000001, Min, 1}}},
    {Operation::Divide, "x / y", false,
     {{Faults, 0, 0, 0, 0},
      {Faults, 1, 0, 0, 0},
      {Faults, AllOnes, 1, 1, 2},
      {Faults, Min, 0, 1, 1},
      {Faults, Max, 0, 0, 1}}},
    {Operation::Remainder, "x % y", false,
     {{Faults, 0, 0, 0, 0},
      {Faults, 0, 1, 1, 1},
      {Faults, 0, 0, Max, 1},
      {Faults, 0, Min, 0, 1},
      {Faults, 0, Max, Max, 0}}},
    {Operation::ShiftLeft, "x << y", true,
     {{0, 0, 0, 0, 0},
      {1, 2, Min, 1, Min},
      {AllOnes, 0xFFFFFFFE, Min, AllOnes, Min},
      {Min, 0, 0, Min, 0},
      {Max, 0xFFFFFFFE, Min, Max, Min}}},
    {Operation::ShiftRight, "x >> y", true,
     {{0, 0, 0, 0, 0},
      {1, 0, 0, 1, 0},
      {AllOnes, Max, 1, AllOnes, 1},
      {Min, 0x40000000, 1, Min, 1},
      {Max, 0x3FFFFFFF, 0, Max, 0}}},
    {Operation::Or, "x | y", false,
     {{0, 1, AllOnes, Min, Max},
      {1, 1, AllOnes, 0x80000001, Max},
      {AllOnes, AllOnes, AllOnes, AllOnes, AllOnes},
      {Min, 0x80000001, AllOnes, Min, AllOnes},
      {Max, Max, AllOnes, AllOnes, Max}}},
    {Operation::And, "x & y", false,
     {{0, 0, 0, 0, 0},
      {0, 1, 1, 0, 1},
      {0, 1, AllOnes, Min, Max},
      {0, 0, Min, Min, 0},
      {0, 1, Max, 0, Max}}},
    {Operation::Xor, "x ^ y", false,
     {{0, 1, AllOnes, Min, Max},
      {1, 0, 0xFFFFFFFE, 0x80000001, 0x7FFFFFFE},
      {AllOnes, 0xFFFFFFFE, 0, Max, Min},
      {Min, 0x80000001, Max, 0, AllOnes},
      {Max, 0x7FFFFFFE, Min, AllOnes, 0}}},
    {Operation::Equal, "x == y", false,
     {{1, 0, 0, 0, 0},
      {0, 1, 0, 0, 0},
      {0, 0, 1, 0, 0},
      {0, 0, 0, 1, 0},
      {0, 0, 0, 0, 1}}},
    {Operation::Less, "x < y", false,
     {{0, 1, 1, 1, 1},
      {0, 0, 1, 1, 1},
      {0, 0, 0, 0, 0},
      {0, 0, 1, 0, 0},
      {0, 0, 1, 1, 0}}},
    {Operation::LessOrEqual, "x <= y", false,
     {{1, 1, 1, 1, 1},
      {0, 1, 1, 1, 1},
      {0, 0, 1, 0, 0},
      {0, 0, 1, 1, 0},
      {0, 0, 1, 1, 1}}},
    {Operation::LogicalOr, "x || y", false,
     {{0, 1, 1, 1, 1},
      {1, 1, 1, 1, 1},
      {1, 1, 1, 1, 1},
      {1, 1, 1, 1, 1},
      {1, 1, 1, 1, 1}}},
    {Operation::LogicalAnd, "x && y", false,
     {{0, 0, 0, 0, 0},
      {0, 1, 1, 1, 1},
      {0, 1, 1, 1, 1},
      {0, 1, 1, 1, 1},
      {0, 1, 1, 1, 1}}},
};

inline const Grid &gridOf(Operation operation)
{
    for (const Grid &grid : grids)
        if (grid.operation == operation)
            return grid;
    return grids[0];
}

// The one-operand operations: ~x and !x for each of Words.
struct UnaryRow {
    uint32_t x, bitNot, logicalNot;
};

const UnaryRow unaryRows[] = {
    {0, AllOnes, 1},
    {1, 0xFFFFFFFEu, 0},
    {AllOnes, 0, 0},
    {Min, Max, 0},
    {Max, Min, 0},
};

} // namespace word_cases
