/*
 * Pins the XML dump of syntax trees character by character, since the tests compare whole strings
 * and not parsed documents. A table pairs small hand-built trees with their exact expected text,
 * and one loop builds, dumps and compares each entry. Separate tests cover a statement with real
 * locations against a stored fixture, the indentation arithmetic and negative location numbers.
 * The expected texts share one helper for the common attributes, so a change to those attributes
 * is made there and in the few places that spell them out.
 */
#include "SyntaxTreeSupport.h"
#include "ZorvTokens.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <fstream>
#include <functional>
#include <iterator>

using namespace ast_test;
using namespace ZorvToken;

namespace {

std::string readFixture(const std::string &name)
{
    // Binary mode keeps line endings as stored, because the result is compared byte for byte. A
    // file that cannot be opened yields an empty string, which then fails the comparison.
    std::ifstream in(std::string(ZORV_TEST_DATA) + "/ast/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The defaults are two spaces per level, starting at level 0, the form the fixture is stored in.
std::string dump(const ZorvNode &node, int indent = 2, int depth = 0)
{
    std::ostringstream out;
    node.dumpXml(indent, depth, out);
    return out.str();
}

// Attribute text of a node built without a location.
std::string attrs(unsigned type)
{
    // The type comes last of the shared attributes; those of a particular class, such as name or
    // value, follow it in the expected texts.
    return "file=\"\" bline=\"0\" bcol=\"0\" eline=\"0\" ecol=\"0\" type=\"" + std::to_string(type) + "\"";
}

// One row of the table. The tree is given as a function, so it is built only when its turn comes
// and no node is shared between rows.
struct XmlCase
{
    const char *name;
    // Returns a new tree that the caller must delete.
    std::function<ZorvNode *()> build;
    std::string expected; // indentation width 1, depth 0
};

// The rows show how absent parts are written. A missing single child becomes a Null element, while
// a missing argument list still gives an Arguments element with nothing in it. A function without
// a body has no Body element at all, which is how a prototype differs from a definition. For
// defines, a leading quote sets literal to true and the quotes are dropped, so a lone quote gives
// an empty value. For includes, the last character decides: a closing bracket means relative is
// false, a quote means true, and it is removed from the name.
const XmlCase xmlCases[] = {
    {"if without else",
     [] { return new ZorvConditional(id("a"), new ZorvExpressionStatement(nullptr), nullptr); },
     "<IfElse " + attrs(31) + ">\n"
     " <Identifier " + attrs(12) + " name=\"a\" class=\"identifier\" />\n"
     " <ExpressionStatement " + attrs(9) + ">\n"
     "  <Null />\n"
     " </ExpressionStatement>\n"
     " <Null />\n"
     "</IfElse>\n"},
    {"call without arguments",
     [] { return new ZorvFunctionCall(id("f"), nullptr); },
     "<Call " + attrs(18) + ">\n"
     " <Identifier " + attrs(12) + " name=\"f\" class=\"identifier\" />\n"
     " <Arguments>\n"
     " </Arguments>\n"
     "</Call>\n"},
    {"call with a missing argument",
     [] { return new ZorvFunctionCall(id("f"), list({num(1), nullptr})); },
     "<Call " + attrs(18) + ">\n"
     " <Identifier " + attrs(12) + " name=\"f\" class=\"identifier\" />\n"
     " <Arguments>\n"
     "  <Integer " + attrs(11) + " value=\"1\" />\n"
     "  <Null />\n"
     " </Arguments>\n"
     "</Call>\n"},
    {"prototype",
     [] { return new ZorvFunctionDeclaration(id("f"), nullptr, nullptr); },
     "<FunctionDeclaration " + attrs(27) + ">\n"
     " <Identifier " + attrs(12) + " name=\"f\" class=\"identifier\" />\n"
     " <Arguments>\n"
     " </Arguments>\n"
     "</FunctionDeclaration>\n"},
    {"function with body",
     [] {
         // The block gets two nulls that are dumped differently: the missing declarations become
         // an empty Declarations element, the missing statements a Null.
         return new ZorvFunctionDeclaration(id("f"), list({new ZorvVariableDeclaration(id("a"), nullptr)}),
                                            new ZorvCompoundBlock(nullptr, nullptr));
     },
     "<FunctionDeclaration " + attrs(27) + ">\n"
     " <Identifier " + attrs(12) + " name=\"f\" class=\"identifier\" />\n"
     " <Arguments>\n"
     "  <VariableDeclaration " + attrs(25) + ">\n"
     "   <Identifier " + attrs(12) + " name=\"a\" class=\"identifier\" />\n"
     "   <Operator code=\"317\" value=\"=\" />\n"
     "   <Null />\n"
     "  </VariableDeclaration>\n"
     " </Arguments>\n"
     " <Body>\n"
     "  <CompoundBlock " + attrs(24) + ">\n"
     "   <Declarations>\n"
     "   </Declarations>\n"
     "   <Null />\n"
     "  </CompoundBlock>\n"
     " </Body>\n"
     "</FunctionDeclaration>\n"},
    {"switch without branches, default branch",
     [] {
         // Branches are added after construction. A null label makes the default branch, dumped as
         // Null ahead of its block.
         auto *sw = new ZorvSwitchBlock(id("x"));
         sw->branches.push_back(new ZorvSwitchBranch(nullptr, new ZorvBlock()));
         return sw;
     },
     "<Switch " + attrs(32) + ">\n"
     " <Identifier " + attrs(12) + " name=\"x\" class=\"identifier\" />\n"
     " <Branches>\n"
     "  <SwitchBranch " + attrs(33) + ">\n"
     "   <Null />\n"
     "   <Block " + attrs(23) + ">\n"
     "   </Block>\n"
     "  </SwitchBranch>\n"
     " </Branches>\n"
     "</Switch>\n"},
    {"for without step",
     [] {
         // The three control parts go inside Header, with Null holding the place of the missing
         // step, and the body follows outside it.
         return new ZorvForLoop(new ZorvExpressionStatement(nullptr), new ZorvExpressionStatement(nullptr), nullptr,
                                new ZorvJumpStatement(Lex_break, nullptr));
     },
     "<For " + attrs(34) + ">\n"
     " <Header>\n"
     "  <ExpressionStatement " + attrs(9) + ">\n"
     "   <Null />\n"
     "  </ExpressionStatement>\n"
     "  <ExpressionStatement " + attrs(9) + ">\n"
     "   <Null />\n"
     "  </ExpressionStatement>\n"
     "  <Null />\n"
     " </Header>\n"
     " <JumpStatement " + attrs(10) + ">\n"
     "  <Operator code=\"280\" value=\"break\" />\n"
     "  <Null />\n"
     " </JumpStatement>\n"
     "</For>\n"},
    {"string define", [] { return new ZorvDefine("K", "\"abc\""); },
     "<Define " + attrs(36) + " key=\"K\" value=\"abc\" literal=\"true\" />\n"},
    {"number define", [] { return new ZorvDefine("K", "10"); },
     "<Define " + attrs(36) + " key=\"K\" value=\"10\" literal=\"false\" />\n"},
    {"lone quote define", [] { return new ZorvDefine("K", "\""); },
     "<Define " + attrs(36) + " key=\"K\" value=\"\" literal=\"true\" />\n"},
    {"angled include", [] { return new ZorvInclude("hal.zos>"); },
     "<Include " + attrs(35) + " name=\"hal.zos\" relative=\"false\" />\n"},
    {"quoted include", [] { return new ZorvInclude("lib.zos\""); },
     "<Include " + attrs(35) + " name=\"lib.zos\" relative=\"true\" />\n"},
    {"undef", [] { return new ZorvUndefine("K"); }, "<Undef " + attrs(37) + " key=\"K\" />\n"},
    {"largest integer", [] { return num(0xFFFFFFFFu); }, "<Integer " + attrs(11) + " value=\"4294967295\" />\n"},
    {"texts are not escaped", [] { return lit("\"a<&\\\"b\""); },
     "<Literal " + attrs(17) + " value=\"a<&\"b\" />\n"},
    {"operator outside its family", [] { return new ZorvUnaryOp(Lex_MathDiv, num(1)); },
     "<UnaryOp " + attrs(3) + ">\n"
     " <Operator code=\"322\" value=\"inv\" />\n"
     " <Integer " + attrs(11) + " value=\"1\" />\n"
     "</UnaryOp>\n"},
    {"sizeof with operand", [] { return new ZorvSizeof(id("t")); },
     "<Sizeof " + attrs(5) + ">\n"
     " <Identifier " + attrs(12) + " name=\"t\" class=\"identifier\" />\n"
     "</Sizeof>\n"},
    {"sizeof(var)", [] { return new ZorvStaticSizeof(Lex_VAR); }, "<Sizeof " + attrs(6) + " argument=\"var\" />\n"},
    {"label and register",
     [] { return new ZorvLabelStatement(new ZorvLabelIdentifier("l"), new ZorvExpressionStatement(new ZorvPeriphRegister("P", "R"))); },
     "<LabelStatement " + attrs(16) + ">\n"
     " <Label " + attrs(15) + " name=\"l\" />\n"
     " <ExpressionStatement " + attrs(9) + ">\n"
     "  <Register " + attrs(14) + " periphery=\"P\" register=\"R\" />\n"
     " </ExpressionStatement>\n"
     "</LabelStatement>\n"},
    {"static array",
     [] { return new ZorvStaticArray(id("t"), list({new ZorvConstantExpression(num(1))})); },
     "<StaticArray " + attrs(26) + ">\n"
     " <Identifier " + attrs(12) + " name=\"t\" class=\"identifier\" />\n"
     " <Members>\n"
     "  <ConstantExpression " + attrs(7) + ">\n"
     "   <Integer " + attrs(11) + " value=\"1\" />\n"
     "  </ConstantExpression>\n"
     " </Members>\n"
     "</StaticArray>\n"},
    {"loops, postfix, array element, ternary and comparison",
     [] {
         // The constructor takes the condition first, but the dump writes the body first, as a
         // do-while reads in source. The inner while loop keeps condition before body. The
         // comparison sign is written raw, so this output is not well-formed XML.
         return new ZorvDoWhileLoop(new ZorvLessThanExpression(new ZorvPostfixOp(id("i"), Lex_MathUnoAdd), num(3)),
                                    new ZorvWhileLoop(new ZorvTernaryExpression(id("c"), num(1), num(0)),
                                                      new ZorvArrayElement(id("t"), num(0))));
     },
     "<DoWhile " + attrs(29) + ">\n"
     " <While " + attrs(28) + ">\n"
     "  <Ternary " + attrs(0) + ">\n"
     "   <Identifier " + attrs(12) + " name=\"c\" class=\"identifier\" />\n"
     "   <Integer " + attrs(11) + " value=\"1\" />\n"
     "   <Integer " + attrs(11) + " value=\"0\" />\n"
     "  </Ternary>\n"
     "  <ArrayElement " + attrs(19) + ">\n"
     "   <Identifier " + attrs(12) + " name=\"t\" class=\"identifier\" />\n"
     "   <Integer " + attrs(11) + " value=\"0\" />\n"
     "  </ArrayElement>\n"
     " </While>\n"
     " <Comparison " + attrs(1) + ">\n"
     "  <Postfix " + attrs(4) + ">\n"
     "   <Identifier " + attrs(12) + " name=\"i\" class=\"identifier\" />\n"
     "   <Operator code=\"315\" value=\"++\" />\n"
     "  </Postfix>\n"
     "  <Operator code=\"308\" value=\"<\" />\n"
     "  <Integer " + attrs(11) + " value=\"3\" />\n"
     " </Comparison>\n"
     "</DoWhile>\n"},
    {"for loop declarations and compound expression",
     [] {
         // Neither the declaration list nor the compound expression adds a wrapper element of its
         // own for its members, unlike Arguments in a function. The null in the group shows that a
         // gap there is written as Null too.
         return new ZorvBlock(new ZorvForLoopDeclarations(list({new ZorvVariableDeclaration(id("i"), group({num(0), nullptr}))})));
     },
     "<Block " + attrs(23) + ">\n"
     " <ForLoopDeclarations " + attrs(30) + ">\n"
     "  <VariableDeclaration " + attrs(25) + ">\n"
     "   <Identifier " + attrs(12) + " name=\"i\" class=\"identifier\" />\n"
     "   <Operator code=\"317\" value=\"=\" />\n"
     "   <CompoundExpression " + attrs(8) + ">\n"
     "    <Integer " + attrs(11) + " value=\"0\" />\n"
     "    <Null />\n"
     "   </CompoundExpression>\n"
     "  </VariableDeclaration>\n"
     " </ForLoopDeclarations>\n"
     "</Block>\n"},
};

} // namespace

// Covers real locations on every level of a tree, which the table rows leave at zero.
TEST(XmlDumpTest, GoldenAssignmentStatement)
{
    const std::string file = "main.zos";
    ZorvExpressionStatement statement(
        new ZorvAssignmentExpression(
            Lex_Equals, new ZorvIdentifier("x", at(&file, 3, 1, 3, 2)),
            new ZorvBinaryOp(Lex_MathPlus, new ZorvIdentifier("a", at(&file, 3, 5, 3, 6)),
                             new ZorvInteger(1, at(&file, 3, 9, 3, 10)), at(&file, 3, 5, 3, 10)),
            at(&file, 3, 1, 3, 10)),
        at(&file, 3, 1, 3, 11));

    const std::string text = dump(statement);
    // An exact match, so whitespace and attribute order count as well.
    EXPECT_EQ(text, readFixture("assignment.xml"));

    tinyxml2::XMLDocument document;
    // Also proves that the text is well-formed. That works for this tree because none of its names
    // or operators needs escaping; the dump writes texts as they are.
    ASSERT_EQ(document.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
    EXPECT_STREQ(document.RootElement()->Name(), "ExpressionStatement");
}

TEST(XmlDumpTest, IndentationWidthAndDepth)
{
    // The leading spaces are width times depth. Width 0 gives none even at depth 3; width 3 at
    // depth 1 gives 3 for the statement and 6 for its child, which is one level deeper.
    ZorvExpressionStatement statement(num(1));
    EXPECT_EQ(dump(statement, 0, 3), "<ExpressionStatement " + attrs(9) + ">\n<Integer " + attrs(11)
                                         + " value=\"1\" />\n</ExpressionStatement>\n");
    EXPECT_EQ(dump(statement, 3, 1), "   <ExpressionStatement " + attrs(9) + ">\n      <Integer " + attrs(11)
                                         + " value=\"1\" />\n   </ExpressionStatement>\n");
}

TEST(XmlDumpTest, ElementShapesPerClass)
{
    for (const XmlCase &c : xmlCases) {
        // Adds the row's name to a failure message, since all rows fail at the same line.
        SCOPED_TRACE(c.name);
        NodePtr node(c.build());
        // Width 1 makes the number of leading spaces in the expected texts equal to the nesting
        // level.
        EXPECT_EQ(dump(*node, 1), c.expected);
    }
}

// Location numbers must be printed as signed: as an unsigned 32-bit number, -3 would come out as
// 4294967293. Integer values are the opposite case, where the table expects 0xFFFFFFFF as
// 4294967295.
TEST(XmlDumpTest, SignedLocationNumbers)
{
    ZorvInteger integer(5);
    // Set directly on the node, leaving the other two numbers at 0, so a mix-up between the fields
    // would show in the text.
    integer.bline = -3;
    integer.ecol = -1;
    EXPECT_EQ(dump(integer), "<Integer file=\"\" bline=\"-3\" bcol=\"0\" eline=\"0\" ecol=\"-1\" type=\"11\" value=\"5\" />\n");
}
