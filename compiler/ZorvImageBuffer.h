#pragma once

#include <cstring>
#include <streambuf>
#include <string_view>

namespace zorv {

// The in-memory image a build writes: a seekable output buffer like a
// string stream's, but its put position and its moves are plain index
// operations (the emitter asks for the position after every instruction and
// goes back for every fixup). Writing past the end extends the image;
// seeking beyond the furthest byte written fails, as on a string stream.
// The code generator, told of the buffer, calls position, seek and write
// directly; everything else goes through the stream.
class ImageBuffer : public std::streambuf
{
public:
    ImageBuffer() = default;
    ~ImageBuffer() override;
    ImageBuffer(const ImageBuffer &) = delete;
    ImageBuffer &operator=(const ImageBuffer &) = delete;

    std::string_view bytes() const { return std::string_view(m_bytes, m_size); }

    size_t position() const { return m_put; }
    bool seek(size_t to)
    {
        if (to > m_size)
            return false;
        m_put = to;
        return true;
    }
    void write(const char *data, size_t size)
    {
        const size_t end = m_put + size;
        if (end > m_capacity)
            grow(end);
        std::memcpy(m_bytes + m_put, data, size);
        m_put = end;
        if (end > m_size)
            m_size = end;
    }

protected:
    std::streamsize xsputn(const char *data, std::streamsize count) override;
    int_type overflow(int_type character) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    void grow(size_t needed);

    // Storage, of which the first m_size bytes are the image.
    char *m_bytes = nullptr;
    size_t m_capacity = 0;
    size_t m_size = 0;
    size_t m_put = 0;
};

} // namespace zorv
