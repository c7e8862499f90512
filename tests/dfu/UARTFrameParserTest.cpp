/*
 * Checks how raw line bytes are cut into frames: whole frames are taken out of the buffer, an
 * unfinished one stays in it for the next read, and dropped bytes are counted. One test walks a
 * table of single reads; the other feeds a stream whole and then byte by byte and expects the same
 * result. A frame is 7E, the payload length, the address, the payload and the low byte of the sum
 * of all before it: 7E+00+05 gives 83.
 */
#include "TestSupport.h"
#include "UARTFrameParser.h"

#include <gtest/gtest.h>

// What one read leaves: the frames taken, the bytes kept for the next read
// and the bytes dropped.
TEST(UARTFrameParser, ReadsTable)
{
    struct Case
    {
        const char *name;
        const char *bytes;
        QList<QPair<int, QByteArray>> frames;
        const char *kept;
        int dropped;
    } cases[] = {
        {"empty read", "", {}, "", 0},
        {"partial frame kept", "7E0105", {}, "7E0105", 0},
        {"start byte alone kept", "7E", {}, "7E", 0},
        {"two frames in one read", "7E01FF0684" "7E02070102" "8A", {{255, hexBytes("06")}, {7, hexBytes("0102")}}, "", 0},
        {"frame and the start of the next", "7E000583" "7E0209", {{5, QByteArray()}}, "7E0209", 0},
        {"garbage before a frame", "001122" "7E000583", {{5, QByteArray()}}, "", 3},
        {"garbage without a start byte", "0011223344", {}, "", 5},
        {"bad sum drops the frame whole", "7E000584" "7E01FF0684", {{255, hexBytes("06")}}, "", 4},
        {"bad sum of a frame holding a start byte", "7E027E7E7E00" "7E000583", {{5, QByteArray()}}, "", 6},
        {"longest payload waits for its last byte", nullptr, {}, nullptr, 0},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray buffer;
        QByteArray kept;
        if (c.bytes) {
            buffer = hexBytes(c.bytes);
            kept = hexBytes(c.kept);
        } else {
            // A payload full of start bytes, one byte short of complete: nothing may be taken or
            // dropped, whatever 7E the parser meets inside.
            buffer = UARTCommunicator::frame(3, QByteArray(UARTCommunicator::MaxPayload, '\x7E'));
            ASSERT_EQ(buffer.size(), UARTFrameParser::MaxFrameSize);
            buffer.chop(1);
            kept = buffer;
        }
        int dropped = 0;
        const QVector<UARTMessage> frames = UARTFrameParser::takeFrames(buffer, &dropped);
        ASSERT_EQ(frames.size(), c.frames.size());
        for (int i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].address, c.frames[i].first);
            EXPECT_EQ(frames[i].payload, c.frames[i].second);
        }
        EXPECT_EQ(buffer.toHex(), kept.toHex());
        EXPECT_EQ(dropped, c.dropped);
    }
}

// The frames of a stream do not depend on how the line cuts it into reads.
TEST(UARTFrameParser, ByteByByteGivesTheSameFrames)
{
    // Dropped are the 2 junk bytes and the 4 of the frame with the bad sum, 6 in all; the last two
    // bytes stay as an unfinished frame.
    const QByteArray line = hexBytes("FF11") + UARTCommunicator::frame(1, hexBytes("7E00")) + hexBytes("7E000584") +
                            UARTCommunicator::frame(2, QByteArray(200, 'a')) + hexBytes("7E05");
    QByteArray whole = line;
    int wholeDropped = 0;
    const QVector<UARTMessage> expected = UARTFrameParser::takeFrames(whole, &wholeDropped);
    ASSERT_EQ(expected.size(), 2);

    QByteArray buffer;
    QVector<UARTMessage> frames;
    int dropped = 0;
    for (char byte : line) {
        buffer.append(byte);
        // The same counter goes into each call and must match the whole-read count at the end, so
        // takeFrames() has to add to it, not set it.
        frames += UARTFrameParser::takeFrames(buffer, &dropped);
    }
    ASSERT_EQ(frames.size(), expected.size());
    for (int i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].address, expected[i].address);
        EXPECT_EQ(frames[i].payload, expected[i].payload);
    }
    EXPECT_EQ(buffer, whole);
    EXPECT_EQ(dropped, wholeDropped);
}
