#include "DisassemblySample.h"

#include "ImageAssembler.h"

#include <stdexcept>

// A small program as the compiler lays it out: main calls f with a literal,
// compares, branches, stores a global and jumps through a table; the pool
// holds two literals (one with a double quote), an array of numbers and an
// array of literals; two source files with a location each.
std::vector<uint8_t> disassembly_sample_image()
{
    ImageAssembler a;
    const uint32_t f = 88;
    a.op("sto", {0, ImageAssembler::RomBase});
    a.op("spvr", {0});
    a.op("spvr", {5});
    a.op("spvi", {0});
    a.op("call", {f, 3});
    a.op("srw", {3});
    a.op("cmp", {0, 1});
    a.op("jmp", {71, 71});
    a.op("rwup", {0, 0x20000000});
    a.table({0x24, 0x3b});
    a.op("halt");
    if (a.here() != f)
        throw std::logic_error("sample layout changed");
    a.op("stos", {0, 2});
    a.op("addv", {0, 1});
    a.op("ssvr", {3, 0});
    a.op("mcp");
    a.op("ret");
    a.setVector(ImageAssembler::Bss, 4);
    const uint32_t hi = a.literal("hi");
    const uint32_t quoted = a.literal("a\"b");
    a.numberArray({1, 300});
    a.literalArray({hi, quoted});
    a.debugFile("main.zos");
    a.debugFile("lib/util.zos");
    a.debugLocation(36, 42, 0, 3, 5, 3, 20);
    a.debugLocation(88, 102, 1, 1, 1, 4, 2);
    return a.build();
}
