/*
 * Checks how constants, string escapes and switch bodies turn into syntax tree nodes. Tables of
 * cases feed the number, character and string conversions directly, and one more table compiles a
 * small program per escape to look at the bytes in the image's data pool. The switch tests build
 * trees by hand with small helpers, pass them to setBody and inspect the branches and the valid
 * flag. Where error texts matter, a MessageCapture is created before the call that reports them.
 */
#include "PassFixture.h"
#include "SyntaxTreeSupport.h"
#include "ZorvTokens.h"

#include <gtest/gtest.h>

using namespace ast_test;

namespace {

const std::string sourceFile = "main.zos";

// The location is built from the address of sourceFile, so that string has to outlive the nodes.
// The 7:9 in the expected messages comes from here.
zorv::location here()
{
    return at(&sourceFile, 7, 9, 7, 12);
}

struct ConversionCase
{
    std::string text;
    int base; // -1: parseCharacter
    bool valid;
    uint32_t value;
    // The exact text of everything reported. It is empty for some failing inputs too, such as
    // 'abc', which are refused without a message.
    std::string messages;
};

// Conversion stops at the first character that does not fit, so 12abc gives 12. A character is
// sign-extended, which turns byte 0xE9 into 0xFFFFFFE9. Numbers must fit 32 bits: 4294967295
// passes and 4294967296 fails, yet -1 wraps to 0xFFFFFFFF. With base 0 a bad character constant
// goes on to the number conversion, so '\q' reports two errors.
const ConversionCase conversionCases[] = {
    {"'A'", -1, true, 65, ""},
    {"'\\n'", -1, true, 10, ""},
    {"'\\x41'", -1, true, 65, ""},
    {"'\\0'", -1, true, 0, ""},
    {"'\\v'", -1, true, 11, ""},
    {"'\xE9'", -1, true, 0xFFFFFFE9u, ""},
    {"'\\\\'", -1, false, 0, "zcc: error: main.zos:7:9: unknown escape sequence '\\\\'\n\n"},
    {"'\\''", -1, false, 0, "zcc: error: main.zos:7:9: unknown escape sequence '\\''\n\n"},
    {"'\\xZZ'", -1, false, 0, "zcc: error: main.zos:7:9: invalid character code '\\xZZ' (stoi)\n\n"},
    {"'\\x4G'", -1, true, 4, ""},
    {"''", -1, false, 0, ""},
    {"'abc'", -1, false, 0, ""},
    {"A", -1, false, 0, ""},
    {"'a'", 0, true, 97, ""},
    {"0x1F", 0, true, 31, ""},
    {"017", 0, true, 15, ""},
    {"12abc", 0, true, 12, ""},
    {"4294967295", 10, true, 4294967295u, ""},
    {"4294967296", 10, false, 0, "zcc: error: main.zos:7:9: Cannot convert 4294967296 to integer (stoul)\n\n"},
    {"99999999999999999999999", 10, false, 0,
     "zcc: error: main.zos:7:9: Cannot convert 99999999999999999999999 to integer (stoul)\n\n"},
    {"0x", 16, true, 0, ""},
    {"0xFF", 16, true, 255, ""},
    {"ff", 16, true, 255, ""},
    {"017", 8, true, 15, ""},
    {" -1", 10, true, 0xFFFFFFFFu, ""},
    {"abc", 10, false, 0, "zcc: error: main.zos:7:9: Cannot convert abc to integer (stoul)\n\n"},
    {"'\\q'", 0, false, 0,
     "zcc: error: main.zos:7:9: unknown escape sequence '\\q'\n\n"
     "zcc: error: main.zos:7:9: Cannot convert '\\q' to integer (stoul)\n\n"},
};

struct UnescapeCase
{
    std::string text;
    std::string stored;
};

// Stored text keeps its quotes here. An octal escape takes up to three digits, so \1234 is octal
// 123 = 83, the letter S, followed by 4, and \777 = 511 keeps its low 8 bits, 0xFF. A hex escape
// takes two digits at most. Unknown escapes stay as written, while a lone backslash at the end is
// dropped. Lengths are given where a zero byte would cut the literal short.
const UnescapeCase unescapeCases[] = {
    {"\"a\\tb\"", std::string("\"a\tb\"")},
    {"\"\\101\"", "\"A\""},
    {"\"\\777\"", "\"\xFF\""},
    {"\"\\18\"", "\"\x01" "8\""},
    {"\"\\1234\"", "\"S4\""},
    {"\"\\012\"", std::string("\"\0" "12\"", 5)},
    {"\"\\xZ\"", "\"\\xZ\""},
    {"\"\\x41\"", "\"A\""},
    {"\"\\x414\"", "\"A4\""},
    {"\"\\X4g\"", "\"\x04g\""},
    {"\"\\q\"", "\"\\q\""},
    {"\"\\\"\\'\\\\\"", "\"\"'\\\""},
    {"\"\\a\\b\\f\\n\\r\\v\"", "\"\a\b\f\n\r\v\""},
    {"\"a\\0b\"", std::string("\"a\0b\"", 5)},
    {"\"ab\\", "\"ab"},
    {"\"ab\\x", "\"ab\\x"},
    {"", ""},
};

// Literals as a script writes them and the bytes they leave in the image's
// data pool (the pool's terminator not included).
const UnescapeCase poolCases[] = {
    {"\"\\1234\"", "S4"},                       // three octal digits at most, then a plain 4
    {"\"\\777\"", "\xFF"},
    {"\"\\400\"", std::string(1, '\0')},       // the low 8 bits of 0400
    {"\"\\18\"", "\x01" "8"},                    // 8 is no octal digit
    {"\"\\7\"", "\x07"},
    {"\"\\0\"", std::string(1, '\0')},
    {"\"\\00\"", std::string("\0" "0", 2)},       // \0 takes no further digit
    {"\"\\012\"", std::string("\0" "12", 3)},
    {"\"a\\0b\"", std::string("a\0b", 3)},
    {"\"\\101\\0\"", std::string("A\0", 2)},
};

ZorvSwitchBranch *caseOf(uint32_t value)
{
    return new ZorvSwitchBranch(new ZorvConstantExpression(num(value)), new ZorvBlock());
}

ZorvNode *statementOf(const char *name)
{
    return new ZorvExpressionStatement(id(name));
}

ZorvCompoundBlock *braces(std::initializer_list<ZorvNode *> statements)
{
    auto *body = new ZorvBlock();
    for (ZorvNode *statement : statements)
        body->append(statement);
    return new ZorvCompoundBlock(nullptr, body);
}

} // namespace

TEST(LiteralTest, IntegerAndCharacterConstants)
{
    for (const ConversionCase &c : conversionCases) {
        SCOPED_TRACE(c.text + " base " + std::to_string(c.base));
        MessageCapture messages;
        ZorvInteger integer(here());
        // The test itself stores the result in valid, so the check below is on what the function
        // returned.
        integer.valid = c.base < 0 ? integer.parseCharacter(c.text) : integer.parseInteger(c.text, c.base);
        EXPECT_EQ(integer.valid, c.valid);
        EXPECT_EQ(integer.value, c.value);
        EXPECT_EQ(messages.text(), c.messages);
    }
}

TEST(LiteralTest, StringEscapes)
{
    for (const UnescapeCase &c : unescapeCases) {
        SCOPED_TRACE(c.text);
        ZorvLiteral literal;
        EXPECT_TRUE(literal.unescape(c.text));
        EXPECT_EQ(literal.value, c.stored);
    }
}

TEST(LiteralTest, EscapesReachTheDataPool)
{
    for (const UnescapeCase &c : poolCases) {
        SCOPED_TRACE(c.text);
        // The literal is the program's only pool entry, so the whole pool must equal its bytes
        // plus one terminator.
        const zorv::test::PassResult result =
            zorv::test::compileSource("var b; var main() { memcpy(&b, " + c.text + ", 1); return 0; }");
        ASSERT_TRUE(result.ok) << result.diagnostics;
        const zorv::test::ImageReport report = zorv::test::ImageChecker::check(result.image);
        ASSERT_TRUE(report.hasPool);
        EXPECT_EQ(report.pool, c.stored + '\0');
    }
}

// Only labels directly in the body start a branch. Case 3 stays inside its braces, so the first
// branch holds a, b and the nested block, while d goes to the default branch, which is marked by a
// null condition.
TEST(LiteralTest, SwitchBodyIsGroupedIntoBranches)
{
    MessageCapture messages;
    ZorvSwitchBlock block(id("x"), here());
    // case 1: a; b; { case 3: c; } default: d;
    ZorvCompoundBlock *nested = braces({caseOf(3), statementOf("c")});
    ZorvSwitchBranch *fallback = new ZorvSwitchBranch(nullptr, new ZorvBlock());
    EXPECT_TRUE(block.setBody(braces({caseOf(1), statementOf("a"), statementOf("b"), nested, fallback, statementOf("d")})));
    EXPECT_TRUE(block.valid);
    ASSERT_EQ(block.branches.size(), 2u);
    EXPECT_EQ(block.branches[0]->body->statements.size(), 3u);
    EXPECT_EQ(block.branches[0]->body->statements[2], nested);
    EXPECT_EQ(block.branches[1], fallback);
    EXPECT_EQ(block.branches[1]->toString(), "branch at <null> : {<block_stmt@1{...}>}");
    EXPECT_EQ(block.toString(), "switch by <Identifier(x@identifier)> with 2 branches");
    EXPECT_EQ(messages.text(), "");
}

TEST(LiteralTest, EmptySwitchBodyIsValid)
{
    ZorvSwitchBlock block(id("x"), here());
    EXPECT_TRUE(block.setBody(new ZorvCompoundBlock(nullptr, nullptr)));
    EXPECT_TRUE(block.branches.empty());
}

// Misplaced statements make the block invalid but do not stop the grouping: a and b are set aside
// and reported in order, and case 1 still receives c.
TEST(LiteralTest, StatementsBeforeTheFirstCaseAreOutOfContext)
{
    MessageCapture messages;
    ZorvSwitchBlock block(id("x"), here());
    EXPECT_FALSE(block.setBody(braces({statementOf("a"), statementOf("b"), caseOf(1), statementOf("c")})));
    EXPECT_FALSE(block.valid);
    EXPECT_EQ(block.strayStatements.size(), 2u);
    ASSERT_EQ(block.branches.size(), 1u);
    EXPECT_EQ(block.branches[0]->body->statements.size(), 1u);
    EXPECT_EQ(messages.text(),
              "zcc: error: main.zos:7:9: statement(<Identifier(a@identifier)>) inside switch block is out of context\n"
              "zcc: error: main.zos:7:9: statement(<Identifier(b@identifier)>) inside switch block is out of context\n");
}

TEST(LiteralTest, SwitchBodyMustBeACompoundBlockWithoutDeclarations)
{
    MessageCapture messages;
    ZorvSwitchBlock single(id("x"), here());
    EXPECT_FALSE(single.setBody(statementOf("a")));
    ZorvSwitchBlock missing(id("x"), here());
    EXPECT_FALSE(missing.setBody(nullptr));
    ZorvSwitchBlock declaring(id("x"), here());
    // The declaration rules the body out before any grouping, so even case 1 yields no branch.
    EXPECT_FALSE(declaring.setBody(
        new ZorvCompoundBlock(list({new ZorvVariableDeclaration(id("v"), nullptr)}), new ZorvBlock(caseOf(1)))));
    EXPECT_FALSE(declaring.valid);
    EXPECT_TRUE(declaring.branches.empty());
    EXPECT_EQ(messages.text(),
              "zcc: error: main.zos:7:9: switch keyword must be followed by a conditonal expression and a compound "
              "block, got statement(<Identifier(a@identifier)>)\n"
              "zcc: error: main.zos:7:9: switch keyword must be followed by a conditonal expression and a compound "
              "block, got null\n"
              "zcc: error: main.zos:7:9: No declarations are allowed inside a switch block\n");
}
