/*
 * Prints a machine state as text, or its memory window as raw bytes, from a MachineView that only
 * points at the data; the pointers must stay valid during the call, and nothing is changed through
 * them. dump_context strings registers, vector table and flags together, while the other dumps
 * stand alone. Stack slots are read from the window's top downwards.
 */
#include "MachineDump.h"

#include "ImageLayout.h"
#include "InstructionDecoder.h"
#include "TextDocumentWriter.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr unsigned ESP = 6;

std::string hexText(uint32_t value)
{
    // Eight hex digits and the terminating zero, enough for any 32-bit value.
    char text[9];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

} // namespace

uint32_t MachineView::stackSlot(unsigned i) const
{
    const uint8_t *p = window + (WindowBytes - 4) - 4 * i;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void dump_registers(std::ostream &out, const MachineView &machine)
{
    static const char *const names[] = {"%EAX", "%EBX", "%ECX", "%EDX", "%EIP", "%EBP", "%ESP"};
    for (unsigned r = 0; r < 6; r += 2)
        out << names[r] << '\t' << hexText(machine.registers[r]) << '\t' << names[r + 1] << '\t'
            << hexText(machine.registers[r + 1]) << '\n';
    out << names[ESP] << '\t' << hexText(machine.registers[ESP]) << '\t' << "@ISR\t" << hexText(machine.isrLevel)
        << '\n';
    // ESP is whatever the script left there and may exceed 128; the limit keeps stackSlot to the
    // stack's own words.
    const unsigned used = unsigned(std::min<uint32_t>(machine.registers[ESP], MachineView::StackWords));
    for (unsigned i = 0; i < used; ++i)
        out << "stack[" << hexText(i) << "]\t" << hexText(machine.stackSlot(i)) << '\n';
}

void dump_flags(uint32_t flags, std::ostream &out)
{
    static const struct {
        const char *name;
        uint32_t bit;
    } bits[] = {{"SEGV", 0x100}, {"SUSP", 0x200}, {"IRQD", 0x400}, {"HALT", 0x800}, {"ACK_ON", 0x1000}, {"CRYPT", 0x2000}};
    out << "Flags:" << "\n\tError:\t" << hexText(flags & 0xFF);
    for (const auto &flag : bits)
        out << "\n\t" << flag.name << ":\t" << ((flags & flag.bit) ? "set" : "clear");
    out << '\n';
}

void dump_context(std::ostream &out, const MachineView &machine)
{
    out << "Context:\n";
    dump_registers(out, machine);
    out << "Table:\n";
    TextDocumentWriter::writeVectorTable(out, machine.vectors);
    dump_flags(machine.flags, out);
}

void dump_stack(const MachineView &machine, std::ostream &out)
{
    out << "Stack:";
    // Separators come before the values, with a line break at each eighth slot. With ESP 3, slots
    // 0 to 2 get the star; an ESP above 128 marks all of them.
    for (unsigned i = 0; i < MachineView::StackWords; ++i)
        out << (i % 8 == 0 ? '\n' : ' ') << (i < machine.registers[ESP] ? '*' : ' ')
            << hex32_text(machine.stackSlot(i));
    out << '\n';
}

void dump_ram(const MachineView &machine, std::ostream &out)
{
    out << "RAM:";
    for (unsigned i = 0; i < MachineView::RamBytes; ++i)
        out << (i % 16 == 0 ? "\n " : "  ") << hex8_text(machine.window[i]);
    out << '\n';
}

void dump_window(const MachineView &machine, std::ostream &out)
{
    out.write(reinterpret_cast<const char *>(machine.window), MachineView::WindowBytes);
}
