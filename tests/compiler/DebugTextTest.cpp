/*
 * Pins the debug text of syntax tree nodes, the name tables behind it and a few predicates on
 * names. A table pairs each expected string with a function that builds a small tree, and one loop
 * builds, prints and compares them all. Parents print their children inside angle brackets, so a
 * change to the text of a common node such as an identifier or a constant breaks many rows at
 * once. The other two tests call the name functions and predicates directly, without building
 * trees.
 */
#include "SyntaxTreeSupport.h"
#include "ZorvNodeNames.h"
#include "ZorvTokens.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ast_test;
using namespace ZorvToken;

namespace {

// One row of the table. The tree is built on demand by the test and not when the table is
// initialised, so each run of the loop gets fresh nodes.
struct TextCase
{
    // The whole text, compared exactly: spaces, trailing commas and odd spellings all count.
    const char *expected;
    // Returns a newly allocated root, which the caller has to take over.
    std::function<ZorvNode *()> build;
};

ZorvBlock *blockOf(int statements)
{
    auto *block = new ZorvBlock();
    // The statements hold no expression because a block prints just how many it has: blockOf(2)
    // gives `block_stmt@2{...}`.
    for (int i = 0; i < statements; ++i)
        block->append(new ZorvExpressionStatement(nullptr));
    return block;
}

// Null children are legal and print as `<null>`, while a missing else drops its whole part.
// Blocks, static arrays and loop declarations print a list as a count, with -1 for a null list and
// 0 for an empty one: `block@-1/2` has no declaration list and two statements. Calls print `()`
// for both. A compound expression shows at most three elements, each with a comma behind it, and
// then `...` if there are more. An operator that doesn't belong to the node's kind prints as
// `inv`, so a comparison built with a plus sign still renders.
const TextCase textCases[] = {
    {"statement(<assign <math(<Identifier(a@identifier)> \"+\" <Constant(1, 0x1)>)> to <Identifier(x@identifier)> via '='>)",
     [] { return new ZorvExpressionStatement(new ZorvAssignmentExpression(Lex_Equals, id("x"), bin(Lex_MathPlus, id("a"), num(1)))); }},
    {"if(<Identifier(a@identifier)>){<block@-1/2{...}>}",
     [] { return new ZorvConditional(id("a"), new ZorvCompoundBlock(nullptr, blockOf(2)), nullptr); }},
    {"if(<Identifier(a@identifier)>){<block_stmt@1{...}>}else{<block_stmt@0{...}>}",
     [] { return new ZorvConditional(id("a"), blockOf(1), blockOf(0)); }},
    {"compound_expression@0()", [] { return group({}); }},
    {"compound_expression@3(<Constant(1, 0x1)>,<Constant(2, 0x2)>,<Constant(3, 0x3)>,)",
     [] { return group({num(1), num(2), num(3)}); }},
    {"compound_expression@5(<Constant(1, 0x1)>,<Constant(2, 0x2)>,<Constant(3, 0x3)>,...)",
     [] { return group({num(1), num(2), num(3), num(4), num(5)}); }},
    {"call <Identifier(f@identifier)> ()", [] { return new ZorvFunctionCall(id("f"), nullptr); }},
    {"call <Identifier(f@identifier)> ()", [] { return new ZorvFunctionCall(id("f"), list({})); }},
    {"call <Identifier(f@identifier)> (<Constant(1, 0x1)>, <Identifier(a@identifier)>)",
     [] { return new ZorvFunctionCall(id("f"), list({num(1), id("a")})); }},
    {"return <null>", [] { return new ZorvJumpStatement(Lex_return, nullptr); }},
    {"return <Constant(7, 0x7)>", [] { return new ZorvJumpStatement(Lex_return, num(7)); }},
    {"goto <Identifier(end@identifier)>", [] { return new ZorvJumpStatement(Lex_goto, id("end")); }},
    {"break <null>", [] { return new ZorvJumpStatement(Lex_break, nullptr); }},
    {"continue <null>", [] { return new ZorvJumpStatement(Lex_continue, nullptr); }},
    {"declare <Identifier(f@identifier)>(...@0){null}", [] { return new ZorvFunctionDeclaration(id("f"), nullptr, nullptr); }},
    {"declare <Identifier(f@identifier)>(...@2){block@-1/-1{...}}",
     [] {
         // Parameters print as a count too, but a null list gives 0 here and not -1, as the row
         // above shows. The body is printed in full, and its own two null lists give -1/-1.
         return new ZorvFunctionDeclaration(id("f"),
                                            list({new ZorvVariableDeclaration(id("a"), nullptr),
                                                  new ZorvVariableDeclaration(id("b"), nullptr)}),
                                            new ZorvCompoundBlock(nullptr, nullptr));
     }},
    {"Constant(0, 0x0)", [] { return num(0); }},
    {"Constant(4294967295, 0xffffffff)", [] { return num(0xFFFFFFFFu); }},
    {"block@-1/-1{...}", [] { return new ZorvCompoundBlock(nullptr, nullptr); }},
    {"block@1/0{...}", [] { return new ZorvCompoundBlock(list({new ZorvVariableDeclaration(id("v"), nullptr)}), blockOf(0)); }},
    {"static_array(<Identifier(t@identifier)>@-1)", [] { return new ZorvStaticArray(id("t"), nullptr); }},
    {"static_array(<Identifier(t@identifier)>@2)",
     [] { return new ZorvStaticArray(id("t"), list({new ZorvConstantExpression(num(1)), new ZorvConstantExpression(num(2))})); }},
    {"branch at <null> : {<block_stmt@2{...}>}", [] { return new ZorvSwitchBranch(nullptr, blockOf(2)); }},
    {"branch at <const(<Constant(3, 0x3)>)> : {<block_stmt@0{...}>}",
     [] { return new ZorvSwitchBranch(new ZorvConstantExpression(num(3)), blockOf(0)); }},
    {"ternary(<Identifier(c@identifier)>, <Constant(1, 0x1)>, <null>)", [] { return new ZorvTernaryExpression(id("c"), num(1), nullptr); }},
    {"comparison(<Identifier(a@identifier)> \">=\" <Constant(2, 0x2)>)", [] { return new ZorvGreaterEqualsExpression(id("a"), num(2)); }},
    {"comparison(<Identifier(a@identifier)> \"in\" <Identifier(t@array)>)",
     [] { return new ZorvInExpression(id("a"), id("t", ZorvIdentifier::ClassArray)); }},
    {"comparison(<null> \"inv\" <null>)", [] { return new ZorvComparisonExpression(Lex_MathPlus, nullptr, nullptr); }},
    {"math(<Identifier(a@identifier)> \"<<\" <Constant(3, 0x3)>)", [] { return new ZorvShiftLeftExpression(id("a"), num(3)); }},
    {"math(<Constant(1, 0x1)> \"inv\" <Constant(2, 0x2)>)", [] { return bin(Lex_CondEq, num(1), num(2)); }},
    {"unary(\"~\" <Identifier(a@identifier)>)", [] { return new ZorvUnaryOp(Lex_MathNot, id("a")); }},
    {"unary(\"inv\" <null>)", [] { return new ZorvUnaryOp(Lex_MathDiv, nullptr); }},
    {"postfix(<Identifier(i@identifier)> \"--\")", [] { return new ZorvPostfixOp(id("i"), Lex_MathUnoSub); }},
    {"sizeof(<Identifier(t@identifier)>)", [] { return new ZorvSizeof(id("t")); }},
    {"platform_int_size", [] { return new ZorvStaticSizeof(Lex_VAR); }},
    {"const(<Constant(5, 0x5)>)", [] { return new ZorvConstantExpression(num(5)); }},
    {"Literal(\"a\tb\")", [] { return lit("\"a\\tb\""); }},
    {"Literal(\"ab)", [] { return lit("\"ab\\0cd\""); }},
    {"Identifier(M@integer)", [] { return id("M", ZorvIdentifier::ClassInteger, 3); }},
    {"Identifier(P@periphery)", [] { return id("P", ZorvIdentifier::ClassPeriphery); }},
    {"Identifier(s@literal)", [] { return id("s", ZorvIdentifier::ClassLiteral); }},
    {"Identifier(x@invalid)", [] { return id("x", 5); }},
    {"Label(end)", [] { return new ZorvLabelIdentifier("end"); }},
    {"Register(GPIOA@ODR)", [] { return new ZorvPeriphRegister("GPIOA", "ODR"); }},
    {"<Constant(2, 0x2) element of Identifier(t@array)>",
     [] { return new ZorvArrayElement(id("t", ZorvIdentifier::ClassArray), num(2)); }},
    {"assign <Constant(1, 0x1)> to <Identifier(x@identifier)> via '<<='",
     [] { return new ZorvAssignmentExpression(Lex_AssShl, id("x"), num(1)); }},
    {"assign <null> to <null> via 'inv'", [] { return new ZorvAssignmentExpression(Lex_CondEq, nullptr, nullptr); }},
    {"statement(<null>)", [] { return new ZorvExpressionStatement(nullptr); }},
    {"LabelStatement(<Label(l)>, <statement(<null>)>)",
     [] { return new ZorvLabelStatement(new ZorvLabelIdentifier("l"), new ZorvExpressionStatement(nullptr)); }},
    {"block_stmt@3{...}", [] { return blockOf(3); }},
    {"declare(<Identifier(v@identifier)> as <null>)", [] { return new ZorvVariableDeclaration(id("v"), nullptr); }},
    {"declare(<Identifier(v@identifier)> as <Constant(1, 0x1)>)", [] { return new ZorvVariableDeclaration(id("v"), num(1)); }},
    {"while(<Identifier(c@identifier)>){<statement(<null>)>}",
     [] { return new ZorvWhileLoop(id("c"), new ZorvExpressionStatement(nullptr)); }},
    {"do{<block_stmt@0{...}>}while(<Identifier(c@identifier)>)", [] { return new ZorvDoWhileLoop(id("c"), blockOf(0)); }},
    {"for(<declarations@1>;<statement(<null>)>;<null>){<statement(<null>)>}",
     [] {
         // The loop shows its declarations as a count, so neither `i` nor its start value appears
         // in the text. In the include rows below, the last character decides the form: a closing
         // quote gives `rel` and `>` gives `abs`, and either is cut from the name. With no
         // delimiter, as in `plain`, the result is `rel`.
         return new ZorvForLoop(new ZorvForLoopDeclarations(list({new ZorvVariableDeclaration(id("i"), num(0))})),
                                new ZorvExpressionStatement(nullptr), nullptr, new ZorvExpressionStatement(nullptr));
     }},
    {"declarations@-1", [] { return new ZorvForLoopDeclarations(nullptr); }},
    {"switch by <Identifier(x@identifier)> with 0 branches", [] { return new ZorvSwitchBlock(id("x")); }},
    {"include:lib.zos@rel", [] { return new ZorvInclude("lib.zos\""); }},
    {"include:hal.zos@abs", [] { return new ZorvInclude("hal.zos>"); }},
    {"include:plain@rel", [] { return new ZorvInclude("plain"); }},
    {"define:GREETING->\"hi\"", [] { return new ZorvDefine("GREETING", "\"hi\""); }},
    {"undef:GREETING", [] { return new ZorvUndefine("GREETING"); }},
};

} // namespace

TEST(DebugTextTest, EveryFormRendersByteForByte)
{
    for (const TextCase &c : textCases) {
        // The node is held by a NodePtr from the start, so a failed comparison needs no clean-up
        // of its own.
        NodePtr node(c.build());
        EXPECT_EQ(node->toString(), c.expected);
    }
}

// The tables must answer for codes they don't know, because nodes can be built with such codes, as
// the `inv` and `invalid` rows above do.
TEST(DebugTextTest, NameTablesFallBackOutsideTheirCodes)
{
    // 13 and 30 are gaps inside the range of node types, and 39 comes right after 38, which still
    // has a name. A lookup that checked just the upper bound would miss the gaps.
    EXPECT_EQ(nodeTypeName(13), "unknown_type");
    EXPECT_EQ(nodeTypeName(30), "unknown_type");
    EXPECT_EQ(nodeTypeName(39), "unknown_type");
    EXPECT_EQ(nodeTypeName(11), "immediate value");
    // The spelling is part of the expected output, so correcting it in the name table would fail
    // here.
    EXPECT_EQ(nodeTypeName(20), "variable_assignement");
    EXPECT_EQ(nodeTypeName(38), "user_type");
    // Jumps and operators fall back to `inv`, identifier classes to `invalid`. Lex_MathPlus is a
    // valid token, but not a postfix operator.
    EXPECT_EQ(jumpStatementName(277), "inv");
    EXPECT_EQ(postfixOperatorName(Lex_MathPlus), "inv");
    EXPECT_EQ(identifierClassName(5u), "invalid");
}

TEST(DebugTextTest, NamePredicates)
{
    // `in` is a keyword as well as the operator of a comparison, so it can't serve as an ordinary
    // name.
    EXPECT_TRUE(ZorvIdentifier("goto").isKeyword());
    EXPECT_TRUE(ZorvIdentifier("in").isKeyword());
    EXPECT_FALSE(ZorvIdentifier("then").isKeyword());
    EXPECT_TRUE(ZorvIdentifier("memcpy").isBuiltin());
    EXPECT_TRUE(ZorvIdentifier("__enable_irq").isBuiltin());
    EXPECT_FALSE(ZorvIdentifier("main").isBuiltin());
    // One quote character is enough: the value needs no closing quote to count as a literal. An
    // empty value has no first character to look at and must give false.
    EXPECT_TRUE(ZorvDefine("S", "\"").isLiteral());
    EXPECT_FALSE(ZorvDefine("S", "").isLiteral());
    EXPECT_FALSE(ZorvDefine("S", "10").isLiteral());
}
