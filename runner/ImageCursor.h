#pragma once

#include <cstdint>
#include <string>

// Sequential little-endian reads over one region of an image. A read that
// would pass the region's end reads nothing, yields 0 (or no bytes) and marks
// the cursor as overrun, so a damaged image can never lead the reader outside
// its buffer.
class ImageCursor {
public:
    // Reads image bytes [position, end); end must not exceed the buffer size.
    ImageCursor(const uint8_t *image, uint64_t end, uint64_t position);

    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    // n raw bytes; empty (and overrun) when they do not fit.
    std::string bytes(uint64_t n);

    uint64_t position() const { return m_position; }
    uint64_t end() const { return m_end; }
    bool overran() const { return m_overran; }
    // Offset of the first read that did not fit.
    uint64_t overrunAt() const { return m_overrunAt; }

private:
    // True when n bytes fit at the current position; moves past them either way.
    bool take(uint64_t n, uint64_t &at);

    const uint8_t *m_image;
    uint64_t m_end;
    uint64_t m_position;
    bool m_overran = false;
    uint64_t m_overrunAt = 0;
};

// The first place where reading an image went wrong, for the note that a
// document about a damaged image ends with.
struct ReadDamage {
    bool found = false;
    uint64_t offset = 0;
    std::string reason;

    // Keeps the first note only.
    void note(uint64_t at, const std::string &why)
    {
        if (found)
            return;
        found = true;
        offset = at;
        reason = why;
    }
};
