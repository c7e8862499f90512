/*
 * Builds a 256-entry instruction table at compile time from Opcodes.def and answers lookups by
 * opcode byte or mnemonic, and the length of the instruction at a code position, from that one
 * constant table.
 */
#include "InstructionSet.h"

#include <array>

namespace zorv::isa {

namespace {

constexpr uint8_t countOperands(Operand a, Operand b, Operand c)
{
    return uint8_t((a != Operand::None) + (b != Operand::None) + (c != Operand::None));
}

constexpr std::array<InstructionInfo, 256> buildTable()
{
    std::array<InstructionInfo, 256> table{};
    // Fills every entry first, so a byte the list does not name keeps its own opcode, a null
    // mnemonic and length 0.
    for (unsigned i = 0; i < 256; ++i)
        table[i] = InstructionInfo{uint8_t(i), nullptr, {Operand::None, Operand::None, Operand::None}, 0, 0};
    constexpr Operand None = Operand::None, Reg = Operand::Reg, Slot = Operand::Slot,
                      Count = Operand::Count, Imm = Operand::Imm;
    (void)None; (void)Reg; (void)Slot; (void)Count; (void)Imm;
// With operands Reg, Imm and None the length is 1 + 1 + 4 + 0 = 6 and the count is 2.
#define ZORV_OPCODE(name, byte, mnemonic, o1, o2, o3)                                  \
    table[byte] = InstructionInfo{byte, mnemonic, {o1, o2, o3}, countOperands(o1, o2, o3), \
                                  uint8_t(1 + operandSize(o1) + operandSize(o2) + operandSize(o3))};
#include "Opcodes.def"
#undef ZORV_OPCODE
    return table;
}

constexpr std::array<InstructionInfo, 256> Table = buildTable();

constexpr const char *RegisterNames[RegisterCount] = {"EAX", "EBX", "ECX", "EDX", "EIP", "EBP", "ESP"};

} // namespace

const InstructionInfo &info(uint8_t opcode)
{
    // A uint8_t cannot exceed 255, so the index needs no check.
    return Table[opcode];
}

bool opcodeForMnemonic(std::string_view mnemonic, uint8_t &opcode)
{
    for (const InstructionInfo &entry : Table) {
        // Comparing a string_view with a null pointer is undefined, so unnamed entries are passed
        // over first.
        if (entry.mnemonic && mnemonic == entry.mnemonic) {
            opcode = entry.opcode;
            return true;
        }
    }
    return false;
}

const char *registerName(unsigned index)
{
    return index < RegisterCount ? RegisterNames[index] : nullptr;
}

size_t instructionLength(const uint8_t *code, size_t available)
{
    if (available == 0)
        return 0;
    const InstructionInfo &entry = Table[code[0]];
    if (!entry.mnemonic || available < entry.length)
        return 0;
    size_t length = entry.length;
    // The word count is the byte after the opcode: code[1] = 3 adds 12 bytes. The total is then
    // checked against available again.
    if (entry.opcode == TBL)
        length += 4u * code[1];
    return length <= available ? length : 0;
}

} // namespace zorv::isa
