#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An image reader for tests that shares nothing with the writer but the
// instruction table: it decodes a `.zcs` image section by section and lists
// every inconsistency it finds.
namespace zorv::test {

struct DecodedInstruction {
    uint32_t address = 0;
    uint8_t opcode = 0;
    uint32_t length = 0;
    std::vector<uint32_t> operands;   // in table order; `tbl` adds its words
};

// "sto EAX, 5", "jmp 45, 60", "tbl 2 [40, 50]"; immediates in decimal.
std::string formatInstruction(const DecodedInstruction &instruction);

// Decodes bytes [from, to) of `image` linearly. Appends to `problems` when
// an opcode is unknown or the decode does not end exactly at `to`.
std::vector<DecodedInstruction> decodeCode(const std::string &image, uint32_t from, uint32_t to,
                                           std::vector<std::string> *problems);

struct SymbolRecord {
    uint32_t offset, type, size;
};
struct DebugLocation {
    uint32_t start, end, file, firstLine, firstColumn, lastLine, lastColumn;
};

struct ImageReport {
    std::vector<std::string> problems;
    uint16_t flags = 0;
    uint32_t vectors[6] = {};
    uint32_t codeEnd = 0;
    std::vector<DecodedInstruction> code;
    bool hasPool = false;
    std::string pool;
    std::vector<SymbolRecord> symbols;
    bool hasDebug = false;
    std::vector<std::string> debugFiles;
    std::vector<DebugLocation> debugLocations;

    bool ok() const { return problems.empty(); }
    std::string problemText() const;
    // One formatted instruction per line.
    std::string listing() const;
    // The instruction at `address`, or null.
    const DecodedInstruction *at(uint32_t address) const;
};

class ImageChecker
{
public:
    static ImageReport check(const std::string &image);
};

} // namespace zorv::test
