// The machine's operations at their edges (WordOperationCases.h), each run by
// the plain step and by the decoded run, in every instruction that computes
// it: into its first register, into EAX, with an immediate operand; alone,
// fused with a constant load of its second operand, and fused with two
// frame-slot loads. A zero divisor faults either way and leaves the register
// that would have taken the result as it was.

#include "RunnerFixture.h"
#include "WordOperationCases.h"

#include "InstructionSet.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace word_cases;
namespace isa = zorv::isa;

namespace {

// The instructions that compute an operation (0: none).
struct Forms {
    uint8_t intoFirst; // r[a] = r[a] op r[b]
    uint8_t intoEax;   // EAX = r[a] op r[b]
    uint8_t immediate; // r[a] = r[a] op imm
};

Forms formsOf(Operation operation)
{
    switch (operation) {
    case Operation::Add: return {isa::ADD, isa::SUM, isa::ADDV};
    case Operation::Subtract: return {isa::SUB, isa::DIFF, isa::SUBV};
    case Operation::Multiply: return {isa::MUL, isa::PROD, isa::MULV};
    case Operation::Divide: return {isa::DIV, isa::FRAC, isa::DIVV};
    case Operation::Remainder: return {isa::REM, isa::MOD, isa::MODV};
    case Operation::ShiftLeft: return {isa::SHL, isa::BWL, isa::SHLV};
    case Operation::ShiftRight: return {isa::SHR, isa::BWR, isa::SHRV};
    case Operation::Or: return {isa::BOR, isa::CAT, isa::BORV};
    case Operation::And: return {isa::AND, isa::MASK, isa::ANDV};
    case Operation::Xor: return {isa::FLIP, isa::XOR, isa::XORV};
    case Operation::Equal: return {0, isa::CMP, 0};
    case Operation::Less: return {0, isa::LESS, 0};
    case Operation::LessOrEqual: return {0, isa::LEQ, 0};
    case Operation::LogicalOr: return {0, isa::LOR, 0};
    case Operation::LogicalAnd: return {0, isa::LAND, 0};
    }
    return {0, 0, 0};
}

// How the operands reach the instruction: the decoded run handles the first
// alone and fuses the others with their loads.
enum class Shape { Alone, AfterConstant, AfterSlotLoads };
const char *const ShapeNames[] = {"alone", "after a constant", "after two slot loads"};

// EAX before the operation: an operation into EBX must leave it, a faulting
// one into EAX too.
constexpr uint32_t EaxBefore = 0x5A5A5A5Au;

// x into EBX, y into ECX (or the immediate), the instruction, halt.
TestImage program(uint8_t opcode, uint32_t x, uint32_t y, Shape shape)
{
    TestImage t;
    t.op(isa::STO, {isa::EAX, EaxBefore});
    const unsigned operands = isa::info(opcode).operandCount;
    if (operands == 1) {
        t.op(isa::STO, {isa::EBX, x});
        if (shape == Shape::Alone)
            t.op(isa::NOP);
        t.op(opcode, {isa::EBX});
    } else if (isa::info(opcode).operands[1] == isa::Operand::Imm) {
        t.op(isa::STO, {isa::EBX, x});
        if (shape == Shape::Alone)
            t.op(isa::NOP);
        t.op(opcode, {isa::EBX, y});
    } else if (shape == Shape::AfterSlotLoads) {
        t.op(isa::SPVI, {x}).op(isa::SPVI, {y});
        t.op(isa::STOS, {isa::EBX, 0}).op(isa::STOS, {isa::ECX, 1});
        t.op(opcode, {isa::EBX, isa::ECX});
    } else {
        t.op(isa::STO, {isa::EBX, x}).op(isa::STO, {isa::ECX, y});
        if (shape == Shape::Alone)
            t.op(isa::NOP);
        t.op(opcode, {isa::EBX, isa::ECX});
    }
    t.op(isa::HALT);
    return t;
}

std::string hex(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

class WordOperationTest : public RunnerFixture
{
protected:
    void TearDown() override
    {
        vm_set_decoded_run(true);
        RunnerFixture::TearDown();
    }

    // Runs the instruction on x and y both ways; a difference from the
    // expected word (or fault) is noted in `failures`.
    void check(uint8_t opcode, uint32_t x, uint32_t y, uint64_t expected, const std::string &what)
    {
        const bool intoEax = isa::info(opcode).operandCount == 1 || isIntoEax(opcode);
        const unsigned target = intoEax ? isa::EAX : isa::EBX;
        const bool twoRegisters = isa::info(opcode).operandCount == 2 && isa::info(opcode).operands[1] == isa::Operand::Reg;
        const uint32_t before = intoEax ? EaxBefore : x;
        for (Shape shape : {Shape::Alone, Shape::AfterConstant, Shape::AfterSlotLoads}) {
            // The immediate and one-operand forms have no slot loads to fuse.
            if (shape == Shape::AfterSlotLoads && !twoRegisters)
                continue;
            const TestImage image = program(opcode, x, y, shape);
            for (bool decoded : {false, true}) {
                SetUp();
                load(image);
                if (HasFatalFailure())
                    return;
                vm_set_decoded_run(decoded);
                vm_run_batch(100);
                const bool faulted = (vm_flags() & VM_SEGV) != 0;
                const bool halted = (vm_flags() & VM_HALT) != 0;
                std::string wrong;
                if (expected == Faults) {
                    if (!faulted || reg(target) != before || !logHas("division by zero"))
                        wrong = std::string(faulted ? "faulted" : "did not fault") + ", " +
                                isa::registerName(target) + " " + hex(reg(target)) + " (was " + hex(before) + ")";
                } else if (!halted || faulted || reg(target) != expected) {
                    wrong = std::string(halted ? "" : "did not halt, ") + (faulted ? "faulted, " : "") +
                            isa::registerName(target) + " " + hex(reg(target)) + ", expected " + hex(expected);
                }
                if (!wrong.empty())
                    failures.push_back(what + ": " + isa::info(opcode).mnemonic + " " + hex(x) + ", " + hex(y) +
                                       " " + ShapeNames[int(shape)] + (decoded ? ", decoded run: " : ", plain step: ") +
                                       wrong);
            }
        }
    }

    static bool isIntoEax(uint8_t opcode)
    {
        for (const Grid &grid : grids)
            if (formsOf(grid.operation).intoEax == opcode)
                return true;
        return false;
    }

    void reportFailures()
    {
        if (failures.empty())
            return;
        std::string text = std::to_string(failures.size()) + " cases differ:";
        for (size_t i = 0; i < failures.size() && i < 20; ++i)
            text += "\n  " + failures[i];
        ADD_FAILURE() << text;
    }

    std::vector<std::string> failures;
};

TEST_F(WordOperationTest, EveryTwoOperandInstructionAtItsEdges)
{
    for (const Grid &grid : grids) {
        const Forms forms = formsOf(grid.operation);
        ASSERT_NE(forms.intoEax, 0) << grid.name;
        for (unsigned row = 0; row < EdgeCount; ++row) {
            for (unsigned column = 0; column < EdgeCount; ++column) {
                const uint32_t x = Words[row], y = grid.y(column);
                for (uint8_t opcode : {forms.intoFirst, forms.intoEax, forms.immediate})
                    if (opcode != 0)
                        check(opcode, x, y, grid.result[row][column], grid.name);
            }
        }
    }
    reportFailures();
}

TEST_F(WordOperationTest, NotAndLogicalNotAtTheEdges)
{
    for (const UnaryRow &row : unaryRows) {
        check(isa::NOT, row.x, 0, row.bitNot, "~x");
        check(isa::BNT, row.x, 0, row.logicalNot, "!x");
    }
    reportFailures();
}
