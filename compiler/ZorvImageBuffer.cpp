#include "ZorvImageBuffer.h"

#include <algorithm>

namespace zorv {

// The storage doubles, but only the bytes about to be written are made
// part of it (a step at a time): the rest of a new block stays untouched,
// so a large image never holds a second, zeroed half in memory.
void ImageBuffer::grow(size_t needed)
{
    constexpr size_t Step = 64 * 1024;
    if (needed > m_bytes.capacity())
        m_bytes.reserve(std::max(needed, std::max<size_t>(2 * m_bytes.capacity(), 4096)));
    m_bytes.resize(std::min(m_bytes.capacity(), std::max(needed, (needed + Step - 1) / Step * Step)));
}

std::streamsize ImageBuffer::xsputn(const char *data, std::streamsize count)
{
    if (count <= 0)
        return 0;
    write(data, size_t(count));
    return count;
}

ImageBuffer::int_type ImageBuffer::overflow(int_type character)
{
    if (traits_type::eq_int_type(character, traits_type::eof()))
        return traits_type::not_eof(character);
    const char byte = traits_type::to_char_type(character);
    xsputn(&byte, 1);
    return character;
}

ImageBuffer::pos_type ImageBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                          std::ios_base::openmode which)
{
    if (!(which & std::ios_base::out))
        return pos_type(off_type(-1));
    off_type base = 0;
    if (direction == std::ios_base::cur)
        base = off_type(m_put);
    else if (direction == std::ios_base::end)
        base = off_type(m_size);
    const off_type target = base + offset;
    if (target < 0 || !seek(size_t(target)))
        return pos_type(off_type(-1));
    return pos_type(target);
}

ImageBuffer::pos_type ImageBuffer::seekpos(pos_type position, std::ios_base::openmode which)
{
    return seekoff(off_type(position), std::ios_base::beg, which);
}

} // namespace zorv
