/*
 * Runs the driver over scripts given as strings or files and checks the result flag, the exact
 * messages and the tree. Most tests route compiler messages into a local string stream for one
 * parse and reset the stream afterwards; the setting lives outside the driver, so a set call needs
 * its matching reset. The tree hangs off the driver's root and is therefore read while the driver
 * is alive. Later tests aim at limits: very deep nesting, sizes around a memory page and a script
 * of more than a megabyte.
 */
#include "ZorvDiagnostics.h"
#include "ZorvDriver.h"
#include "ZorvNodes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct ParseRun
{
    bool ok = false;
    std::string messages;
};

struct TreeRun
{
    bool ok = false;
    std::string messages;
    std::string tree;
};

// The script from its file, or the same text given as a string; `dump`
// writes its tree out.
TreeRun parseTree(const std::string &path, const std::string *text, bool dump = true)
{
    std::ostringstream messages;
    // The stream is installed before the driver exists and removed only after the driver is
    // destroyed, yet before the local stream goes away. This way no message is missed and no
    // dangling pointer stays behind.
    set_compiler_message_stream(&messages);
    TreeRun run;
    {
        zorv::Driver driver(nullptr);
        // The string variant gets the path as well, so that both report the same file name in
        // their messages.
        run.ok = text ? driver.parseString(*text, path) : driver.parseFile(path);
        std::ostringstream tree;
        // Without a root the tree text stays empty.
        if (dump && driver.root)
            driver.root->dumpXml(0, 0, tree);
        run.tree = tree.str();
    }
    set_compiler_message_stream(nullptr);
    run.messages = messages.str();
    return run;
}

ParseRun parse(const std::string &source)
{
    std::ostringstream messages;
    set_compiler_message_stream(&messages);
    ParseRun run;
    {
        zorv::Driver driver(nullptr);
        run.ok = driver.parseString(source, "main.zos");
    }
    set_compiler_message_stream(nullptr);
    run.messages = messages.str();
    return run;
}

const char *const kTopLevel = "expecting Lex_DefineKey or Lex_Undef or Lex_Include or Lex_VAR\n";

TEST(ParserTest, SyntaxErrorsWithTheirLines)
{
    struct Case { std::string source; std::string message; };
    const Case cases[] = {
        {"", std::string("zcc: error: main.zos:2:1 syntax error, unexpected end of file, ") + kTopLevel},
        {"var x", "zcc: error: main.zos:2:1 syntax error, unexpected end of file, expecting Lex_Comma or Lex_SemiColon\n"},
        {"x;", std::string("zcc: error: main.zos:1:1 syntax error, unexpected Lex_Identifier, ") + kTopLevel},
        {"var f() {\n  x = 1;\n  var y;\n}", "zcc: error: main.zos:3:3 syntax error, unexpected Lex_VAR\n"},
        {"var f() { y = x + 1 in a; }", "zcc: error: main.zos:1:21 syntax error, unexpected Lex_CondIn, expecting Lex_Comma or Lex_SemiColon\n"},
        {"var f() {\n  #include \"x.zos\"\n}", "zcc: error: main.zos:2:1 syntax error, unexpected Lex_Include\n"},
        {"var a $;", "zcc: error: main.zos:1:7 Unknown token $!\n"},
        {"#if 0\nx\n#endif\nvar a;\nvar b = @;", "zcc: error: main.zos:5:9 Unknown token @!\n"},
        {"var s = \"abc;", "zcc: error: main.zos:1:9 unterminated string literal\n"},
    };
    for (const Case &c : cases) {
        const ParseRun run = parse(c.source);
        EXPECT_FALSE(run.ok) << c.source;
        EXPECT_EQ(run.messages, c.message) << c.source;
    }
}

TEST(ParserTest, AcceptedPrograms)
{
    // Borderline forms that have to be accepted: "then" as a plain name, a prototype, a goto ahead
    // of its label, and sizeof with and without parentheses.
    const char *sources[] = {
        "var then;",
        "var a, b = 2, c;\nvar t = [1, 'x', \"s\"];",
        "#define N 5\n#undef N\n#include <lib.zos>\nvar f(var a, var b);",
        "var f() { if (a) if (b) ; else ; }",
        "var f() { y = (x + 1) in a; a = b = c; c ? x : y ? u : v; }",
        "var main() {\n var i;\n for (i = 0; i < 10; i++) { switch (i) { case 1: break; default: x = P.REG; } }\n"
        " do { --i; } while (i);\n while (1) { goto out; }\n out: return sizeof(var) + sizeof i;\n}",
    };
    for (const char *source : sources) {
        const ParseRun run = parse(source);
        EXPECT_TRUE(run.ok) << source << "\n" << run.messages;
    }
}

// Parses `statements` as the body of a function and returns the debug text of
// each statement.
std::vector<std::string> bodyTexts(const std::string &statements)
{
    // The driver lives to the end of the function, because the statements read below belong to its
    // tree.
    zorv::Driver driver(nullptr);
    std::ostringstream messages;
    set_compiler_message_stream(&messages);
    const bool ok = driver.parseString("var f() {\n" + statements + "\n}", "main.zos");
    set_compiler_message_stream(nullptr);
    EXPECT_TRUE(ok) << statements << "\n" << messages.str();
    std::vector<std::string> texts;
    // The caller gets an empty list after a failure, which its check on the size then catches.
    if (!ok || !driver.root)
        return texts;
    auto *function = dynamic_cast<ZorvFunctionDeclaration *>(driver.root->statements.at(0));
    if (!function || !function->body || !function->body->body)
        return texts;
    for (const ZorvNode *statement : function->body->body->statements)
        texts.push_back(statement->toString());
    return texts;
}

// An expression statement holds a compound expression; @1 is the number of expressions in it, and
// a comma follows each one.
std::string wrapped(const std::string &expression)
{
    return "statement(<compound_expression@1(" + expression + ",)>)";
}

TEST(ParserTest, ExpressionTrees)
{
    struct Case { const char *source; std::string text; };
    const std::string a = "<Identifier(a@identifier)>";
    const std::string b = "<Identifier(b@identifier)>";
    const std::string c = "<Identifier(c@identifier)>";
    // Assignment groups to the right and subtraction to the left. A second ternary nests in the
    // else part, and only the middle operand is wrapped in a compound expression. Parentheses
    // leave such a wrapper too. A character argument is stored as its number, 'c' as 99, and a
    // leading minus stays an operator applied to 1.
    const Case cases[] = {
        {"a = b = c;", wrapped("<assign <assign " + c + " to " + b + " via '='> to " + a + " via '='>")},
        {"a - b - c;", wrapped("<math(<math(" + a + " \"-\" " + b + ")> \"-\" " + c + ")>")},
        {"c ? a : b ? a : c;",
         wrapped("<ternary(" + c + ", <compound_expression@1(" + a + ",)>, <ternary(" + b + ", <compound_expression@1("
                 + a + ",)>, " + c + ")>)>")},
        {"(a + 1) in b;",
         wrapped("<comparison(<compound_expression@1(<math(" + a + " \"+\" <Constant(1, 0x1)>)>,)> \"in\" " + b + ")>")},
        {"a = P.REG;", wrapped("<assign <Register(P@REG)> to " + a + " via '='>")},
        {"a(1, 'c');", wrapped("<call " + a + " (<Constant(1, 0x1)>, <Constant(99, 0x63)>)>")},
        {"-1;", wrapped("<unary(\"-\" <Constant(1, 0x1)>)>")},
    };
    // From here on c names the table row and hides the string c above, which was needed only to
    // build the table.
    for (const Case &c : cases) {
        const std::vector<std::string> texts = bodyTexts(c.source);
        ASSERT_EQ(texts.size(), 1u) << c.source;
        EXPECT_EQ(texts[0], c.text) << c.source;
    }
}

// Walks the tree with dynamic casts, so node types are checked as well as values: a wrong type
// gives null, and the ASSERT stops the test before the pointer is used.
TEST(ParserTest, StatementShapes)
{
    zorv::Driver driver(nullptr);
    ASSERT_TRUE(driver.parseString("var t = [1, 'x', \"s\"];\nvar p(var a, var b);\nvar m() {\n"
                                   " if (a) if (b) ; else ;\n here: goto here;\n switch (a) { case 1: break; default: ; }\n}",
                                   "main.zos"));
    ASSERT_NE(driver.root, nullptr);
    ASSERT_EQ(driver.root->statements.size(), 3u);

    auto *arrayBlock = dynamic_cast<ZorvCompoundBlock *>(driver.root->statements[0]);
    ASSERT_TRUE(arrayBlock && arrayBlock->declarations && arrayBlock->declarations->size() == 1);
    auto *array = dynamic_cast<ZorvStaticArray *>(arrayBlock->declarations->at(0));
    ASSERT_TRUE(array);
    ASSERT_EQ(array->members->size(), 3u);
    for (ZorvNode *member : *array->members)
        EXPECT_TRUE(dynamic_cast<ZorvConstantExpression *>(member));

    auto *prototype = dynamic_cast<ZorvFunctionDeclaration *>(driver.root->statements[1]);
    ASSERT_TRUE(prototype);
    // A null body is what tells a prototype from a definition.
    EXPECT_EQ(prototype->body, nullptr);
    ASSERT_EQ(prototype->arguments->size(), 2u);
    EXPECT_TRUE(dynamic_cast<ZorvVariableDeclaration *>(prototype->arguments->at(1)));
    EXPECT_EQ(prototype->locationString(), "main.zos:2:1");

    auto *function = dynamic_cast<ZorvFunctionDeclaration *>(driver.root->statements[2]);
    ASSERT_TRUE(function && function->body && function->body->body);
    const ZorvNodeList &body = function->body->body->statements;
    ASSERT_EQ(body.size(), 3u);
    auto *outer = dynamic_cast<ZorvConditional *>(body[0]);
    ASSERT_TRUE(outer);
    // The else belongs to the nearer if, so the outer one has none.
    EXPECT_EQ(outer->elseBranch, nullptr);
    auto *inner = dynamic_cast<ZorvConditional *>(outer->thenBranch);
    ASSERT_TRUE(inner);
    EXPECT_NE(inner->elseBranch, nullptr);

    auto *label = dynamic_cast<ZorvLabelStatement *>(body[1]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->label->locationString(), "main.zos:5:2");
    // The end column is exclusive: the label covers columns 2 to 5.
    EXPECT_EQ(label->label->ecol, 6);

    auto *switchBlock = dynamic_cast<ZorvSwitchBlock *>(body[2]);
    ASSERT_TRUE(switchBlock);
    EXPECT_TRUE(switchBlock->valid);
    EXPECT_EQ(switchBlock->branches.size(), 2u);
}

TEST(ParserTest, FileWithConditionalBlocksReportsTheSourceLine)
{
    std::ostringstream messages;
    set_compiler_message_stream(&messages);
    const std::string path = ZORV_TEST_DATA "/frontend/conditional.zos";
    {
        zorv::Driver driver(nullptr);
        EXPECT_FALSE(driver.parseFile(path));
    }
    set_compiler_message_stream(nullptr);
    // The position has to be that of the file as written, even though conditional blocks were
    // processed before the parse.
    EXPECT_EQ(messages.str(), "zcc: error: " + path + ":12:9 syntax error, unexpected Lex_SemiColon\n");
}

// Whole files: the result, the messages (the path written as "@") and the
// debug text of the top-level declarations.
TEST(ParserTest, FixtureFiles)
{
    struct Case { const char *file; bool ok; std::string messages; std::vector<std::string> top; };
    const Case cases[] = {
        {"unknown_byte.zos", false, "zcc: error: @:2:11 Unknown token $!\n", {}},
        {"inactive_directives.zos", true, "", {"block@1/-1{...}"}},
        {"negative_define.zos", true, "", {"define:M->-1", "declare <Identifier(f@identifier)>(...@0){block@-1/1{...}}"}},
        {"include_path.zos", true, "", {"include:sub/my-lib.zos@rel", "block@1/-1{...}"}},
        {"unterminated_string.zos", false, "zcc: error: @:1:9 unterminated string literal\n", {}},
        {"empty.zos", false, "zcc: error: @:2:1 syntax error, unexpected end of file, expecting Lex_DefineKey or "
                             "Lex_Undef or Lex_Include or Lex_VAR\n", {}},
        {"unterminated_comment.zos", false, "zcc: error: @:1:1 syntax error, unexpected Lex_MathDiv, expecting "
                                            "Lex_DefineKey or Lex_Undef or Lex_Include or Lex_VAR\n", {}},
        {"pragma.zos", false, "zcc: error: @:2: unknown directive \"#pragma once\"\n", {}},
    };
    for (const Case &c : cases) {
        const std::string path = std::string(ZORV_TEST_DATA "/frontend/") + c.file;
        std::ostringstream messages;
        set_compiler_message_stream(&messages);
        zorv::Driver driver(nullptr);
        const bool ok = driver.parseFile(path);
        set_compiler_message_stream(nullptr);
        EXPECT_EQ(ok, c.ok) << c.file;
        std::string text = messages.str();
        // Each replacement removes one occurrence of the path, so the loop ends when none is left.
        for (size_t at; (at = text.find(path)) != std::string::npos;)
            text.replace(at, path.size(), "@");
        EXPECT_EQ(text, c.messages) << c.file;
        if (c.ok) {
            ASSERT_NE(driver.root, nullptr) << c.file;
            std::vector<std::string> top;
            for (const ZorvNode *node : driver.root->statements)
                top.push_back(node->toString());
            EXPECT_EQ(top, c.top) << c.file;
        }
    }
}

// Each input nests one construct 100,000 levels deep, which would threaten the stack of any code
// that recurses over it, so the parser has to give up with a message.
TEST(ParserTest, DeepNestingIsAnErrorNotACrash)
{
    const int depth = 100000;
    const std::string parens = "var f() { x = " + std::string(depth, '(') + "1" + std::string(depth, ')') + "; }";
    ParseRun run = parse(parens);
    EXPECT_FALSE(run.ok);
    EXPECT_NE(run.messages.find("too deeply nested"), std::string::npos) << run.messages.substr(0, 200);

    // The braces are never closed: the depth limit has to trigger first, or the message would be
    // about the end of the file.
    std::string blocks = "var f() ";
    for (int i = 0; i < depth; ++i)
        blocks += "{";
    run = parse(blocks);
    EXPECT_FALSE(run.ok);
    EXPECT_NE(run.messages.find("too deeply nested"), std::string::npos);

    run = parse("var f() { x = " + std::string(depth, '-') + "1; }");
    EXPECT_FALSE(run.ok);
    EXPECT_NE(run.messages.find("too deeply nested"), std::string::npos);

    // Left-deep chains nest the tree without growing the parse stack.
    std::string chain = "var f() { x = 1";
    for (int i = 0; i < depth; ++i)
        chain += "+1";
    run = parse(chain + "; }");
    EXPECT_FALSE(run.ok);
    EXPECT_NE(run.messages.find("too deeply nested"), std::string::npos);

    // Each call is the callee of the next one, so this tree grows to the left like the sums above.
    std::string calls = "var f() { g";
    for (int i = 0; i < depth; ++i)
        calls += "()";
    run = parse(calls + "; }");
    EXPECT_FALSE(run.ok);
    EXPECT_NE(run.messages.find("too deeply nested"), std::string::npos);

    std::string ifs = "var f() { ";
    for (int i = 0; i < depth; ++i)
        ifs += "if (a) ";
    run = parse(ifs + "; }");
    EXPECT_FALSE(run.ok);
    EXPECT_NE(run.messages.find("too deeply nested"), std::string::npos);

    // Nesting of everyday depth parses.
    std::string moderate = "var f() { x = " + std::string(200, '(') + "1" + std::string(200, ')');
    for (int i = 0; i < 200; ++i)
        moderate += "+1";
    EXPECT_TRUE(parse(moderate + "; }").ok);
}

// A file is read where it lies and preprocessed over itself, with one byte
// more for the line end after its last line; it parses as its text given as
// a string, whatever its size next to the page size and however it ends.
TEST(ParserTest, FileParsesAsItsText)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const std::string path =
        (std::filesystem::temp_directory_path() / ("zorv_parse_" + std::to_string(::getpid()) + ".zos")).string();
    const std::string function = "var f(var a)\n{\n    return a + 1;\n}\n";
    // The tails end in a declaration, without or with line ends, or in an
    // unfinished one (the error names the line after the last); CR LF lines
    // and a conditional block make the preprocessor write over the text.
    const std::string tails[] = {"var g;", "var g;\n", "var g;\n\n", "var g(", "var g(\n", "var g;\r\n"};
    const std::string heads[] = {"", "#if 1\n#endif\n", "var h;\r\n"};
    int cases = 0;
    // The extra byte for the line end makes these sizes differ: a text of page - 1 bytes fills its
    // page exactly with it, while a text of one full page pushes it onto the next page.
    for (const size_t total : {page - 1, page, page + 1, 2 * page, 2 * page + 1}) {
        for (const std::string &head : heads) {
            for (const std::string &tail : tails) {
                // The 4 covers the comment's two slashes, its space and its line end. With a
                // 4096-byte page, no head and the first tail, fixed is 35 + 6 + 4 = 45, and 4051
                // filler characters make up the rest.
                const size_t fixed = head.size() + function.size() + tail.size() + 4;
                // The subtraction below is unsigned and would wrap around otherwise.
                ASSERT_LT(fixed, total);
                const std::string text = head + "// " + std::string(total - fixed, 'x') + "\n" + function + tail;
                ASSERT_EQ(text.size(), total);
                {
                    // Binary mode keeps CR LF and the byte count as they are.
                    std::ofstream file(path, std::ios::binary | std::ios::trunc);
                    file << text;
                }
                const TreeRun fromFile = parseTree(path, nullptr);
                const TreeRun fromText = parseTree(path, &text);
                EXPECT_EQ(fromFile.ok, fromText.ok) << total << " " << tail;
                EXPECT_EQ(fromFile.messages, fromText.messages) << total << " " << tail;
                EXPECT_EQ(fromFile.tree, fromText.tree) << total << " " << tail;
                // Only the tails with an open parenthesis may fail. Without this check, file and
                // string could agree simply by both being rejected.
                EXPECT_EQ(fromText.ok, tail.find('(') == std::string::npos) << fromText.messages;
                ++cases;
            }
        }
    }
    std::filesystem::remove(path);
    // Shows that no combination was skipped: 90 runs.
    EXPECT_EQ(cases, 5 * 3 * 6);
}

// The pages of a long script that the scanner has read are given back while
// it reads on: everything still ahead of it is read as written, to the last
// line, from the file as from a string.
TEST(ParserTest, LongScriptIsReadToItsEnd)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("zorv_long_" + std::to_string(::getpid()) + ".zos")).string();
    std::string text;
    int lines = 0;
    // A function adds four lines whatever its number, which keeps the line count exact. The loop
    // ends once the text has reached 1,310,720 bytes.
    for (int i = 0; text.size() < 1280 * 1024; ++i) {
        text += "var f" + std::to_string(i) + "(var a)\n{\n    return a + " + std::to_string(i) + ";\n}\n";
        lines += 4;
    }
    text += "var g(";
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << text;
    }
    const std::string expected = "zcc: error: " + path + ":" + std::to_string(lines + 2)
                               + ":1 syntax error, unexpected end of file, expecting Lex_RParen or Lex_VAR\n";
    for (const bool fromFile : {true, false}) {
        // No tree is dumped, since the parse fails on purpose and only the message is compared.
        const TreeRun run = parseTree(path, fromFile ? nullptr : &text, false);
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.messages, expected) << (fromFile ? "file" : "string");
    }
    std::filesystem::remove(path);
}

} // namespace
