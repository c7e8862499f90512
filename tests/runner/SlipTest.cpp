/*
 * Tests the SLIP decoder and encoder against hand-written byte streams and against each other.
 * decodeAll feeds a stream to a fresh decoder in pieces of a chosen size, and the collect callback
 * copies the frames into g_frames for comparison. The tests fix which bytes form a frame, how long
 * it may be, and how payload and checksum are escaped.
 */
#include "Slip.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<Bytes> g_frames;

void collect(const uint8_t *frame, size_t length)
{
    g_frames.emplace_back(frame, frame + length);
}

// The decoder lives across the pieces, so a frame or an escape pair may be split between two
// calls. g_frames is shared by the tests and therefore cleared first.
std::vector<Bytes> decodeAll(const Bytes &stream, size_t pieceSize)
{
    g_frames.clear();
    slip_decoder_t decoder;
    for (size_t at = 0; at < stream.size(); at += pieceSize)
        slip_decode(decoder, stream.data() + at, std::min(pieceSize, stream.size() - at), collect);
    return g_frames;
}

} // namespace

TEST(Slip, StreamsDecodeToFrames)
{
    const uint8_t E = SLIP_END, X = SLIP_ESC;
    struct Case {
        const char *what;
        Bytes stream;
        std::vector<Bytes> frames;
    };
    // In the case that drops a frame, ESC followed by 0x41 is no valid pair: 0x01 is discarded,
    // 0x02 is skipped, and the two ENDs open the next frame, which leaves {0x03}.
    const std::vector<Case> cases = {
        {"run of END opens one frame", {E, E, 0x41, 0x42, E}, {{0x41, 0x42}}},
        {"each frame needs its own opening END", {E, 0x41, E, E, 0x42, E}, {{0x41}, {0x42}}},
        {"bytes between frames are skipped", {E, 0x41, E, 0x42, E}, {{0x41}}},
        {"leading bytes before a frame", {0x0C, 0x0C, E, 0x01, 0x02, E}, {{0x01, 0x02}}},
        {"escapes", {E, X, SLIP_ESC_END, X, SLIP_ESC_ESC, E}, {{0xC0, 0xDB}}},
        {"ESC and another byte drops the frame", {E, 0x01, X, 0x41, 0x02, E, E, 0x03, E}, {{0x03}}},
        {"empty frame is no frame", {E, E}, {}},
        {"unterminated frame", {E, 0x01, 0x02}, {}},
        {"garbage only", {0x00, 0xFF, X, 0xDC, 0x12}, {}},
    };
    for (const Case &c : cases) {
        for (size_t piece : {size_t(1), size_t(2), size_t(1000)})
            EXPECT_EQ(decodeAll(c.stream, piece), c.frames) << c.what << ", pieces of " << piece;
    }
}

TEST(Slip, FrameLengthLimit)
{
    // The longest accepted frame is 1023 bytes; 1022 and 1024 lie on either side of that limit.
    for (size_t stored : {size_t(1022), size_t(1023), size_t(1024), size_t(5000)}) {
        Bytes stream{SLIP_END};
        stream.insert(stream.end(), stored, 0x55);
        stream.push_back(SLIP_END);
        // The decoder must still work for the next frame.
        stream.insert(stream.end(), {SLIP_END, 0x07, SLIP_END});
        const auto frames = decodeAll(stream, 300);
        if (stored <= 1023) {
            ASSERT_EQ(frames.size(), 2u) << stored;
            EXPECT_EQ(frames[0].size(), stored);
        } else {
            // The dropped frame's tail and its closing END open a new frame.
            ASSERT_FALSE(frames.empty()) << stored;
            EXPECT_EQ(frames.back(), Bytes{0x07}) << stored;
            for (const Bytes &f : frames)
                EXPECT_LT(f.size(), 1024u);
        }
    }
}

TEST(Slip, EncodeEscapesPayloadAndSum)
{
    const Bytes payload{0xC0, 0xDB};
    Bytes out(slip_encoded_max(payload.size()));
    out.resize(slip_encode_to(payload.data(), payload.size(), true, out.data()));
    // The sum is 0xC0 + 0xDB = 0x19B, cut to 0x9B. 0xC0 becomes DB DC and 0xDB becomes DB DD,
    // while 0x9B needs no escape.
    EXPECT_EQ(out, (Bytes{0xC0, 0xDB, 0xDC, 0xDB, 0xDD, 0x9B, 0xC0}));

    out.assign(slip_encoded_max(1), 0);
    const uint8_t one = 0x01;
    out.resize(slip_encode_to(&one, 1, false, out.data()));
    EXPECT_EQ(out, (Bytes{0xC0, 0x01, 0xC0}));
}

TEST(Slip, SumBytesThatNeedEscapingRoundTrip)
{
    for (uint8_t sum : {uint8_t(0xC0), uint8_t(0xDB), uint8_t(0x00)}) {
        // The second byte makes the sum come out as wanted modulo 256: for 0x00 it is 0xF0, and
        // 0x10 + 0xF0 = 0x100.
        const Bytes payload{0x10, uint8_t(sum - 0x10)};
        ASSERT_EQ(slip_checksum(payload.data(), payload.size()), sum);
        Bytes out(slip_encoded_max(payload.size()));
        out.resize(slip_encode_to(payload.data(), payload.size(), true, out.data()));
        const auto frames = decodeAll(out, 1);
        ASSERT_EQ(frames.size(), 1u);
        // The decoder undoes the escapes but leaves the sum as the frame's last byte.
        EXPECT_EQ(frames[0], (Bytes{0x10, uint8_t(sum - 0x10), sum}));
    }
}

TEST(Slip, WorstCaseEncodingFitsItsBound)
{
    // 0xDB as the only byte is also the sum: every byte escaped.
    const Bytes worst{0xDB};
    Bytes out(slip_encoded_max(58) + 16, 0);
    // END, DB DD for the byte, DB DD for the sum and END make 6 bytes, which meets the bound
    // exactly.
    EXPECT_EQ(slip_encode_to(worst.data(), worst.size(), true, out.data()), slip_encoded_max(1));
    const Bytes payload(58, 0xC0);
    // Here the sum is 58 * 0xC0 = 0x2B80, cut to 0x80 and not escaped, so the result may stay
    // below the bound.
    EXPECT_LE(slip_encode_to(payload.data(), payload.size(), true, out.data()),
              slip_encoded_max(payload.size()));
    EXPECT_EQ(slip_checksum(nullptr, 0), 0);
}
