/*
 * Runs the preprocessor on source texts held in memory and compares its output, messages and line
 * map with exact expected values. A shared helper makes a fresh driver for each run and captures
 * its messages through the compiler's message stream. That stream setting is shared state, so it
 * must be detached before the local stream behind it goes out of scope. Tests that need the line
 * map make their own driver, since the helper's driver ends with the call.
 */
#include "ZorvDiagnostics.h"
#include "ZorvDriver.h"
#include "ZorvMacroTable.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Holds what a test can check once the driver is gone; the line map is not among it.
struct PreprocessRun
{
    bool ok = false;
    std::string output;
    std::string messages;
};

// Each call starts from the given macros alone, so a #define in one case cannot leak into the
// next. The fixed name main.zos is the one the expected error messages contain.
PreprocessRun preprocess(const std::string &source, const zorv::MacroTable &defines = {})
{
    std::ostringstream messages;
    set_compiler_message_stream(&messages);
    zorv::Driver driver(nullptr);
    driver.defines = defines;
    std::istringstream input(source);
    std::ostringstream output;
    PreprocessRun run;
    run.ok = driver.preprocess(input, output, "main.zos");
    set_compiler_message_stream(nullptr);
    run.output = output.str();
    run.messages = messages.str();
    return run;
}

TEST(PreprocessorTest, LineMapExample)
{
    zorv::Driver driver(nullptr);
    std::istringstream input("#if 0\nx\n#else\ny\n#endif\nz");
    std::ostringstream output;
    ASSERT_TRUE(driver.preprocess(input, output, "main.zos"));
    EXPECT_EQ(output.str(), "y\nz\n");
    EXPECT_EQ(zorv::mapLine(1, driver.lineMap), 4);
    EXPECT_EQ(zorv::mapLine(2, driver.lineMap), 6);
    std::ostringstream dump;
    driver.dumpLineMap(dump);
    EXPECT_EQ(dump.str(), "\n/* @@ -1,2 +1,0 @@ */\n/* @@ -3,1 +1,0 @@ */\n/* @@ -5,1 +2,0 @@ */\n");
}

// Every non-empty output line must map back to the source line it came from,
// also with nested blocks and empty lines in dropped branches.
TEST(PreprocessorTest, NestedBlocksMapEveryLine)
{
    // X is not defined, so the first branch is dropped and the #else branch from f6 to h8 is kept.
    const std::vector<std::string> source = {
        "a1", "#ifdef X", "b2", "#if 1", "c3", "#else", "d4", "#endif", "",
        "e5", "#else", "f6", "", "#if 1", "g7", "#endif", "h8", "#endif", "i9",
    };
    std::string text;
    for (const std::string &line : source)
        text += line + "\n";
    zorv::Driver driver(nullptr);
    std::istringstream input(text);
    std::ostringstream output;
    ASSERT_TRUE(driver.preprocess(input, output, "main.zos"));
    std::istringstream lines(output.str());
    std::string line;
    std::vector<std::string> kept;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.empty())
            continue;
        kept.push_back(line);
        const int original = zorv::mapLine(number, driver.lineMap);
        ASSERT_GE(original, 1);
        // Mapped lines start at 1 and the vector at 0. The assertion before this keeps the index
        // from going below the start.
        EXPECT_EQ(source[original - 1], line) << "output line " << number;
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"a1", "f6", "g7", "h8", "i9"}));
}

// Accepted inputs with their whole output. The table also fixes the less expected rules: undefined
// names are false, an unbalanced parenthesis is accepted, the first of two #defines holds, #define
// and #include lines pass through without their indent, and carriage returns at line ends are
// removed. Text after the last newline counts as a line, so an empty source gives one newline.
TEST(PreprocessorTest, ConditionsAndOutput)
{
    struct Case { const char *source; const char *output; };
    const zorv::MacroTable defines = {{"ONE", "1"}, {"HEX", "0x10"}};
    const Case cases[] = {
        {"#if FOO\na\n#else\nb\n#endif", "b\n"},
        {"#if 0x80000000\na\n#else\nb\n#endif", "b\n"},
        {"#if (HEX <= 16)\na\n#endif", "a\n"},
        {"#if (ONE == 2)\na\n#elif ONE\nb\n#else\nc\n#endif", "b\n"},
        // Once a branch was taken, a later #elif is not, whatever its condition.
        {"#if 1\na\n#elif 1\nb\n#else\nc\n#endif", "a\n"},
        {"#if 0\na\n#elif ONE\nb\n#elif 1\nc\n#else\nd\n#endif", "b\n"},
        {"#ifdef ONE\na\n#elif (HEX == 16)\nb\n#endif", "a\n"},
        {"#if (X\na\n#endif\n#if ONE)\nb\n#endif", "b\n"},
        {"#ifdef ONE\na\n#endif\n#ifndef ONE\nb\n#endif", "a\n"},
        {"#if !defined(NOPE)\na\n#endif\n#if defined( ONE )\nb\n#endif", "a\nb\n"},
        {"#define N 1\n#define N 2\n#if (N == 1)\na\n#endif", "#define N 1\n#define N 2\na\n"},
        {"#undef ONE\n#ifdef ONE\na\n#endif", "#undef ONE\n"},
        {"    #define A 1\n\t#include \"x.zos\"", "#define A 1\n#include \"x.zos\"\n"},
        {"#if 0\n\nx\n\n#endif", "\n\n"},
        {"#define M -1\n#if (M < 0)\nneg\n#endif", "#define M -1\nneg\n"},
        {"last line", "last line\n"},
        {"#ifdef ONE\r\n#define S \"x\"\r\na\r\n\r\n#endif\r\n", "#define S \"x\"\na\n\n\n"},
        {"", "\n"},
        // Directives inside a branch that is not taken have no effect.
        {"#if 0\n#define Q 1\n#include \"x.zos\"\n#undef ONE\n#pragma x\n#endif\n#ifdef Q\nq\n#endif\n#ifdef ONE\none\n#endif",
         "one\n"},
        {"#if 0\n#if 1\na\n#else\nb\n#endif\n#else\nc\n#endif", "c\n"},
        {"#if 0\n#if (X ~ 1)\n#endif\n#endif", ""},
    };
    for (const Case &c : cases) {
        const PreprocessRun run = preprocess(c.source, defines);
        EXPECT_TRUE(run.ok) << c.source << "\n" << run.messages;
        EXPECT_EQ(run.output, c.output) << c.source;
        // No case may print anything, so the repeated #define of N and the bad condition inside an
        // untaken branch must both stay silent.
        EXPECT_EQ(run.messages, "") << c.source;
    }
}

TEST(PreprocessorTest, ErrorsWithTheirLines)
{
    struct Case { const char *source; const char *message; };
    const zorv::MacroTable defines = {{"BAR", "0xFFFFFFFF"}, {"NAME", "abc"}};
    const Case cases[] = {
        {"x\n#elif 1", "zcc: error: main.zos:2: #elif without #if\n"},
        {"#if 1\n#else\n#elif 1\n#endif", "zcc: error: main.zos:3: #elif after #else\n"},
        {"\n\n#else", "zcc: error: main.zos:3: #else without #if\n"},
        {"#if 1\n#else\n#else\n#endif", "zcc: error: main.zos:3: #else after another #else\n"},
        {"#endif", "zcc: error: main.zos:1 #endif without #if\n"},
        {"#if BAR\n#endif", "zcc: error: main.zos:1: token \"0xFFFFFFFF\" is not valid in preprocessor expressions\n"},
        {"#if (NAME == 1)\n#endif", "zcc: error: main.zos:1: token \"abc\" is not valid in preprocessor expressions\n"},
        {"\n#if (A = 1)\n#endif", "zcc: error: main.zos:2: token \"=\" is not valid in preprocessor expressions\n"},
        {"#if 1\n#if 0\n#endif\nx", "zcc: error: main.zos:1: unterminated #if\n"},
        {"#if 1\n#endif // note", "zcc: error: main.zos:2: unknown directive \"#endif // note\"\n"},
        {"#ifdef X \n#endif", "zcc: error: main.zos:1: unknown directive \"#ifdef X \"\n"},
        {"x\n#pragma once", "zcc: error: main.zos:2: unknown directive \"#pragma once\"\n"},
        {"# define X 1", "zcc: error: main.zos:1: unknown directive \"# define X 1\"\n"},
        {"#error stop", "zcc: error: main.zos:1: unknown directive \"#error stop\"\n"},
        {"#if 1\n#elif defined(X)\n#endif", "zcc: error: main.zos:2: unknown directive \"#elif defined(X)\"\n"},
        {"#define X1 5\n#ifdef X1\n#endif", "zcc: error: main.zos:2: unknown directive \"#ifdef X1\"\n"},
        {"#if A && B\n#endif", "zcc: error: main.zos:1: unknown directive \"#if A && B\"\n"},
        // Structure errors count even where nothing is taken.
        {"#if 0\n#else\n#else\n#endif", "zcc: error: main.zos:3: #else after another #else\n"},
    };
    for (const Case &c : cases) {
        const PreprocessRun run = preprocess(c.source, defines);
        EXPECT_FALSE(run.ok) << c.source;
        // Comparing the whole text also checks that the run gives one error and no follow-up
        // messages.
        EXPECT_EQ(run.messages, c.message) << c.source;
    }
}

TEST(PreprocessorTest, BadInputGivesErrorsNotCrashes)
{
    // Deep nesting is a stack of blocks, not recursion.
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "#if 1\n";
    deep += "x\n";
    for (int i = 0; i < 5000; ++i)
        deep += "#endif\n";
    PreprocessRun run = preprocess(deep);
    EXPECT_TRUE(run.ok);

    // The directive is 11 + 4000 + 1 = 4012 characters long and must pass unchanged; the next one,
    // with over a million, must be refused.
    const std::string longDefine = "#define L \"" + std::string(4000, 'a') + "\"";
    run = preprocess(longDefine);
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.output, longDefine + "\n");

    run = preprocess(std::string("#define L \"") + std::string(1 << 20, 'a') + "\"");
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.messages, "zcc: error: main.zos:1: directive line too long\n");

    // The length limit is for directives only, so an ordinary line of the same size is copied
    // through.
    const std::string longLine(1 << 20, 'b');
    run = preprocess(longLine);
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.output, longLine + "\n");

    // The explicit length of 18 is needed because a string built from the bare literal would end
    // at the first NUL. NUL bytes must come through as ordinary characters, also on a line of
    // their own.
    run = preprocess(std::string("a\0b\n#if 1\n\0\n#endif", 18));
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.output, std::string("a\0b\n\0\n", 6));
}

TEST(PreprocessorTest, PredefinedAndProjectMacros)
{
    zorv::MacroTable table;
    std::ostringstream notes;
    zorv::addPredefinedMacros(table, notes);
    EXPECT_EQ(table.at("__ZORV__"), "1");
    EXPECT_EQ(table.at("__ZORV_VERSION"), "5");
    EXPECT_EQ(table.at("__VERSION__"), "\"0.5\"");
    EXPECT_EQ(table.at("__BYTE_ORDER__"), "0");
    // An assertion rather than an expectation, since at() below would throw if the macro were
    // absent.
    ASSERT_TRUE(table.count("__DATE__")) << notes.str();
    EXPECT_EQ(table.at("__DATE__").size(), 13u); // "\"Jan 02 2026\""
    // Eight characters of time plus the two quotes that belong to the macro's value.
    EXPECT_EQ(table.at("__TIME__").size(), 10u);

    std::string message;
    // A redefinition is not a failure: the call returns true, reports through the message and
    // keeps the old value. With a new name the message is left alone.
    EXPECT_TRUE(zorv::addMacro(table, "__VERSION__", "\"9\"", &message));
    EXPECT_EQ(message, "__VERSION__ redefined");
    EXPECT_EQ(table.at("__VERSION__"), "\"0.5\"");
    message = "untouched";
    EXPECT_TRUE(zorv::addMacro(table, "NEW", "3", &message));
    EXPECT_EQ(message, "untouched");

    const PreprocessRun run = preprocess("#if (__ZORV_VERSION >= 5)\nnew\n#endif", table);
    EXPECT_EQ(run.output, "new\n");
}

// The %s in the path must appear unchanged in the message, which shows that a file name is not
// used as a format string.
TEST(PreprocessorTest, MissingFileIsReported)
{
    std::ostringstream messages;
    set_compiler_message_stream(&messages);
    zorv::Driver driver(nullptr);
    // An expectation does not leave the test, so the local message stream is detached below even
    // when this fails.
    EXPECT_FALSE(driver.parseFile("/nonexistent/dir/100%s.zos"));
    set_compiler_message_stream(nullptr);
    EXPECT_EQ(messages.str(), "zcc: error: /nonexistent/dir/100%s.zos: No such file or directory\n");
}

} // namespace
