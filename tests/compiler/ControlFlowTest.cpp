/*
 * Drives the code generator by hand through ifs, loops, switches, gotos and returns, then compares
 * the code with exact listings. In a new fixture code starts at address 36, so the numbers in the
 * listings are absolute addresses. `sto EIP, n` is the plain jump and takes 6 bytes; `jmp a, b`
 * takes 9 and goes to `a` if the condition holds, else to `b`. Forward targets are settled by a
 * later call, which is why listings are read after the construct or function is closed. A switch
 * needs its calls in order: beginSwitch, the cases, endSwitchBody, one successful dispatch,
 * endSwitch.
 */
#include "GeneratorFixture.h"

using namespace zorv;
using namespace zorv::test;
using isa::EAX;
using isa::EBX;

namespace {

// A case or default body: one instruction that marks it in the listing.
void body(GeneratorFixture &f, uint32_t mark)
{
    // The dispatch code loads its constants into EAX, so a `sto EBX` in a listing always belongs
    // to a body.
    f.gen.emitSto(EBX, mark, f.out);
}

} // namespace

TEST(ControlFlowTest, IfWithoutElseSkipsTheThenPart)
{
    GeneratorFixture f;
    f.beginFunction("main");
    // A `nop` is one byte long, so the padding stops at exactly 100, the address the expected
    // targets are counted from.
    while (f.pos() < 100)
        f.gen.emitOp(isa::NOP, f.out);
    ASSERT_TRUE(f.gen.beginIf(f.out));
    f.gen.emitSto(EBX, 1, f.out);
    f.gen.emitOpRegReg(isa::ADD, EBX, EBX, f.out);
    EXPECT_EQ(f.pos(), 118u);
    f.gen.emitOpReg(isa::NOT, EBX, f.out);   // 10 bytes of then-part in all
    // The jump at 100 is 9 bytes long, so its true target is 109. The false target can't be known
    // before this call, where the then-part ends at 120.
    f.gen.endIf(f.out);
    EXPECT_EQ(f.pos(), 120u);
    EXPECT_EQ(f.code(100), "jmp 109, 120\nsto EBX, 1\nadd EBX, EBX\nnot EBX\n");
    f.endFunction();
    f.link();
}

TEST(ControlFlowTest, EmptyElseDropsItsJumpOnlyWhenOptimising)
{
    // Unoptimised, the then-part ends with a six-byte jump at 51 that leads to 57, right behind
    // itself. Optimised, that jump is taken back once the else proves empty: `halt` lands on 51
    // and the false target of the `if` moves from 57 to 51.
    for (int optimization : {0, 1}) {
        GeneratorFixture f(optimization);
        f.beginFunction("main");
        f.gen.beginIf(f.out);
        body(f, 1);
        f.gen.beginElse(f.out);
        f.gen.endIf(f.out);
        f.endFunction();
        const ImageReport report = f.link();
        if (optimization)
            // The dropped jump leaves five bytes behind `halt`; they become
            // `nop`s instead of trailing the image.
            EXPECT_EQ(report.listing(), "jmp 45, 51\nsto EBX, 1\nhalt\nnop\nnop\nnop\nnop\nnop\n");
        else
            EXPECT_EQ(report.listing(), "jmp 45, 57\nsto EBX, 1\nsto EIP, 57\nhalt\n");
    }
}

TEST(ControlFlowTest, BreakLeavesTheInnermostLoopOrSwitch)
{
    GeneratorFixture f;
    f.beginFunction("main");
    std::string error;
    ASSERT_TRUE(f.gen.beginLoop(f.out));                      // 36
    f.gen.markLoopCondition();
    // The false target stays open until the outer endLoop. It becomes 132, the address of the
    // `halt`.
    f.gen.loopExitIfFalse(f.out);                             // 36: jmp 45, END
    ASSERT_TRUE(f.gen.beginSwitch(f.out));                    // 45: sto EIP, DISPATCH
    f.gen.addCase(1, f.out);                                  // 51
    ASSERT_TRUE(f.gen.continueLoop(f.out, error));            // 51: sto EIP, 36
    ASSERT_TRUE(f.gen.breakStatement(f.out, error));          // 57: leaves the switch
    f.gen.addCase(2, f.out);                                  // 63
    ASSERT_TRUE(f.gen.beginLoop(f.out));                      // inner loop at 63
    ASSERT_TRUE(f.gen.breakStatement(f.out, error));          // 63: leaves the inner loop
    ASSERT_TRUE(f.gen.continueLoop(f.out, error));            // 69: sto EIP, 63
    ASSERT_TRUE(f.gen.endLoop(f.out));                        // inner end 75
    // There is no default, so the end of the body at 75 stands in for it. The jump placed there
    // leads past the dispatch code to 126; without it, control leaving the inner loop would run
    // into the compare chain at 81.
    ASSERT_TRUE(f.gen.endSwitchBody(f.out));                  // default 75: sto EIP, SWEND
    // After a 3-byte copy each comparison takes 18 bytes (6 + 3 + 9). Case 1 is tested from 84 and
    // goes on to 102 if it fails, case 2 goes on to 120, and there the chain gives up and jumps to
    // the default at 75.
    ASSERT_TRUE(f.gen.emitSwitchCompareChain(f.out, error));  // 81
    ASSERT_TRUE(f.gen.endSwitch(f.out));
    // The switch ended at 126, so `continue` refers to the outer loop again and jumps to 36.
    ASSERT_TRUE(f.gen.continueLoop(f.out, error));
    ASSERT_TRUE(f.gen.endLoop(f.out));
    f.endFunction();
    const ImageReport report = f.link();
    EXPECT_EQ(report.listing(), "jmp 45, 132\n"
                                "sto EIP, 81\n"
                                "sto EIP, 36\n"
                                "sto EIP, 126\n"
                                "sto EIP, 75\n"
                                "sto EIP, 63\n"
                                "sto EIP, 126\n"
                                "cpy EBX, EAX\n"
                                "sto EAX, 1\ncmp EAX, EBX\njmp 51, 102\n"
                                "sto EAX, 2\ncmp EAX, EBX\njmp 63, 120\n"
                                "sto EIP, 75\n"
                                "sto EIP, 36\n"
                                "halt\n");

    // With neither loop nor switch open, both statements fail and say why in `error`. An open
    // switch is enough for `break` but not for `continue`.
    GeneratorFixture g;
    g.beginFunction("main");
    EXPECT_FALSE(g.gen.breakStatement(g.out, error));
    EXPECT_EQ(error, "break statement out of context");
    EXPECT_FALSE(g.gen.continueLoop(g.out, error));
    EXPECT_EQ(error, "continue statement out of context");
    g.gen.beginSwitch(g.out);
    EXPECT_FALSE(g.gen.continueLoop(g.out, error)) << "a switch is no loop";
}

TEST(ControlFlowTest, DenseSwitchDispatchesThroughATable)
{
    GeneratorFixture f;
    f.beginFunction("main");
    std::string error;
    f.gen.beginSwitch(f.out);                 // 36
    f.gen.addCase(1, f.out);                  // 42
    body(f, 1);
    f.gen.addCase(2, f.out);                  // 48
    body(f, 2);
    f.gen.addCase(4, f.out);                  // 54
    body(f, 4);
    f.gen.endSwitchBody(f.out);               // default 60
    // The table has a word for each value from 1 to 4, starting at 68; the hole at 3 holds the
    // default, 60. For x = 4 the code computes 4 - 1 = 3, which passes the check against 3, then 3
    // * 4 + 68 = 80, and the word there is 54, the body of case 4. For x = 3 it reads the word at
    // 76 and gets 60.
    ASSERT_TRUE(f.gen.emitSwitchDispatch(f.out, error)) << error;
    f.gen.endSwitch(f.out);
    f.endFunction();
    const ImageReport report = f.link();
    EXPECT_EQ(report.listing(), "sto EIP, 84\n"
                                "sto EBX, 1\nsto EBX, 2\nsto EBX, 4\n"
                                "sto EIP, 126\n"
                                "tbl 4 [42, 48, 60, 54]\n"
                                "subv EAX, 1\ncpy EBX, EAX\nsto EAX, 3\nleq EBX, EAX\njmp 111, 60\n"
                                "shlv EBX, 2\naddv EBX, 68\nrrur EIP, EBX\n"
                                "halt\n");
}

TEST(ControlFlowTest, SparseOrWideSwitchesUseTheCompareChain)
{
    // The first row adds its cases in descending order, yet the chain tests 1 first: the values
    // are sorted, and as unsigned numbers, since 0x80000000 would be negative and come first if
    // signed. The second row has two cases in a span of four, too few for a table, while 1, 2 and
    // 4 in the test above are enough.
    const struct {
        std::vector<uint32_t> values;
        const char *chain;
    } cases[] = {
        {{0x80000000u, 1}, "sto EAX, 1\nsto EAX, 2147483648\n"},
        {{1, 4}, "sto EAX, 1\nsto EAX, 4\n"},
    };
    for (const auto &c : cases) {
        GeneratorFixture f;
        f.beginFunction("main");
        std::string error;
        f.gen.beginSwitch(f.out);
        for (uint32_t value : c.values) {
            f.gen.addCase(value, f.out);
            body(f, value);
        }
        f.gen.endSwitchBody(f.out);
        ASSERT_TRUE(f.gen.emitSwitchDispatch(f.out, error)) << error;
        f.gen.endSwitch(f.out);
        f.endFunction();
        const ImageReport report = f.link();
        // Bodies load EBX and jumps load EIP, so filtering on EAX leaves just the constants of the
        // compare chain, in the order they are tested.
        std::string loads;
        for (const DecodedInstruction &i : report.code) {
            if (i.opcode == isa::STO && i.operands[0] == EAX)
                loads += formatInstruction(i) + "\n";
        }
        EXPECT_EQ(loads, c.chain);
    }

    // Values two apart are dense, but 0 to 300 would need 301 table words.
    GeneratorFixture f;
    f.beginFunction("main");
    std::string error;
    f.gen.beginSwitch(f.out);
    // This gives 151 cases in a span of 301 values.
    for (uint32_t value = 0; value <= 300; value += 2) {
        f.gen.addCase(value, f.out);
        body(f, value);
    }
    f.gen.endSwitchBody(f.out);
    EXPECT_FALSE(f.gen.emitSwitchTable(f.out, error));
    EXPECT_EQ(error, "switch statement range is too wide for a jump table");
    // The refused table leaves the switch open, so the dispatch can still fall back to the compare
    // chain.
    ASSERT_TRUE(f.gen.emitSwitchDispatch(f.out, error)) << error;
    f.gen.endSwitch(f.out);
    f.endFunction();
    const ImageReport report = f.link();
    for (const DecodedInstruction &i : report.code)
        EXPECT_NE(i.opcode, isa::TBL);
}

TEST(ControlFlowTest, TableRefusesTooManyBranches)
{
    GeneratorFixture f;
    f.beginFunction("main");
    std::string error;
    // No switch is open yet. Each of the two emitters refuses with a message of its own.
    EXPECT_FALSE(f.gen.emitSwitchTable(f.out, error));
    EXPECT_EQ(error, "statement out of context");
    EXPECT_FALSE(f.gen.emitSwitchCompareChain(f.out, error));
    EXPECT_EQ(error, "not inside a switch block");
    f.gen.beginSwitch(f.out);
    // In the listing above the table words start two bytes after the `tbl` itself, one byte for
    // the opcode and one for the count. 256 branches no longer fit such a count.
    for (uint32_t value = 0; value < 256; ++value)
        f.gen.addCase(value, f.out);
    EXPECT_FALSE(f.gen.emitSwitchTable(f.out, error));
    EXPECT_EQ(error, "switch statement has too many branches");
    // Both attempts at dispatch code failed, so the jump written by beginSwitch still has no
    // target.
    EXPECT_FALSE(f.gen.endSwitch(f.out)) << "no dispatch code to jump to";
}

TEST(ControlFlowTest, OptimisedBreakStillEndsACaseThatTheDispatchReaches)
{
    // `switch (x) { case 1: ...; break; }` without default: the default is
    // the end of the body and must jump over the dispatch code.
    GeneratorFixture f(1);
    f.beginFunction("main");
    std::string error;
    f.gen.beginSwitch(f.out);
    f.gen.addCase(1, f.out);
    body(f, 1);
    f.gen.breakStatement(f.out, error);
    f.gen.addCase(2, f.out);
    body(f, 2);
    f.gen.breakStatement(f.out, error);
    // Each case takes 12 bytes, body and break, so the body ends at 36 + 6 + 2 * 12 = 66. The
    // instruction before it is already a jump, but 66 is still reached from the dispatch when x is
    // neither 1 nor 2, so it needs a jump of its own.
    f.gen.endSwitchBody(f.out);
    ASSERT_TRUE(f.gen.emitSwitchDispatch(f.out, error)) << error;
    f.gen.endSwitch(f.out);
    f.endFunction();
    const ImageReport report = f.link();
    const DecodedInstruction *def = report.at(66);
    ASSERT_NE(def, nullptr) << report.listing();
    // `halt` is one byte long and ends the code, so codeEnd - 1 is its address, where the switch
    // ends.
    EXPECT_EQ(formatInstruction(*def), "sto EIP, " + std::to_string(report.codeEnd - 1));

    // With a default that ends in a jump the extra jump is left out.
    GeneratorFixture g(1);
    g.beginFunction("main");
    g.gen.beginSwitch(g.out);
    g.gen.addCase(1, g.out);
    body(g, 1);
    g.gen.setSwitchDefault(g.out);
    body(g, 0);
    g.gen.breakStatement(g.out, error);
    const uint32_t before = g.pos();
    // Nothing can reach this position: the default label lies before its body, and the break above
    // has already left the switch.
    g.gen.switchBreak(g.out);
    EXPECT_EQ(g.pos(), before);
}

TEST(ControlFlowTest, GotoAndLabels)
{
    GeneratorFixture f;
    f.beginFunction("f");
    std::string error;
    ASSERT_TRUE(f.gen.defineLabel("top", f.out));              // 36
    // The target isn't known yet, so the jump is written now and gets its address, 48, later.
    ASSERT_TRUE(f.gen.gotoLabel("down", f.out, error));        // 36: pending
    ASSERT_TRUE(f.gen.gotoLabel("top", f.out, error));         // 42: sto EIP, 36
    f.gen.defineLabel("down", f.out);                          // 48
    f.endFunction();
    EXPECT_EQ(f.code(), "sto EIP, 48\nsto EIP, 36\nret\n");

    GeneratorFixture across;
    across.beginFunction("f");
    across.gen.gotoLabel("later", across.out, error);
    across.gen.beginScope();
    across.gen.declareVariable("v", 0, across.out);
    across.gen.defineLabel("later", across.out);
    // A forward goto can be checked only once its label is known, so the error shows up at the end
    // of the function. Here the jump would enter the scope of `v` past its declaration.
    EXPECT_FALSE(across.gen.endFunction(across.out, error));
    EXPECT_EQ(error, "cannot jump across variable declarations");

    GeneratorFixture missing;
    missing.beginFunction("f");
    missing.gen.gotoLabel("nowhere", missing.out, error);
    EXPECT_FALSE(missing.gen.endFunction(missing.out, error));
    EXPECT_EQ(error, "label nowhere is not declared");

    GeneratorFixture back;
    back.beginFunction("f");
    back.gen.defineLabel("top", back.out);
    back.gen.declareVariable("v", 0, back.out);
    // The label is already known for a backward goto, so the same rule fails at once instead of at
    // endFunction.
    EXPECT_FALSE(back.gen.gotoLabel("top", back.out, error));
    EXPECT_EQ(error, "cannot jump across variable declarations");

    GeneratorFixture outside;
    EXPECT_FALSE(outside.gen.gotoLabel("x", outside.out, error));
    EXPECT_EQ(error, "cannot jump outside a block");
}

TEST(ControlFlowTest, ReturnsJumpToTheClosingInstruction)
{
    GeneratorFixture f(1);
    f.beginFunction("f");
    f.gen.emitSto(EAX, 3, f.out);
    // The jump to 48 is kept even with optimisation on, although `ret` is the very next
    // instruction.
    ASSERT_TRUE(f.gen.returnStatement(f.out));
    f.endFunction();
    EXPECT_EQ(f.code(), "sto EAX, 3\nsto EIP, 48\nret\n");

    const uint32_t main = f.pos();
    f.beginFunction("main");
    f.gen.emitSto(EAX, 0, f.out);
    // In an optimised `main` the return leaves a single `halt` and no jump. Unoptimised, as in the
    // last part of this test, a jump to the `halt` at 42 comes first.
    ASSERT_TRUE(f.gen.returnStatement(f.out));
    f.endFunction();
    EXPECT_EQ(f.code(main), "sto EAX, 0\nhalt\n") << "no second halt";
    f.link();

    GeneratorFixture plain;
    plain.beginFunction("main");
    plain.gen.returnStatement(plain.out);
    plain.endFunction();
    EXPECT_EQ(plain.code(), "sto EIP, 42\nhalt\n");
}
