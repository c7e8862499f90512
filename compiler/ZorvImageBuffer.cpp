#include "ZorvImageBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace zorv {

ImageBuffer::~ImageBuffer()
{
    std::free(m_bytes);
}

// The storage doubles through realloc, which moves a large block by
// remapping its pages rather than copying them into new ones; a new block
// is never zeroed, so its pages are touched only as the image reaches them.
void ImageBuffer::grow(size_t needed)
{
    const size_t capacity = std::max(needed, std::max<size_t>(2 * m_capacity, 4096));
    char *bytes = static_cast<char *>(std::realloc(m_bytes, capacity));
    if (!bytes)
        throw std::bad_alloc();
    m_bytes = bytes;
    m_capacity = capacity;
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
