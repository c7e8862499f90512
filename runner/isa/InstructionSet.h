#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The Zorv instruction set as data: one table built from Opcodes.def, used by
// the compiler's emitter, the virtual machine and the disassembler alike.
namespace zorv::isa {

enum Opcode : uint8_t {
#define ZORV_OPCODE(name, byte, mnemonic, o1, o2, o3) name = byte,
#include "Opcodes.def"
#undef ZORV_OPCODE
};

enum Register : uint8_t { EAX = 0, EBX = 1, ECX = 2, EDX = 3, EIP = 4, EBP = 5, ESP = 6 };
constexpr unsigned RegisterCount = 7;

enum class Operand : uint8_t { None, Reg, Slot, Count, Imm };

// Bytes an operand of this kind takes in the code stream.
constexpr unsigned operandSize(Operand kind)
{
    return kind == Operand::None ? 0 : kind == Operand::Imm ? 4 : 1;
}

struct InstructionInfo {
    uint8_t opcode;
    const char *mnemonic;   // nullptr for an unknown opcode
    Operand operands[3];
    uint8_t operandCount;
    uint8_t length;         // opcode byte plus operands; for `tbl` without its words
};

// Indexed by opcode byte; unknown opcodes have a null mnemonic and length 0.
const InstructionInfo &info(uint8_t opcode);
inline bool isKnown(uint8_t opcode) { return info(opcode).mnemonic != nullptr; }

// The opcode with this mnemonic; false when there is none.
bool opcodeForMnemonic(std::string_view mnemonic, uint8_t &opcode);

// "EAX" ... "ESP"; nullptr for an index above 6.
const char *registerName(unsigned index);

// Length of the instruction starting at code[0] (at most `available` bytes
// are looked at). Returns 0 for an unknown opcode or when the instruction does
// not fit into `available` bytes. `tbl` counts its inline words.
size_t instructionLength(const uint8_t *code, size_t available);

// Little-endian operand access.
inline uint32_t readU32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void writeU32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}

// Stack geometry shared by the compiler and the machine.
constexpr unsigned StackWords = 128;
constexpr uint32_t RamBase = 0x20000000;
constexpr uint32_t RamWindowBytes = 256;
// Byte address of stack slot i (slot 0 is the first word pushed).
constexpr uint32_t stackSlotAddress(uint32_t slot) { return 0x200002FCu - 4u * slot; }

} // namespace zorv::isa
