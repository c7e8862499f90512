/*
 * Checks the text that compiler_message writes, and the trimming, number and list helpers. The
 * message stream and the colour switch are global, so the fixture points the stream at a string
 * before each test and restores both afterwards. The helper test needs neither and runs without
 * the fixture.
 */
#include "ZorvDiagnostics.h"
#include "ZorvTextUtils.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

class DiagnosticsTest : public ::testing::Test
{
protected:
    void SetUp() override { set_compiler_message_stream(&out); }
    void TearDown() override
    {
        // `out` dies with the fixture, so the global stream must not keep pointing at it.
        set_compiler_message_stream(nullptr);
        compiler_message_colour = 0;
    }
    std::ostringstream out;
};

TEST_F(DiagnosticsTest, PlainErrorAndWarning)
{
    compiler_message("zcc", "error", zorv::kColourError, "%s:%d: #else without #if\n", "main.zos", 3);
    compiler_message("zcc", "warning", zorv::kColourWarning, "%s: two\nlines\n", "a");
    EXPECT_EQ(out.str(), "zcc: error: main.zos:3: #else without #if\nzcc: warning: a: two\nlines\n");
}

TEST_F(DiagnosticsTest, ColourSequencesOnlyWhenEnabled)
{
    compiler_message_colour = 1;
    compiler_message("zcc", "error", zorv::kColourError, "%s\n", "x");
    // Bold covers the program name and red the severity; each is reset before the next piece, so
    // the message stays plain.
    EXPECT_EQ(out.str(), "\033[1mzcc: \033[0m\033[31merror: \033[0mx\n");
}

TEST_F(DiagnosticsTest, UserTextIsNeverAFormat)
{
    // The percent signs arrive as an argument, not in the format, so they are printed as they are.
    compiler_message("zcc", "error", zorv::kColourError, "%s: No such file or directory\n", "100%d%s.zos");
    EXPECT_EQ(out.str(), "zcc: error: 100%d%s.zos: No such file or directory\n");
}

TEST_F(DiagnosticsTest, NullPiecesMarkTheStreamBad)
{
    compiler_message(nullptr, "error", zorv::kColourError, "%s\n", "x");
    EXPECT_TRUE(out.bad());
}

TEST_F(DiagnosticsTest, NullStreamMeansStandardError)
{
    set_compiler_message_stream(nullptr);
    testing::internal::CaptureStderr();
    compiler_message("zcc", "error", zorv::kColourError, "%s\n", "to stderr");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "zcc: error: to stderr\n");
    EXPECT_EQ(out.str(), "");
}

TEST(TextUtilsTest, TrimToIntAndLists)
{
    EXPECT_EQ(zorv::trim(" \t a b \n"), "a b");
    // A carriage return isn't stripped, and it also shields the space behind it.
    EXPECT_EQ(zorv::trim("\r x"), "\r x");
    EXPECT_EQ(zorv::trim(" \n "), "");

    struct Case { const char *text; int base; int value; bool ok; };
    // Base 0 picks the base from the prefix: 0x1F is 31 and 017 is octal, 15. Text behind the
    // digits is ignored, but a value too big for an int fails and gives 0.
    const Case cases[] = {
        {"0x1F", 0, 31, true}, {"zz", 10, 0, false}, {"4294967296", 10, 0, false},
        {" -12abc", 0, -12, true}, {"017", 0, 15, true}, {"2147483647", 10, 2147483647, true},
        {"", 0, 0, false},
    };
    for (const Case &c : cases) {
        // Starts out wrong on purpose, so toInt has to set the flag on success and on failure.
        bool ok = !c.ok;
        EXPECT_EQ(zorv::toInt(c.text, &ok, c.base), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }

    std::ostringstream list;
    list << std::vector<std::string>{"a", "b"} << std::vector<std::string>{};
    EXPECT_EQ(list.str(), "[a, b][]");
}

} // namespace
