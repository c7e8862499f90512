/*
 * Tests chain op() and bytes() to append code, and add pool items whose returned addresses can
 * serve as operands. Code and data grow in two independent buffers, so those calls may interleave,
 * and build() joins them in file order without changing the object. A forward reference is encoded
 * with a placeholder operand, then filled in through patch32() once here() gives its target.
 */
#pragma once

// A tiny assembler for test images: instructions are encoded from the
// instruction set table, the image gets the header, vectors, code, an
// optional data pool and an empty symbol section.

#include "InstructionSet.h"

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

class TestImage
{
public:
    // The code follows a 12-byte header and six 4-byte vectors, 12 + 24 = 36, so code addresses
    // count from the start of the image.
    static constexpr uint32_t CodeStart = 36;
    static constexpr uint32_t DataBase = 0x08000000;

    // Vector 0 points at the first instruction; the other five stay 0 unless a test sets them.
    TestImage() { vectors[0] = CodeStart; }

    // Address of the next instruction.
    uint32_t here() const { return CodeStart + uint32_t(code.size()); }

    // Encodes one instruction; operands in table order, sized by their kinds.
    TestImage &op(uint8_t opcode, std::initializer_list<uint32_t> operands = {})
    {
        const zorv::isa::InstructionInfo &info = zorv::isa::info(opcode);
        // Checked before anything is appended, so a rejected instruction leaves the code
        // unchanged.
        if (!info.mnemonic || operands.size() != info.operandCount)
            throw std::invalid_argument("bad instruction for test image");
        code.push_back(opcode);
        auto value = operands.begin();
        for (unsigned i = 0; i < info.operandCount; ++i, ++value) {
            if (info.operands[i] == zorv::isa::Operand::Imm)
                put32(code, *value);
            else
                code.push_back(uint8_t(*value));
        }
        return *this;
    }

    TestImage &bytes(std::initializer_list<uint8_t> raw)
    {
        code.insert(code.end(), raw);
        return *this;
    }

    // Patches the 32-bit word at a code address.
    void patch32(uint32_t address, uint32_t value)
    {
        // Address 36 is index 0. All four bytes of the word must already have been emitted.
        zorv::isa::writeU32(&code.at(address - CodeStart), value);
    }

    // Data pool items; each returns its data address.
    uint32_t literal(const std::string &text)
    {
        const uint32_t address = DataBase + uint32_t(data.size());
        data.insert(data.end(), text.begin(), text.end());
        data.push_back(0);
        return address;
    }
    uint32_t rawData(const std::vector<uint8_t> &raw)
    {
        const uint32_t address = DataBase + uint32_t(data.size());
        data.insert(data.end(), raw.begin(), raw.end());
        return address;
    }
    uint32_t array(const std::vector<uint32_t> &words)
    {
        const uint32_t address = DataBase + uint32_t(data.size());
        // The count is a single byte, so an array holds at most 255 words; {7} is stored as 01 07
        // 00 00 00.
        data.push_back(uint8_t(words.size()));
        for (uint32_t word : words)
            put32(data, word);
        return address;
    }

    std::vector<uint8_t> build() const
    {
        std::vector<uint8_t> image;
        put16(image, 0xFFFE);
        put16(image, 0xA0A1);
        put16(image, 5);
        put16(image, 0);
        image.push_back('B');
        image.push_back('C');
        // The size covers the vectors and the code but not the header: 5 bytes of code give 24 + 5
        // = 29.
        put16(image, uint16_t(24 + code.size()));
        for (uint32_t vector : vectors)
            put32(image, vector);
        image.insert(image.end(), code.begin(), code.end());
        if (!data.empty()) {
            image.push_back('D');
            image.push_back('T');
            put16(image, uint16_t(data.size()));
            image.insert(image.end(), data.begin(), data.end());
        }
        image.push_back('T');
        image.push_back('S');
        put16(image, 0);
        return image;
    }

    uint32_t vectors[6] = {0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> code;
    std::vector<uint8_t> data;

    static void put16(std::vector<uint8_t> &out, uint16_t v)
    {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    }
    static void put32(std::vector<uint8_t> &out, uint32_t v)
    {
        // Lowest byte first: 0x12345678 becomes 78 56 34 12.
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    }
};
