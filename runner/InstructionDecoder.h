#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ImageCursor;

// One instruction of the code section as the disassembly documents show it.
struct DecodedInstruction {
    uint32_t address = 0;            // image offset of the opcode byte
    uint8_t opcode = 0;
    std::vector<std::string> args;  // operand texts in encoding order
};

// Decodes the instruction at the cursor and moves the cursor past it.
// Registers read "%EAX" .. "%ESP" ("NaN" above 6), immediates hex8, counts
// and frame slots decimal; `tbl` shows one hex8 per table word.
DecodedInstruction decode_instruction(ImageCursor &cursor);

// The mnemonic of an opcode; "inv" for one that has none.
const char *mnemonic_of(uint8_t opcode);

// "0x" and eight lower-case hex digits.
std::string hex32_text(uint32_t value);
// "0x" and two lower-case hex digits.
std::string hex8_text(uint8_t value);
