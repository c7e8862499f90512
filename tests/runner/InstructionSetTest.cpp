/*
 * Checks the instruction table against fixed expectations: the number of known opcodes, mnemonics
 * in both directions, encoded lengths, register names and stack addresses. These are plain lookups
 * with no machine or image behind them.
 */
#include "InstructionSet.h"

#include <gtest/gtest.h>

using namespace zorv::isa;

TEST(InstructionSet, HasSeventyOneOpcodes)
{
    int known = 0;
    for (unsigned op = 0; op < 256; ++op)
        known += isKnown(uint8_t(op));
    EXPECT_EQ(known, 71);
}

TEST(InstructionSet, LengthsFollowOperands)
{
    // The length is the opcode byte plus the operands, with four bytes for an immediate: add is 1
    // + 1 + 1, jmp is 1 + 4 + 4. For tbl it covers the opcode and count byte, without the inline
    // words.
    struct Case { uint8_t opcode; const char *mnemonic; unsigned length; };
    const Case cases[] = {
        {ADD, "add", 3}, {NOT, "not", 2}, {ADDV, "addv", 6}, {MCP, "mcp", 1},
        {CALL, "call", 6}, {JMP, "jmp", 9}, {SPVI, "spvi", 5}, {SRW, "srw", 2},
        {SSVI, "ssvi", 6}, {RWUP, "rwup", 6}, {TBL, "tbl", 2}, {NOP, "nop", 1},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(info(c.opcode).mnemonic, c.mnemonic);
        EXPECT_EQ(info(c.opcode).length, c.length) << c.mnemonic;
        uint8_t found = 0;
        ASSERT_TRUE(opcodeForMnemonic(c.mnemonic, found));
        EXPECT_EQ(found, c.opcode);
    }
}

TEST(InstructionSet, UnknownOpcodesAndTruncatedCode)
{
    for (uint8_t op : {0x00, 0x10, 0x1B, 0x20, 0x2B, 0x37, 0x4F, 0x55, 0xDF, 0xF3, 0xFC})
        EXPECT_FALSE(isKnown(op)) << int(op);

    const uint8_t table[] = {TBL, 2, 1, 0, 0, 0, 2, 0, 0, 0};
    // Here the inline words count too: 2 + 2 * 4 = 10. If the buffer is shorter than the
    // instruction, the result is 0.
    EXPECT_EQ(instructionLength(table, sizeof table), 10u);
    EXPECT_EQ(instructionLength(table, sizeof table - 1), 0u);
    const uint8_t call[] = {CALL, 0x10, 0, 0, 0, 2};
    EXPECT_EQ(instructionLength(call, 5), 0u);
    EXPECT_EQ(instructionLength(call, 6), 6u);
    EXPECT_EQ(instructionLength(call, 0), 0u);
}

TEST(InstructionSet, RegisterNamesAndStackAddresses)
{
    EXPECT_STREQ(registerName(0), "EAX");
    EXPECT_STREQ(registerName(6), "ESP");
    EXPECT_EQ(registerName(7), nullptr);
    // Slots run downwards in memory, four bytes apart: slot 127 lies 508 bytes below slot 0.
    EXPECT_EQ(stackSlotAddress(0), 0x200002FCu);
    EXPECT_EQ(stackSlotAddress(127), 0x20000100u);
}
