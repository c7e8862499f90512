/*
 * Turns packets into delimited frames and back. Encoding pushes each byte through a sink callback,
 * so the same code can fill memory or feed another output. Decoding keeps its state in
 * slip_decoder_t between calls, so a frame may arrive split at any byte. The sum travels as the
 * last frame byte, and the decoder passes it on unchecked.
 */
#include "Slip.h"

slip_decoder_t slip_decoder;

uint8_t slip_checksum(const uint8_t *bytes, size_t count)
{
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum = uint8_t(sum + bytes[i]);
    return sum;
}

void slip_put_escaped(uint8_t byte, slip_sink_t sink, void *context)
{
    if (byte == SLIP_END) {
        sink(context, SLIP_ESC);
        sink(context, SLIP_ESC_END);
    } else if (byte == SLIP_ESC) {
        sink(context, SLIP_ESC);
        sink(context, SLIP_ESC_ESC);
    } else {
        sink(context, byte);
    }
}

void slip_encode(const uint8_t *bytes, size_t count, bool withSum, slip_sink_t sink, void *context)
{
    sink(context, SLIP_END);
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        slip_put_escaped(bytes[i], sink, context);
        sum = uint8_t(sum + bytes[i]);
    }
    // The sum covers the unescaped bytes and may need escaping itself: payload C0 becomes C0 DB DC
    // DB DC C0, six bytes, exactly slip_encoded_max(1).
    if (withSum)
        slip_put_escaped(sum, sink, context);
    sink(context, SLIP_END);
}

namespace {
struct BufferSink {
    uint8_t *out;
    size_t length;
};

void appendToBuffer(void *context, uint8_t byte)
{
    auto *sink = static_cast<BufferSink *>(context);
    sink->out[sink->length++] = byte;
}
} // namespace

size_t slip_encode_to(const uint8_t *bytes, size_t count, bool withSum, uint8_t *out)
{
    BufferSink sink{out, 0};
    slip_encode(bytes, count, withSum, appendToBuffer, &sink);
    return sink.length;
}

void slip_reset(slip_decoder_t &decoder)
{
    decoder.state = 0;
    decoder.length = 0;
}

namespace {
// Stores one frame byte; a frame that reaches the capacity is dropped.
void storeByte(slip_decoder_t &decoder, uint8_t byte)
{
    decoder.buffer[decoder.length++] = byte;
    // Checked after the write, so length stays below capacity between calls; with 1024 the longest
    // frame kept is 1023 bytes.
    if (decoder.length >= decoder.capacity)
        slip_reset(decoder);
}
} // namespace

void slip_decode(slip_decoder_t &decoder, const uint8_t *bytes, size_t count,
                 slip_frame_handler_t handler)
{
    if (decoder.capacity > SLIP_CAPACITY || decoder.capacity == 0)
        decoder.capacity = SLIP_CAPACITY;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        switch (decoder.state) {
        case 0:
            if (b == SLIP_END) {
                decoder.length = 0;
                decoder.state = 1;
            }
            break;
        case 1:
            if (b == SLIP_END) {
                if (decoder.length == 0)
                    break;
                const size_t length = decoder.length;
                // Reset clears only state and length, so the handler still finds the frame in the
                // buffer; later frames overwrite it.
                slip_reset(decoder);
                if (handler)
                    handler(decoder.buffer, length);
            } else if (b == SLIP_ESC) {
                decoder.state = 2;
            } else {
                storeByte(decoder, b);
            }
            break;
        default:
            if (b == SLIP_ESC_END || b == SLIP_ESC_ESC) {
                // Set before storing, because storeByte may reset the state to 0 when the frame is
                // too long.
                decoder.state = 1;
                storeByte(decoder, b == SLIP_ESC_END ? SLIP_END : SLIP_ESC);
            } else {
                slip_reset(decoder);
            }
            break;
        }
    }
}
