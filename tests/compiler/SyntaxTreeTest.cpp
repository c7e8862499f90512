/*
 * Checks what the tree nodes promise regardless of any one language construct: location text,
 * numeric kinds, constructor defaults, and behaviour on extremely deep trees. The helpers build
 * such trees in loops, so that the construction itself never recurses. The deep trees are then
 * deleted, dumped and folded, and trees right at the nesting limit show that nothing is cut off
 * too early.
 */
#include "SyntaxTreeSupport.h"
#include "ZorvTokens.h"

#include <gtest/gtest.h>

using namespace ast_test;
using namespace ZorvToken;

namespace {

// Enough levels to overflow the stack of any walk that recurses per level.
constexpr int deepNesting = 200000;

// 1 + 1 + ... + 1, grouped to the left as the parser builds it.
ZorvNode *longSum(int terms)
{
    // A sum of n terms has n - 1 operators, so its leftmost path is n nodes long: longSum(3) is (1
    // + 1) + 1. Any count below 2 gives a bare 1.
    ZorvNode *sum = num(1);
    for (int i = 1; i < terms; ++i)
        sum = bin(Lex_MathPlus, sum, num(1));
    return sum;
}

// ((((x)))) as nested parentheses.
ZorvNode *nestedGroups(int levels)
{
    ZorvNode *inner = num(1);
    for (int i = 0; i < levels; ++i)
        inner = group({inner});
    return inner;
}

// if (c) if (c) ... ; as nested statements.
ZorvNode *nestedIfs(int levels)
{
    ZorvNode *inner = new ZorvExpressionStatement(nullptr);
    for (int i = 0; i < levels; ++i)
        inner = new ZorvConditional(group({id("c")}), inner, nullptr);
    return inner;
}

} // namespace

TEST(SyntaxTreeTest, LocationText)
{
    const std::string file = "main.zos";
    ZorvIdentifier located("x", at(&file, 12, 5, 12, 6));
    // The text names only the start of the range; the end is checked through its own fields.
    EXPECT_EQ(located.locationString(), "main.zos:12:5");
    EXPECT_EQ(located.eline, 12);
    EXPECT_EQ(located.ecol, 6);

    ZorvIdentifier nowhere("x");
    EXPECT_EQ(nowhere.locationString(), ":0:0");

    nowhere.bline = -2;
    EXPECT_EQ(nowhere.locationString(), ":-2:0");
}

TEST(SyntaxTreeTest, KindIds)
{
    // These numbers also appear as the type attribute of the XML dump, so renumbering a kind
    // changes its output too.
    EXPECT_EQ(ZorvConditional(nullptr, nullptr, nullptr).type(), 31u);
    EXPECT_EQ(ZorvStaticArray(nullptr, nullptr).type(), 26u);
    EXPECT_EQ(ZorvInExpression(nullptr, nullptr).type(), 1u);
    EXPECT_EQ(ZorvShiftRightExpression(nullptr, nullptr).type(), 2u);
    EXPECT_EQ(ZorvLabelIdentifier("l").type(), 15u);
    EXPECT_EQ(ZorvPeriphRegister("P", "R").type(), 14u);
    EXPECT_EQ(ZorvForLoopDeclarations(nullptr).type(), 30u);
    EXPECT_EQ(ZorvUndefine("K").type(), 37u);
}

TEST(SyntaxTreeTest, ConstructorsFixOperatorsAndDefaults)
{
    EXPECT_EQ(ZorvLogicalAndExpression(nullptr, nullptr).op, Lex_CondAnd);
    EXPECT_EQ(ZorvNotEqualsExpression(nullptr, nullptr).op, Lex_CondNeq);
    EXPECT_EQ(ZorvExclusiveOrExpression(nullptr, nullptr).op, Lex_MathXor);
    EXPECT_EQ(ZorvInclusiveOrExpression(nullptr, nullptr).op, Lex_MathOr);
    EXPECT_EQ(ZorvPeriphRegister("P", "R").usage, ZorvPeriphRegister::UsageRead);
    // The value alone cannot tell an unset integer from a real 0; the valid flag does.
    EXPECT_FALSE(ZorvInteger().valid);
    EXPECT_EQ(ZorvInteger().value, 0u);

    // ZorvInclude normally gets a name with its closing quote or bracket still attached; here
    // there is no last character to look at.
    ZorvInclude empty("");
    EXPECT_EQ(empty.name, "");
    EXPECT_FALSE(empty.angleBrackets);
    EXPECT_EQ(empty.includedDriver, nullptr);
}

TEST(SyntaxTreeTest, DeepTreesAreDestroyedWithoutRecursion)
{
    // There is nothing to assert: a destructor that recursed per level would crash the test
    // program.
    delete longSum(deepNesting);
    delete nestedGroups(deepNesting);
    delete nestedIfs(deepNesting);

    // Here the depth runs through argument lists, so call nodes and list nodes alternate on the
    // way down.
    auto *calls = new ZorvExpressionStatement(nullptr);
    ZorvNode *inner = num(0);
    for (int i = 0; i < deepNesting; ++i)
        inner = new ZorvFunctionCall(id("f"), list({inner}));
    calls->expression = inner;
    delete calls;
}

TEST(SyntaxTreeTest, DeepTreesAreCutOffInTextDumpAndFolding)
{
    const FakeSymbols symbols;
    for (ZorvNode *raw : {longSum(deepNesting), nestedGroups(deepNesting), nestedIfs(deepNesting)}) {
        // Takes ownership at once, so each tree is freed at the end of its turn.
        NodePtr deep(raw);
        const std::string text = deep->toString();
        EXPECT_NE(text.find("..."), std::string::npos);

        std::ostringstream xml;
        deep->dumpXml(0, 0, xml);
        EXPECT_NE(xml.str().find("<Omitted reason=\"too deeply nested\" />\n"), std::string::npos);

        // The sum and the groups hold nothing but constants, so for them false can only come from
        // the depth cut-off.
        EXPECT_FALSE(deep->isConstant(symbols));
    }
}

TEST(SyntaxTreeTest, NestingWithinTheLimitIsWalkedInFull)
{
    const FakeSymbols symbols;
    NodePtr sum(longSum(ZorvNode::maxNestingDepth));
    ASSERT_TRUE(sum->isConstant(symbols));
    // The total equals the number of terms, so a single skipped term would show.
    EXPECT_EQ(sum->constantValue(symbols), static_cast<uint32_t>(ZorvNode::maxNestingDepth));
    EXPECT_EQ(sum->toString().find("..."), std::string::npos);

    // The innermost 1 lies below maxNestingDepth groups, one node deeper than the leftmost 1 of
    // the sum above.
    NodePtr groups(nestedGroups(ZorvNode::maxNestingDepth));
    ASSERT_TRUE(groups->isConstant(symbols));
    EXPECT_EQ(groups->constantValue(symbols), 1u);
}
