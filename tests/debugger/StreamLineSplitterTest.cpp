/*
 * Feeds byte chunks to a line splitter and compares the lines it returns, and the text left
 * waiting, with what is expected. A table covers line ends, blanks and NUL bytes; a separate test
 * cuts a UTF-8 character in two.
 */
#include "StreamLineSplitter.h"

#include <QTextCodec>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SplitCase {
    const char *name;
    std::vector<QByteArray> chunks;
    QStringList lines;  // all lines, in order, over every chunk
    QString rest;       // what waits for a newline at the end
};

// Makes GoogleTest print a case by its name.
std::ostream &operator<<(std::ostream &os, const SplitCase &c) { return os << c.name; }

class StreamLineSplitterTest : public ::testing::TestWithParam<SplitCase> {};

} // namespace

TEST_P(StreamLineSplitterTest, CutsLinesAcrossChunks)
{
    const SplitCase &c = GetParam();
    StreamLineSplitter splitter;
    QStringList lines;
    for (const QByteArray &chunk : c.chunks)
        lines += splitter.feed(chunk);
    EXPECT_EQ(lines, c.lines);
    // takeRest() also empties the splitter, so it has to come before the check that nothing is
    // pending.
    EXPECT_EQ(splitter.takeRest(), c.rest);
    EXPECT_FALSE(splitter.hasPending());
}

// In the NUL case the explicit length 11 keeps the bytes after the NUL in the chunk. They are
// dropped up to the chunk's end, so "hid" waits and the next "den" completes it.
INSTANTIATE_TEST_SUITE_P(
    Chunks, StreamLineSplitterTest,
    ::testing::Values(
        SplitCase{"EmptyLinesSkippedAndLateEnd", {"a\n\nb", "c\n"}, {"a", "bc"}, ""},
        SplitCase{"NoLineUntilNewline", {"par", "tial"}, {}, "partial"},
        SplitCase{"TrimmedAndBlankKeptEmpty", {"  x \t\n   \n"}, {"x", ""}, ""},
        SplitCase{"CarriageReturnTrimmed", {"dos\r\nline\r\n"}, {"dos", "line"}, ""},
        SplitCase{"ChunkEndsAtNul", {QByteArray("ok\nhid\0den\n", 11), "den\n"}, {"ok", "hidden"}, ""},
        SplitCase{"ManyLinesOneChunk", {"1\n2\n3\n4"}, {"1", "2", "3"}, "4"}),
    [](const ::testing::TestParamInfo<SplitCase> &info) { return std::string(info.param.name); });

TEST(StreamLineSplitterCodecTest, CharacterSplitOverTwoChunksStaysWhole)
{
    // The locale codec is shared by the whole process, so it is put back afterwards.
    QTextCodec *saved = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    StreamLineSplitter splitter;
    QStringList lines = splitter.feed("gr\xc3");
    // The literal is split before "e", which would otherwise be read as another hex digit.
    lines += splitter.feed("\xbc\xc3\x9f" "e\n");
    QTextCodec::setCodecForLocale(saved);
    EXPECT_EQ(lines, QStringList{QString::fromUtf8("gr\xc3\xbc\xc3\x9f" "e")});
}
