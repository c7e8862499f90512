/*
 * Bounds each read through take, which hands back the old offset and advances even when the bytes
 * do not fit. The position then lies past the end, so later reads fail too, and a caller may read
 * several fields before testing overran once.
 */
#include "ImageCursor.h"

ImageCursor::ImageCursor(const uint8_t *image, uint64_t end, uint64_t position)
    : m_image(image), m_end(end), m_position(position)
{
}

bool ImageCursor::take(uint64_t n, uint64_t &at)
{
    at = m_position;
    // Compares with the space left, so a huge n cannot wrap a sum: with end 10 and position 8, n =
    // 2 fits and 3 does not.
    const bool fits = m_position <= m_end && n <= m_end - m_position;
    m_position += n;
    if (!fits && !m_overran) {
        m_overran = true;
        m_overrunAt = at;
    }
    return fits;
}

uint8_t ImageCursor::u8()
{
    uint64_t at;
    return take(1, at) ? m_image[at] : 0;
}

uint16_t ImageCursor::u16()
{
    uint64_t at;
    if (!take(2, at))
        return 0;
    return uint16_t(m_image[at] | m_image[at + 1] << 8);
}

uint32_t ImageCursor::u32()
{
    uint64_t at;
    if (!take(4, at))
        return 0;
    const uint8_t *p = m_image + at;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string ImageCursor::bytes(uint64_t n)
{
    uint64_t at;
    if (!take(n, at))
        return std::string();
    return std::string(reinterpret_cast<const char *>(m_image + at), size_t(n));
}
