/*
 * Builds small syntax trees by hand and checks whether each one folds to a constant and, if so, to
 * which unsigned 32-bit word. Names are resolved through a FakeSymbols, and a tree is asked
 * isConstant before constantValue wherever the answer can be no. One table lists hand-picked
 * expressions with their expected values, while a second test walks the word_cases grids and turns
 * each operation into the expressions that can spell it. The remaining tests change the word size
 * and compare the errors that sizeof reports.
 */
#include "SyntaxTreeSupport.h"
#include "ZorvTokens.h"
#include "../runner/WordOperationCases.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace ast_test;
using namespace ZorvToken;

namespace {

// The tree is built by a function, not stored, so nothing is allocated until the row runs and the
// test can own the result. `value` is compared only when `constant` is true; the 0 in the other
// rows is a filler.
struct FoldCase
{
    const char *name;
    std::function<ZorvNode *()> build;
    bool constant;
    uint32_t value;
};

// The names that the trees can resolve. The cases also rely on what is absent: x, u and the
// register GPIOA.XYZ appear in none of these tables, so adding them here would change the expected
// results.
FakeSymbols compilation()
{
    FakeSymbols symbols;
    symbols.variables = {"v"};
    symbols.globals = {{"g", 0x20000004}};
    symbols.numberArrays = {{"t", {1, 2, 3}}};
    symbols.stringArrays = {{"s", {"apple", "orange"}}};
    symbols.registers = {{"GPIOA.ODR", 0x40000014}};
    return symbols;
}

// An identifier that carries its class and value in the node itself, which is why M needs no entry
// in compilation().
ZorvNode *macro(uint32_t value)
{
    return id("M", ZorvIdentifier::ClassInteger, value);
}

// `usage` decides the outcome for a register: the same ODR node is not constant as UsageRead but
// folds to 0x40000014 as UsageAddress.
ZorvNode *reg(unsigned usage, const char *name = "ODR")
{
    auto *node = new ZorvPeriphRegister("GPIOA", name);
    node->usage = usage;
    return node;
}

// Arithmetic keeps the low 32 bits: 0xFFFFFFFF + 2 is 0x100000001, which leaves 1. Shift counts
// wrap at 32, so 1 << 33 shifts by 1 and gives 2. A zero divisor makes the whole tree
// non-constant, as 1 + 5 / (3 - 3) shows. A ternary needs only its condition and the chosen branch
// to be constant, whereas 0 || x needs both sides. With M = 7, M++ yields the old 7 and ++M yields
// 8. On an array, sizeof counts members, so t gives 3, not 12.
const FoldCase foldCases[] = {
    {"7 / 2", [] { return bin(Lex_MathDiv, num(7), num(2)); }, true, 3},
    {"7 % 2", [] { return bin(Lex_MathMod, num(7), num(2)); }, true, 1},
    {"1 << 33", [] { return new ZorvShiftLeftExpression(num(1), num(33)); }, true, 2},
    {"0x80000000 >> 31", [] { return new ZorvShiftRightExpression(num(0x80000000u), num(31)); }, true, 1},
    {"0xFFFFFFFF + 2 wraps", [] { return bin(Lex_MathPlus, num(0xFFFFFFFFu), num(2)); }, true, 1},
    {"3 - 5 wraps", [] { return bin(Lex_MathMinus, num(3), num(5)); }, true, 0xFFFFFFFEu},
    {"0x10000 * 0x10000 keeps low bits", [] { return bin(Lex_MathMult, num(0x10000), num(0x10000)); }, true, 0},
    {"6 & 3", [] { return new ZorvAndExpression(num(6), num(3)); }, true, 2},
    {"6 | 3", [] { return new ZorvInclusiveOrExpression(num(6), num(3)); }, true, 7},
    {"6 ^ 3", [] { return new ZorvExclusiveOrExpression(num(6), num(3)); }, true, 5},
    {"5 / 0 is left to run time", [] { return bin(Lex_MathDiv, num(5), num(0)); }, false, 0},
    {"5 % 0 is left to run time", [] { return bin(Lex_MathMod, num(5), num(0)); }, false, 0},
    {"1 + 5 / (3 - 3)", [] { return bin(Lex_MathPlus, num(1), bin(Lex_MathDiv, num(5), bin(Lex_MathMinus, num(3), num(3)))); }, false, 0},
    {"missing operand", [] { return bin(Lex_MathPlus, num(1), nullptr); }, false, 0},
    {"unknown operator", [] { return bin(Lex_CondEq, num(1), num(1)); }, false, 0},
    {"3 > 2", [] { return new ZorvGreaterThanExpression(num(3), num(2)); }, true, 1},
    {"2 >= 3", [] { return new ZorvGreaterEqualsExpression(num(2), num(3)); }, true, 0},
    {"0xFFFFFFFF > 1 unsigned", [] { return new ZorvGreaterThanExpression(num(0xFFFFFFFFu), num(1)); }, true, 1},
    {"2 == 2", [] { return new ZorvEqualsExpression(num(2), num(2)); }, true, 1},
    {"2 != 2", [] { return new ZorvNotEqualsExpression(num(2), num(2)); }, true, 0},
    {"1 < 2", [] { return new ZorvLessThanExpression(num(1), num(2)); }, true, 1},
    {"2 <= 2", [] { return new ZorvLessEqualsExpression(num(2), num(2)); }, true, 1},
    {"0 || x", [] { return new ZorvLogicalOrExpression(num(0), id("x")); }, false, 0},
    {"1 || 5", [] { return new ZorvLogicalOrExpression(num(1), num(5)); }, true, 1},
    {"0 || 5", [] { return new ZorvLogicalOrExpression(num(0), num(5)); }, true, 1},
    {"0 && 5", [] { return new ZorvLogicalAndExpression(num(0), num(5)); }, true, 0},
    {"2 && 3", [] { return new ZorvLogicalAndExpression(num(2), num(3)); }, true, 1},
    {"M++ with M = 7", [] { return new ZorvPostfixOp(macro(7), Lex_MathUnoAdd); }, true, 7},
    {"++M with M = 7", [] { return new ZorvUnaryOp(Lex_MathUnoAdd, macro(7)); }, true, 8},
    {"--M with M = 7", [] { return new ZorvUnaryOp(Lex_MathUnoSub, macro(7)); }, true, 6},
    {"!0", [] { return new ZorvUnaryOp(Lex_BoolNot, num(0)); }, true, 1},
    {"!9", [] { return new ZorvUnaryOp(Lex_BoolNot, num(9)); }, true, 0},
    {"~0", [] { return new ZorvUnaryOp(Lex_MathNot, num(0)); }, true, 0xFFFFFFFFu},
    {"+5", [] { return new ZorvUnaryOp(Lex_MathPlus, num(5)); }, true, 5},
    {"-5 is never constant", [] { return new ZorvUnaryOp(Lex_MathMinus, num(5)); }, false, 0},
    {"*5 is never constant", [] { return new ZorvUnaryOp(Lex_MathMult, num(5)); }, false, 0},
    {"x++ with plain x", [] { return new ZorvPostfixOp(id("x"), Lex_MathUnoAdd); }, false, 0},
    {"(5)", [] { return group({num(5)}); }, true, 5},
    {"(5, 6)", [] { return group({num(5), num(6)}); }, false, 0},
    {"0 ? x : 4", [] { return new ZorvTernaryExpression(num(0), id("x"), num(4)); }, true, 4},
    {"1 ? x : 4", [] { return new ZorvTernaryExpression(num(1), id("x"), num(4)); }, false, 0},
    {"x ? 1 : 2", [] { return new ZorvTernaryExpression(id("x"), num(1), num(2)); }, false, 0},
    {"integer macro", [] { return macro(42); }, true, 42},
    {"plain identifier", [] { return id("x"); }, false, 0},
    {"const(3 + 4)", [] { return new ZorvConstantExpression(bin(Lex_MathPlus, num(3), num(4))); }, true, 7},
    {"sizeof(var)", [] { return new ZorvStaticSizeof(Lex_VAR); }, true, 4},
    {"sizeof(t) of three members", [] { return new ZorvSizeof(group({id("t")})); }, true, 3},
    {"sizeof t", [] { return new ZorvSizeof(id("t")); }, true, 3},
    {"sizeof(v) of a variable", [] { return new ZorvSizeof(group({id("v")})); }, true, 4},
    {"sizeof \"abc\"", [] { return new ZorvSizeof(lit("\"abc\"")); }, true, 3},
    {"sizeof 5", [] { return new ZorvSizeof(num(5)); }, true, 0},
    {"register read", [] { return reg(ZorvPeriphRegister::UsageRead); }, false, 0},
    {"register address", [] { return reg(ZorvPeriphRegister::UsageAddress); }, true, 0x40000014},
    {"unknown register address", [] { return reg(ZorvPeriphRegister::UsageAddress, "XYZ"); }, false, 0},
    {"&GPIOA.ODR", [] { return new ZorvUnaryOp(Lex_MathAnd, reg(ZorvPeriphRegister::UsageWritten)); }, true, 0x40000014},
    {"&global", [] { return new ZorvUnaryOp(Lex_MathAnd, id("g")); }, true, 0x20000004},
    {"&local", [] { return new ZorvUnaryOp(Lex_MathAnd, id("v")); }, false, 0},
    {"&periphery macro", [] { return new ZorvUnaryOp(Lex_MathAnd, id("GPIOA.ODR", ZorvIdentifier::ClassPeriphery)); }, true, 0x40000014},
    {"&5", [] { return new ZorvUnaryOp(Lex_MathAnd, num(5)); }, false, 0},
    {"2 in t", [] { return new ZorvInExpression(num(2), id("t")); }, true, 1},
    {"5 in t", [] { return new ZorvInExpression(num(5), id("t")); }, true, 0},
    {"x in t", [] { return new ZorvInExpression(id("x"), id("t")); }, false, 0},
    {"\"orange\" in s", [] { return new ZorvInExpression(lit("\"orange\""), id("s")); }, true, 1},
    {"\"pear\" in s", [] { return new ZorvInExpression(lit("\"pear\""), id("s")); }, true, 0},
    {"2 in s", [] { return new ZorvInExpression(num(2), id("s")); }, false, 0},
    {"\"apple\" in t", [] { return new ZorvInExpression(lit("\"apple\""), id("t")); }, false, 0},
    {"2 in unknown", [] { return new ZorvInExpression(num(2), id("u")); }, false, 0},
    {"statement", [] { return new ZorvExpressionStatement(num(1)); }, false, 0},
};

} // namespace

TEST(FoldingTest, UnsignedThirtyTwoBitRules)
{
    const FakeSymbols symbols = compilation();
    for (const FoldCase &c : foldCases) {
        // Failures are raised from one shared loop body, so the trace is what tells which row
        // failed.
        SCOPED_TRACE(c.name);
        NodePtr node(c.build());
        // An ASSERT, so a wrong answer ends the test here: constantValue is never asked of a node
        // that denies being constant, and the later rows do not run.
        ASSERT_EQ(node->isConstant(symbols), c.constant);
        if (c.constant) {
            EXPECT_EQ(node->constantValue(symbols), c.value);
        }
    }
}

namespace {

// The folded expressions of an operation of x and y; `swapped` ones are
// written y op x (`>` and `>=` fold as `<` and `<=` with their operands
// swapped), `negated` ones give !(x op y).
struct FoldedForm {
    // Used only in the failure trace, between the two operands as they are written.
    const char *text;
    // Takes the operands in written order; the caller has already exchanged them for a `swapped`
    // form.
    std::function<ZorvNode *(ZorvNode *, ZorvNode *)> build;
    bool swapped = false;
    bool negated = false;
};

// Lists the spellings that one grid can check. Most operations have a single form; Equal, Less and
// LessOrEqual have two, so their result tables serve the opposite operators as well. For Less with
// x = 1 and y = 2, both "1 < 2" and "2 > 1" must give 1.
std::vector<FoldedForm> foldedForms(word_cases::Operation operation)
{
    using word_cases::Operation;
    // `op` is captured by value because the returned function outlives this call.
    auto binary = [](int op) { return [op](ZorvNode *l, ZorvNode *r) -> ZorvNode * { return bin(op, l, r); }; };
    auto comparison = [](int op) {
        return [op](ZorvNode *l, ZorvNode *r) -> ZorvNode * { return new ZorvComparisonExpression(op, l, r); };
    };
    switch (operation) {
    case Operation::Add: return {{"+", binary(Lex_MathPlus)}};
    case Operation::Subtract: return {{"-", binary(Lex_MathMinus)}};
    case Operation::Multiply: return {{"*", binary(Lex_MathMult)}};
    case Operation::Divide: return {{"/", binary(Lex_MathDiv)}};
    case Operation::Remainder: return {{"%", binary(Lex_MathMod)}};
    case Operation::ShiftLeft: return {{"<<", binary(Lex_MathShl)}};
    case Operation::ShiftRight: return {{">>", binary(Lex_MathShr)}};
    case Operation::Or: return {{"|", binary(Lex_MathOr)}};
    case Operation::And: return {{"&", binary(Lex_MathAnd)}};
    case Operation::Xor: return {{"^", binary(Lex_MathXor)}};
    // The second form is negated: where the grid holds 1 for x == y, x != y must fold to 0.
    case Operation::Equal: return {{"==", comparison(Lex_CondEq)}, {"!=", comparison(Lex_CondNeq), false, true}};
    case Operation::Less: return {{"<", comparison(Lex_CondLess)}, {">", comparison(Lex_CondGreat), true}};
    case Operation::LessOrEqual:
        return {{"<=", comparison(Lex_CondLessEq)}, {">=", comparison(Lex_CondGreatEq), true}};
    case Operation::LogicalOr: return {{"||", comparison(Lex_CondOr)}};
    case Operation::LogicalAnd: return {{"&&", comparison(Lex_CondAnd)}};
    }
    // Reached only by an operation without a case above. The empty list makes the caller's
    // ASSERT_FALSE fail with the grid's name, so a new operation cannot go untested unnoticed.
    return {};
}

} // namespace

// Every operator folds to the word the machine computes (the table the
// runner's tests run as well); a zero divisor is not folded.
TEST(FoldingTest, EveryOperatorAtTheMachinesEdges)
{
    using namespace word_cases;
    const FakeSymbols symbols = compilation();
    for (const Grid &grid : grids) {
        const std::vector<FoldedForm> forms = foldedForms(grid.operation);
        ASSERT_FALSE(forms.empty()) << grid.name;
        for (unsigned row = 0; row < EdgeCount; ++row) {
            for (unsigned column = 0; column < EdgeCount; ++column) {
                // Rows index Words directly, but the right operand comes from the grid, so a
                // column has to be read through grid.y and not through Words.
                const uint32_t x = Words[row], y = grid.y(column);
                // Kept in 64 bits, not narrowed to a word, because a cell may hold Faults in place
                // of a result.
                const uint64_t expected = grid.result[row][column];
                for (const FoldedForm &form : forms) {
                    // For ">" with x = 1 and y = 2 this gives left = 2 and right = 1. The tree is
                    // then 2 > 1, and its expected value is still the cell for 1 < 2.
                    const uint32_t left = form.swapped ? y : x, right = form.swapped ? x : y;
                    SCOPED_TRACE(std::to_string(left) + " " + form.text + " " + std::to_string(right));
                    // Each form gets new operand nodes, since the finished tree is handed to its
                    // own NodePtr.
                    NodePtr node(form.build(num(left), num(right)));
                    const bool constant = node->isConstant(symbols);
                    EXPECT_EQ(constant, expected != Faults);
                    // Both conditions are needed: a cell with Faults has no word to compare, and a
                    // node that is not constant has no value to ask for. Either mismatch was
                    // already recorded by the EXPECT above, and the loop goes on.
                    if (constant && expected != Faults) {
                        // For a negated form an expected 0 becomes 1, and any other result becomes
                        // 0.
                        EXPECT_EQ(node->constantValue(symbols), form.negated ? uint32_t(expected == 0) : expected);
                    }
                }
            }
        }
    }
    // Unary operators have no second operand, so they come from their own list with one expected
    // word for each operator.
    for (const UnaryRow &row : unaryRows) {
        SCOPED_TRACE(std::to_string(row.x));
        NodePtr bitNot(new ZorvUnaryOp(Lex_MathNot, num(row.x)));
        EXPECT_TRUE(bitNot->isConstant(symbols));
        EXPECT_EQ(bitNot->constantValue(symbols), row.bitNot);
        NodePtr logicalNot(new ZorvUnaryOp(Lex_BoolNot, num(row.x)));
        EXPECT_TRUE(logicalNot->isConstant(symbols));
        EXPECT_EQ(logicalNot->constantValue(symbols), row.logicalNot);
    }
    // ++x and --x fold as x + 1 and x - 1 (column 1 of the grids: y = 1).
    for (unsigned row = 0; row < EdgeCount; ++row) {
        const uint32_t x = Words[row];
        SCOPED_TRACE(std::to_string(x));
        // The operand is a plain number here, while the ++ and -- rows of foldCases use a macro.
        NodePtr increment(new ZorvUnaryOp(Lex_MathUnoAdd, num(x)));
        EXPECT_TRUE(increment->isConstant(symbols));
        EXPECT_EQ(increment->constantValue(symbols), gridOf(Operation::Add).result[row][1]);
        NodePtr decrement(new ZorvUnaryOp(Lex_MathUnoSub, num(x)));
        EXPECT_TRUE(decrement->isConstant(symbols));
        EXPECT_EQ(decrement->constantValue(symbols), gridOf(Operation::Subtract).result[row][1]);
    }
}

// The same two expressions give 4 in foldCases. Here they must follow `word`, which shows that the
// size is taken from the symbols passed to constantValue and is not fixed in the nodes.
TEST(FoldingTest, WordSizeComesFromThePackage)
{
    // A copy that is not const, so that the word size can be changed before any folding.
    FakeSymbols symbols = compilation();
    symbols.word = 2;
    ZorvStaticSizeof platformSize(Lex_VAR);
    EXPECT_EQ(platformSize.constantValue(symbols), 2u);
    ZorvSizeof variableSize(group({id("v")}));
    EXPECT_EQ(variableSize.constantValue(symbols), 2u);
}

// An operand that sizeof cannot measure folds to 0 and also writes an error, so the value alone
// would not reveal the problem.
TEST(FoldingTest, SizeofReportsWhatItCannotMeasure)
{
    const FakeSymbols symbols = compilation();
    // The locations below are given the address of this string, so it is declared before the nodes
    // that use them.
    const std::string file = "main.zos";
    // Has to exist before the first constantValue call, because that call is what writes the
    // message.
    MessageCapture messages;

    ZorvSizeof two(group({id("a"), id("b")}), at(&file, 4, 2, 4, 14));
    EXPECT_EQ(two.constantValue(symbols), 0u);
    ZorvSizeof notName(group({num(1)}), at(&file, 5, 3, 5, 12));
    EXPECT_EQ(notName.constantValue(symbols), 0u);
    // A single identifier passes the argument check, but u is not among the symbols. The message
    // prints the whole bracketed group, not just the name.
    ZorvSizeof undeclared(group({id("u")}), at(&file, 6, 1, 6, 10));
    EXPECT_EQ(undeclared.constantValue(symbols), 0u);

    // Comparing the complete text also checks the order of the messages and that each call wrote
    // exactly one.
    EXPECT_EQ(messages.text(),
              "zcc: error: main.zos:4:2: sizeof argument must be exactly one identifier, but received 2 arguments\n"
              "zcc: error: main.zos:5:3: sizeof argument must be exactly one identifier, but received 1 arguments\n"
              "zcc: error: main.zos:6:1: undeclared identifier compound_expression@1(<Identifier(u@identifier)>,)\n");
}
