/*
 * Tests the SLIP framing both ways: packets to escaped frames, and byte streams back to packets,
 * with and without a trailing sum byte. Decoded records the packets and states that a SlipBuffer
 * signals, and decodeAll() runs one stream through a fresh decoder, whole or in pieces. The
 * remaining tests keep one decoder alive over several calls to show that it recovers after bad
 * escapes, oversized frames, resets and random bytes.
 */
#include "TestSupport.h"

#include "SlipBuffer.h"

#include <QList>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

// Collects what a decoder delivers and which states it announces.
struct Decoded {
    // The lambdas hold this, so the object must stay where it is and outlive the last decode()
    // call. Sender and receiver share a thread, so the lists are filled by the time decode()
    // returns.
    explicit Decoded(SlipBuffer &slip)
    {
        QObject::connect(&slip, &SlipBuffer::pktReady, &slip, [this](const QByteArray &p) { frames.append(p); });
        QObject::connect(&slip, &SlipBuffer::stateChanged, &slip,
                         [this](SlipBuffer::SLIP_STATE s) { states.append(s); });
    }
    QList<QByteArray> frames;
    QList<SlipBuffer::SLIP_STATE> states;
};

// A chunk of 0 hands over the stream in one call; otherwise mid() cuts the pieces and shortens the
// last one.
QList<QByteArray> decodeAll(const QByteArray &stream, bool crc8, int chunk = 0)
{
    SlipBuffer slip;
    slip.setCrc8(crc8);
    Decoded out(slip);
    if (chunk <= 0) {
        slip.decode(stream);
    } else {
        for (int i = 0; i < stream.size(); i += chunk)
            slip.decode(stream.mid(i, chunk));
    }
    return out.frames;
}

} // namespace

TEST(SlipBufferTest, EncodesWithAndWithoutSum)
{
    struct Case {
        const char *packet;
        bool crc8;
        const char *frame;
    };
    // The sum is the packet's bytes added modulo 256 and is escaped like data. For C0DB it is C0 +
    // DB = 19B, sent as 9B; for the packet C0 it is C0 itself, so DBDC appears twice.
    const Case cases[] = {
        {"", true, "C000C0"},
        {"", false, "C0C0"},
        {"C0", true, "C0DBDCDBDCC0"},
        {"DB01", true, "C0DBDD01DCC0"},
        {"C0DB", true, "C0DBDCDBDD9BC0"},
        {"0000FFFFFFFF", true, "C00000FFFFFFFFFCC0"},
        {"0012FFFFFFFF010000", true, "C00012FFFFFFFF0100000FC0"},
        {"0102", false, "C00102C0"},
    };
    for (const Case &c : cases) {
        SlipBuffer slip;
        slip.setCrc8(c.crc8);
        EXPECT_EQ(slip.encode(hexBytes(c.packet)).toHex().toUpper(), QByteArray(c.frame)) << c.packet;
    }
}

TEST(SlipBufferTest, DecodesByteStreamsToFrames)
{
    struct Case {
        const char *name;
        const char *stream;
        bool crc8;
        QList<QByteArray> frames;
    };
    // END toggles between outside and inside a frame, but an END directly after an opening one
    // keeps the frame open, as senders put one at both ends. In C041C042C0 the second END closes
    // 41, so 42 lies outside, and the last END opens a frame that never finishes.
    const QList<Case> cases = {
        {"sum accepted", "C0010203C0", true, {hexBytes("0102")}},
        {"wrong sum dropped", "C0010204C0", true, {}},
        {"empty frame ignored", "C0C0", false, {}},
        {"single byte", "C005C0", false, {hexBytes("05")}},
        {"one byte with sum on dropped", "C005C0", true, {}},
        {"END run opens one frame", "C0C0C0C00101C0", true, {hexBytes("01")}},
        {"bad escape drops frame", "C001DB0002C0", false, {}},
        {"escape then END drops frame", "C001DBC0C00202C0", true, {hexBytes("02")}},
        {"escaped specials", "C0DBDCDBDD41C0", false, {hexBytes("C0DB41")}},
        {"escaped sum byte", "C0C0DBDCDBDD9BC0", true, {hexBytes("C0DB")}},
        {"back to back", "C00101C0C00202C0", true, {hexBytes("01"), hexBytes("02")}},
        {"garbage outside frames ignored", "0C0C41C00101C0FFFE00C00202C0", true, {hexBytes("01"), hexBytes("02")}},
        {"byte after closing END is outside", "C041C042C0", false, {hexBytes("41")}},
        {"stray ESC outside frames", "DBDCC00303C0", true, {hexBytes("03")}},
        {"unterminated frame delivers nothing", "C0010203", true, {}},
    };
    for (const Case &c : cases) {
        const QByteArray stream = hexBytes(c.stream);
        EXPECT_EQ(decodeAll(stream, c.crc8), c.frames) << c.name;
        // Chunking never changes what arrives.
        EXPECT_EQ(decodeAll(stream, c.crc8, 1), c.frames) << c.name << " (bytewise)";
        EXPECT_EQ(decodeAll(stream, c.crc8, 3), c.frames) << c.name << " (3-byte chunks)";
    }
}

// Decoding happens in decodeAll()'s own buffers; slip here only encodes. The second stream is cut
// every 7 bytes without regard to frames, so one piece can hold the end of the first and the start
// of the second.
TEST(SlipBufferTest, RoundTripsEveryByteValue)
{
    SlipBuffer slip;
    slip.setCrc8(true);
    QByteArray packet;
    for (int i = 0; i < 255; ++i)
        packet.append(char(i));
    EXPECT_EQ(decodeAll(slip.encode(packet), true), QList<QByteArray>{packet});
    EXPECT_EQ(decodeAll(slip.encode(packet) + slip.encode("xyz"), true, 7),
              (QList<QByteArray>{packet, QByteArray("xyz")}));
}

// The limit counts the packet without its sum byte: a packet of exactly MaxPacketSize passes with
// the sum on, one byte more is dropped.
TEST(SlipBufferTest, OversizedFrameIsDroppedAndDecoderRecovers)
{
    SlipBuffer slip;
    slip.setCrc8(true);
    const QByteArray longest(SlipBuffer::MaxPacketSize, '\x11');
    const QByteArray tooLong(SlipBuffer::MaxPacketSize + 1, '\x22');

    QByteArray stream = slip.encode(tooLong) + slip.encode(longest) + slip.encode("ok");
    EXPECT_EQ(decodeAll(stream, true), (QList<QByteArray>{longest, QByteArray("ok")}));

    // Each frame too long is told once, however long it is.
    QSignalSpy tooLongFrames(&slip, &SlipBuffer::frameTooLong);
    // Only the first two frames exceed the limit, hence a count of 2; the third is delivered
    // without a signal.
    slip.decode(slip.encode(tooLong) + slip.encode(QByteArray(5000, '\x33')) + slip.encode(longest));
    EXPECT_EQ(tooLongFrames.count(), 2);

    // A stream that never sends END keeps no more than one frame's bytes and
    // still decodes the frame that finally follows.
    Decoded out(slip);
    QByteArray endless(100000, '\x55');
    slip.decode(hexBytes("C0") + endless);
    EXPECT_TRUE(out.frames.isEmpty());
    EXPECT_EQ(tooLongFrames.count(), 3);
    // The opening END here has to start a new frame. If it were taken as the close of the endless
    // one, "after" would lie outside and be lost.
    slip.decode(slip.encode("after"));
    EXPECT_EQ(out.frames, QList<QByteArray>{QByteArray("after")});
    EXPECT_EQ(tooLongFrames.count(), 3);
}

// The state is announced only when it changes: C0 enters the frame, 01 says nothing, DB enters the
// escape, DC returns to the frame and C0 leaves it. The sum is off by default, so 01C0 arrives
// whole.
TEST(SlipBufferTest, StatesFollowTheDecoder)
{
    SlipBuffer slip;
    Decoded out(slip);
    EXPECT_EQ(slip.state(), SlipBuffer::SLIP_INIT);
    slip.decode(hexBytes("C0"));
    EXPECT_EQ(slip.state(), SlipBuffer::SLIP_INPKT);
    slip.decode(hexBytes("01DB"));
    EXPECT_EQ(slip.state(), SlipBuffer::SLIP_INESC);
    slip.decode(hexBytes("DC"));
    EXPECT_EQ(slip.state(), SlipBuffer::SLIP_INPKT);
    slip.decode(hexBytes("C0"));
    EXPECT_EQ(slip.state(), SlipBuffer::SLIP_INIT);
    EXPECT_EQ(out.frames, QList<QByteArray>{hexBytes("01C0")});
    EXPECT_EQ(out.states, (QList<SlipBuffer::SLIP_STATE>{SlipBuffer::SLIP_INPKT, SlipBuffer::SLIP_INESC,
                                                         SlipBuffer::SLIP_INPKT, SlipBuffer::SLIP_INIT}));

    // A bad escape abandons the frame; the closing END of it opens a new one.
    slip.decode(hexBytes("C001DB00"));
    EXPECT_EQ(slip.state(), SlipBuffer::SLIP_INIT);
    slip.decode(hexBytes("02C0"));
    EXPECT_EQ(slip.state(), SlipBuffer::SLIP_INPKT);
}

TEST(SlipBufferTest, ResetReturnsToInitAndForgetsThePartialFrame)
{
    SlipBuffer slip;
    Decoded out(slip);
    slip.reset();
    EXPECT_TRUE(out.states.isEmpty()) << "reset in SLIP_INIT announces nothing";

    slip.decode(hexBytes("C00102DB"));
    out.states.clear();
    slip.reset();
    EXPECT_EQ(out.states, QList<SlipBuffer::SLIP_STATE>{SlipBuffer::SLIP_INIT});
    // Had the escape survived the reset, DC would complete it and the first END would close a
    // frame starting with 0102. Instead DC and 03 are ignored as outside bytes, and only 04 is
    // framed.
    slip.decode(hexBytes("DC03C0C004C0"));
    EXPECT_EQ(out.frames, QList<QByteArray>{hexBytes("04")});
}

// Off is the starting value, so the first call is silent, as is the repeated true. Setting the
// property takes the same notifying path.
TEST(SlipBufferTest, Crc8PropertyNotifiesOnlyOnChange)
{
    SlipBuffer slip;
    QList<bool> changes;
    QObject::connect(&slip, &SlipBuffer::crc8Changed, [&](bool on) { changes.append(on); });
    slip.setCrc8(false);
    slip.setCrc8(true);
    slip.setCrc8(true);
    EXPECT_TRUE(slip.setProperty("crc8", QVariant(false)));
    EXPECT_EQ(changes, (QList<bool>{true, false}));
    EXPECT_EQ(slipSum(hexBytes("FF02")), 0x01);
    EXPECT_EQ(slipSum(QByteArray()), 0x00);
}

TEST(SlipBufferTest, RandomGarbageNeverSticksTheDecoder)
{
    // The fixed seed makes each run use the same bytes, so a failing round can be repeated.
    QRandomGenerator random(12345);
    for (int round = 0; round < 200; ++round) {
        QByteArray garbage(int(random.bounded(600)), '\0');
        for (char &c : garbage) {
            // Mostly the special bytes, so escapes and ENDs meet each other.
            const quint32 pick = random.bounded(6);
            c = char(pick < 4 ? (QByteArray::fromHex("C0DBDCDD").at(int(pick))) : random.bounded(256));
        }
        SlipBuffer slip;
        slip.setCrc8(true);
        Decoded out(slip);
        slip.decode(garbage);
        out.frames.clear();
        // Whatever came before, one closing END and a full frame get through.
        slip.decode(hexBytes("C0") + slip.encode("good"));
        ASSERT_FALSE(out.frames.isEmpty()) << round;
        EXPECT_EQ(out.frames.last(), QByteArray("good")) << round;
    }
}
