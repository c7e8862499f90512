#pragma once

#include "InstructionSet.h"

#include <cstdint>
#include <ostream>

// What the dumps show of the machine; the caller points it at the live
// state (registers in the order EAX, EBX, ECX, EDX, EIP, EBP, ESP; the
// 768-byte memory window of 256 RAM bytes and 128 stack words).
struct MachineView {
    static constexpr unsigned StackWords = zorv::isa::StackWords;
    static constexpr unsigned RamBytes = zorv::isa::RamWindowBytes;
    static constexpr unsigned WindowBytes = RamBytes + 4 * StackWords;

    const uint32_t *registers = nullptr; // 7 words
    uint32_t isrLevel = 0;
    uint32_t flags = 0;
    const uint32_t *vectors = nullptr;   // 6 words
    const uint8_t *window = nullptr;     // WindowBytes bytes

    // Stack slot i (i < 128): the little-endian word at window byte 764 - 4i.
    uint32_t stackSlot(unsigned i) const;
};

// Registers and interrupt level in lower-case hex, two per line, then one
// line per used stack slot ("stack[i]\tvalue", both hex).
void dump_registers(std::ostream &out, const MachineView &machine);
// "Flags:" with the error byte and the six flag bits as "set"/"clear".
void dump_flags(uint32_t flags, std::ostream &out);
// "Context:", the registers, "Table:", the vector table and the flags.
void dump_context(std::ostream &out, const MachineView &machine);
// "Stack:" and all 128 slots, eight a row, "*" marking the used ones.
void dump_stack(const MachineView &machine, std::ostream &out);
// "RAM:" and the 256 RAM bytes, sixteen a row.
void dump_ram(const MachineView &machine, std::ostream &out);
// The 768 bytes of the memory window, unchanged.
void dump_window(const MachineView &machine, std::ostream &out);
