/*
 * Tests the lowest layer of the code generator: single instructions, branches, and two
 * optimisations that replace the instruction written last. Both rely on the generator remembering
 * that instruction, which is why the tests look at lastOpcode and emittedCount as well as the
 * listing. The optimisation level goes in through the fixture's constructor, so each case needs a
 * fixture of its own. Cases where nothing may be folded matter as much as those where it must,
 * since a wrong rewrite would change the meaning of the program.
 */
#include "GeneratorFixture.h"

#include <functional>

using namespace zorv;
using namespace zorv::test;
using isa::EAX;
using isa::EBX;
using isa::ECX;

TEST(EmitterTest, EveryFormHasTheLengthOfTheInstructionTable)
{
    const struct {
        uint8_t opcode;
        std::function<void(CodeGenerator &, std::ostream &)> emit;
        const char *text;
    } forms[] = {
        {isa::CPY, [](CodeGenerator &g, std::ostream &o) { g.emitCpy(EBX, EAX, o); }, "cpy EBX, EAX"},
        {isa::STO, [](CodeGenerator &g, std::ostream &o) { g.emitSto(EAX, 0x12345678, o); }, "sto EAX, 305419896"},
        {isa::CALL, [](CodeGenerator &g, std::ostream &o) { g.emitCall(40, 3, o); }, "call 40, 3"},
        {isa::JMP, [](CodeGenerator &g, std::ostream &o) { g.emitJmp(1, 2, o); }, "jmp 1, 2"},
        {isa::SPVI, [](CodeGenerator &g, std::ostream &o) { g.emitSpvi(9, o); }, "spvi 9"},
        {isa::SPVR, [](CodeGenerator &g, std::ostream &o) { g.emitSpvr(ECX, o); }, "spvr ECX"},
        {isa::SRW, [](CodeGenerator &g, std::ostream &o) { g.emitSrw(2, o); }, "srw 2"},
        {isa::SSVI, [](CodeGenerator &g, std::ostream &o) { g.emitSsvi(3, 4, o); }, "ssvi 3, 4"},
        {isa::SSVR, [](CodeGenerator &g, std::ostream &o) { g.emitSsvr(3, EBX, o); }, "ssvr 3, EBX"},
        {isa::STOS, [](CodeGenerator &g, std::ostream &o) { g.emitStos(EAX, 5, o); }, "stos EAX, 5"},
        {isa::RRUI, [](CodeGenerator &g, std::ostream &o) { g.emitRrui(EAX, 7, o); }, "rrui EAX, 7"},
        {isa::RRUR, [](CodeGenerator &g, std::ostream &o) { g.emitRrur(EAX, EBX, o); }, "rrur EAX, EBX"},
        {isa::RWUI, [](CodeGenerator &g, std::ostream &o) { g.emitRwui(EBX, 7, o); }, "rwui EBX, 7"},
        {isa::RWUR, [](CodeGenerator &g, std::ostream &o) { g.emitRwur(EBX, EAX, o); }, "rwur EBX, EAX"},
        {isa::RWUP, [](CodeGenerator &g, std::ostream &o) { g.emitRwup(EAX, 8, o); }, "rwup EAX, 8"},
        {isa::RET, [](CodeGenerator &g, std::ostream &o) { g.emitOp(isa::RET, o); }, "ret"},
        {isa::BNT, [](CodeGenerator &g, std::ostream &o) { g.emitOpReg(isa::BNT, EBX, o); }, "bnt EBX"},
        {isa::SUM, [](CodeGenerator &g, std::ostream &o) { g.emitOpRegReg(isa::SUM, EBX, ECX, o); }, "sum EBX, ECX"},
        {isa::ADDV, [](CodeGenerator &g, std::ostream &o) { g.emitOpRegImm(isa::ADDV, EAX, 3, o); }, "addv EAX, 3"},
    };
    for (const auto &form : forms) {
        GeneratorFixture f;
        form.emit(f.gen, f.out);
        // A new fixture starts at 36, so the difference is the length of this one instruction. It
        // has to match the table, because a wrong length would shift each address behind it.
        EXPECT_EQ(f.pos() - 36, isa::info(form.opcode).length) << form.text;
        EXPECT_EQ(f.code(), std::string(form.text) + "\n");
        EXPECT_EQ(f.gen.lastOpcode(), form.opcode);
        EXPECT_EQ(f.gen.emittedCount(), 1u);
    }
}

TEST(EmitterTest, BranchesTargetTheNextInstruction)
{
    GeneratorFixture f;
    while (f.pos() < 100)
        f.gen.emitOp(isa::NOP, f.out);
    // Written at 100 and 9 bytes long, this jump goes on at 109 if the condition holds and to 200
    // if not. branchIfTrue swaps the roles: from 109 it goes to 300, or on to 118.
    f.gen.branchIfFalse(200, f.out);
    f.gen.branchIfTrue(300, f.out);
    f.gen.jump(400, f.out);
    EXPECT_EQ(f.code(100), "jmp 109, 200\njmp 300, 118\nsto EIP, 400\n");
}

TEST(EmitterTest, PushFoldsALoadedConstantWhenOptimising)
{
    GeneratorFixture on(1);
    on.beginFunction("main");
    on.gen.emitSto(EBX, 5, on.out);
    EXPECT_TRUE(on.gen.push(EBX, true, on.out));
    EXPECT_EQ(on.code(), "spvi 5\n");
    EXPECT_EQ(on.gen.lastOpcode(), isa::SPVI);
    // The load was replaced, not followed, so it no longer counts as emitted.
    EXPECT_EQ(on.gen.emittedCount(), 1u);

    const struct {
        int optimization;
        uint8_t pushed;
        bool allowFold;
    } kept[] = {{0, EBX, true}, {1, ECX, true}, {1, EBX, false}};
    for (const auto &c : kept) {
        GeneratorFixture f(c.optimization);
        f.beginFunction("main");
        f.gen.emitSto(EBX, 5, f.out);
        f.gen.push(c.pushed, c.allowFold, f.out);
        EXPECT_EQ(f.code(), std::string("sto EBX, 5\nspvr ") + isa::registerName(c.pushed) + "\n");
    }

    GeneratorFixture outside;
    // With no function open both pushes are refused, and nothing is written.
    EXPECT_FALSE(outside.gen.push(EAX, true, outside.out));
    EXPECT_FALSE(outside.gen.pushImmediate(1, outside.out));
    EXPECT_EQ(outside.pos(), 36u);
}

TEST(EmitterTest, FoldedFunctionAddressIsFixedUpOneByteEarlier)
{
    GeneratorFixture f(1);
    std::string error;
    // Declares `blink` ahead of its body, which follows after `main`. Its address is therefore
    // still open when `main` loads it.
    ASSERT_TRUE(f.gen.beginFunction("blink", {}, {}, true, f.out, error));
    f.beginFunction("main");
    ASSERT_TRUE(f.gen.prepareCall("timer", f.out, error)) << error;
    ASSERT_TRUE(f.gen.loadFunctionAddress("blink", f.out));
    // Folding turns `sto EAX, address` into `spvi address`. The address sat behind the opcode and
    // the register byte, at offset 2, and now sits at offset 1, so the pending fix-up has to move
    // with it. Otherwise the linker would write the address one byte too far.
    f.gen.push(EAX, true, f.out);
    f.gen.pushImmediate(100, f.out);
    // The kinds are listed in the opposite order to the pushes: the address went first and the 100
    // last.
    ASSERT_TRUE(f.gen.callFunction("timer", {KindImmediate, KindIdentifier}, f.out, error)) << error;
    f.endFunction();
    const uint32_t blink = f.pos();
    f.beginFunction("blink");
    f.endFunction();
    const ImageReport report = f.link();
    EXPECT_EQ(report.listing(), "spvi " + std::to_string(blink) + "\nspvi 100\ntim\nsrw 2\nhalt\nret\n");
}

TEST(EmitterTest, CopyToNewRegisterRewritesTheLastResult)
{
    // In the first three rows the last instruction does nothing to EAX but write it, so its target
    // can become EBX and the copy is saved. `add EAX, ECX` also reads EAX: rewritten to EBX it
    // would add to whatever EBX held, so the copy has to stay.
    const struct {
        std::function<void(CodeGenerator &, std::ostream &)> last;
        int optimization;
        const char *code;
    } cases[] = {
        {[](CodeGenerator &g, std::ostream &o) { g.emitRrui(EAX, 64, o); }, 1, "rrui EBX, 64\n"},
        {[](CodeGenerator &g, std::ostream &o) { g.emitSto(EAX, 3, o); }, 1, "sto EBX, 3\n"},
        {[](CodeGenerator &g, std::ostream &o) { g.emitStos(EAX, 2, o); }, 1, "stos EBX, 2\n"},
        {[](CodeGenerator &g, std::ostream &o) { g.emitRrui(EAX, 64, o); }, 0, "rrui EAX, 64\ncpy EBX, EAX\n"},
        {[](CodeGenerator &g, std::ostream &o) { g.emitOpRegReg(isa::ADD, EAX, ECX, o); }, 1,
         "add EAX, ECX\ncpy EBX, EAX\n"},
        // A store or push does not write its first operand (a value, an address
        // or a frame slot, slot 0 having register EAX's number): no rewrite.
        {[](CodeGenerator &g, std::ostream &o) { g.emitRwup(EAX, 64, o); }, 1, "rwup EAX, 64\ncpy EBX, EAX\n"},
        {[](CodeGenerator &g, std::ostream &o) { g.emitRwur(EAX, ECX, o); }, 1, "rwur EAX, ECX\ncpy EBX, EAX\n"},
        {[](CodeGenerator &g, std::ostream &o) { g.emitRwui(EAX, 64, o); }, 1, "rwui EAX, 64\ncpy EBX, EAX\n"},
        {[](CodeGenerator &g, std::ostream &o) { g.emitSsvr(0, EAX, o); }, 1, "ssvr 0, EAX\ncpy EBX, EAX\n"},
        {[](CodeGenerator &g, std::ostream &o) { g.emitSsvi(0, 5, o); }, 1, "ssvi 0, 5\ncpy EBX, EAX\n"},
        {[](CodeGenerator &g, std::ostream &o) { g.emitSpvr(EAX, o); }, 1, "spvr EAX\ncpy EBX, EAX\n"},
    };
    for (const auto &c : cases) {
        GeneratorFixture f(c.optimization);
        c.last(f.gen, f.out);
        // Starts with EAX's own number, so the check below shows that the call really chose
        // another register.
        uint8_t reg = 0;
        ASSERT_TRUE(f.gen.copyToNewRegister(reg, EAX, f.out));
        EXPECT_EQ(reg, EBX);
        EXPECT_EQ(f.code(), c.code);
    }
}
