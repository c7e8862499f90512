#include "ZorvDiagnostics.h"
#include "ZorvDriver.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct ParseRun
{
    bool ok = false;
    std::string messages;
};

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
    EXPECT_EQ(messages.str(), "zcc: error: " + path + ":12:9 syntax error, unexpected Lex_SemiColon\n");
}

TEST(ParserTest, DeepNestingIsAnErrorNotACrash)
{
    const int depth = 100000;
    const std::string parens = "var f() { x = " + std::string(depth, '(') + "1" + std::string(depth, ')') + "; }";
    ParseRun run = parse(parens);
    EXPECT_FALSE(run.ok);
    EXPECT_NE(run.messages.find("too deeply nested"), std::string::npos) << run.messages.substr(0, 200);

    std::string blocks = "var f() ";
    for (int i = 0; i < depth; ++i)
        blocks += "{";
    run = parse(blocks);
    EXPECT_FALSE(run.ok);
    EXPECT_NE(run.messages.find("too deeply nested"), std::string::npos);

    run = parse("var f() { x = " + std::string(depth, '-') + "1; }");
    EXPECT_FALSE(run.ok);
    EXPECT_NE(run.messages.find("too deeply nested"), std::string::npos);
}

} // namespace
