/*
 * Turns the bytes at a cursor into operand texts, steered by the instruction table: the opcode
 * selects an entry, whose operand kinds decide how many bytes each text consumes. Opcodes without
 * a mnemonic and TBL have their own paths. An overrun is not reported in the result, as missing
 * bytes read as 0, so callers test the cursor.
 */
#include "InstructionDecoder.h"

#include "ImageCursor.h"
#include "InstructionSet.h"

#include <cstdio>

using namespace zorv::isa;

namespace {

std::string registerText(uint8_t index)
{
    const char *name = registerName(index);
    return name ? std::string("%") + name : std::string("NaN");
}

std::string operandText(Operand kind, ImageCursor &cursor)
{
    switch (kind) {
    case Operand::Reg:
        return registerText(cursor.u8());
    case Operand::Imm:
        return hex32_text(cursor.u32());
    case Operand::Slot:
    case Operand::Count:
        return std::to_string(cursor.u8());
    case Operand::None:
        break;
    }
    return std::string();
}

} // namespace

const char *mnemonic_of(uint8_t opcode)
{
    const char *mnemonic = info(opcode).mnemonic;
    return mnemonic ? mnemonic : "inv";
}

std::string hex32_text(uint32_t value)
{
    // Room for "0x", eight digits and the terminating zero.
    char text[11];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

std::string hex8_text(uint8_t value)
{
    char text[5];
    std::snprintf(text, sizeof text, "0x%02x", value);
    return text;
}

DecodedInstruction decode_instruction(ImageCursor &cursor)
{
    DecodedInstruction decoded;
    // Taken before the opcode read moves the cursor.
    decoded.address = uint32_t(cursor.position());
    decoded.opcode = cursor.u8();
    const InstructionInfo &entry = info(decoded.opcode);

    if (!entry.mnemonic) {
        // The unknown values inside the register-pair block (0x00, 0x10)
        // are shown with two register operands like their neighbours.
        if (decoded.opcode <= MOD) {
            decoded.args.push_back(registerText(cursor.u8()));
            decoded.args.push_back(registerText(cursor.u8()));
        }
        // Above MOD an unknown opcode takes one byte, so decoding resumes at the very next byte;
        // up to MOD it takes three.
        return decoded;
    }
    if (decoded.opcode == TBL) {
        const uint8_t count = cursor.u8();
        // The overrun test bounds the loop: a count of 200 with three words left gives three
        // texts, one 0x00000000 for the word that did not fit, then stops.
        for (unsigned i = 0; i < count && !cursor.overran(); ++i)
            decoded.args.push_back(hex32_text(cursor.u32()));
        return decoded;
    }
    for (unsigned i = 0; i < entry.operandCount; ++i)
        decoded.args.push_back(operandText(entry.operands[i], cursor));
    return decoded;
}
