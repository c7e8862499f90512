#pragma once

#include <cstddef>
#include <cstdint>

// SLIP framing of the emulated device link: END, escaped payload, an
// optional escaped 8-bit additive sum, END.

constexpr uint8_t SLIP_END = 0xC0;
constexpr uint8_t SLIP_ESC = 0xDB;
constexpr uint8_t SLIP_ESC_END = 0xDC;
constexpr uint8_t SLIP_ESC_ESC = 0xDD;

constexpr size_t SLIP_CAPACITY = 1024;

// Worst-case encoded size of a payload of n bytes with its sum byte.
constexpr size_t slip_encoded_max(size_t n) { return 2 * (n + 1) + 2; }

struct slip_decoder_t {
    int state = 0;              // 0 between frames, 1 inside a frame, 2 after ESC
    uint8_t buffer[SLIP_CAPACITY] = {};
    size_t capacity = SLIP_CAPACITY;
    size_t length = 0;
};

// The process-wide decoder of the emulator. Its buffer doubles as the debug
// server's argument text; only one of the two modes runs in a process.
extern slip_decoder_t slip_decoder;

using slip_sink_t = void (*)(void *context, uint8_t byte);
using slip_frame_handler_t = void (*)(const uint8_t *frame, size_t length);

uint8_t slip_checksum(const uint8_t *bytes, size_t count);
void slip_put_escaped(uint8_t byte, slip_sink_t sink, void *context);
void slip_encode(const uint8_t *bytes, size_t count, bool withSum, slip_sink_t sink, void *context);

// Encodes into out (at least slip_encoded_max(count) bytes); returns the length.
size_t slip_encode_to(const uint8_t *bytes, size_t count, bool withSum, uint8_t *out);

// Feeds bytes to the decoder; handler is called once per complete frame
// (frames without a handler are dropped).
void slip_decode(slip_decoder_t &decoder, const uint8_t *bytes, size_t count,
                 slip_frame_handler_t handler);

// Back to "waiting for a frame", nothing collected.
void slip_reset(slip_decoder_t &decoder);
