/*
 * Keeps the image in one process-wide byte vector, with a generation number that each changing
 * call raises. Reads hand out pointers into the vector, so a write that grows it, a load, an
 * assignment or a clear may leave earlier pointers dangling.
 */
#include "ImageStore.h"

#include <cstring>
#include <iterator>
#include <vector>

namespace {

std::vector<uint8_t> g_image;
uint32_t g_generation = 0;

std::vector<uint8_t> &bytes()
{
    return g_image;
}

// offset + n <= size, computed without wrap-around.
bool fits(uint32_t offset, uint32_t n)
{
    return uint64_t(offset) + n <= bytes().size();
}

} // namespace

uint32_t image_generation()
{
    return g_generation;
}

const uint8_t *image_bytes(uint32_t offset, uint32_t n)
{
    if (!fits(offset, n))
        return nullptr;
    // data() may be null for an empty image; offset and n are 0 then
    static const uint8_t empty = 0;
    return bytes().empty() ? &empty : bytes().data() + offset;
}

uint32_t image_size()
{
    return uint32_t(bytes().size());
}

const uint8_t *image_data()
{
    return bytes().empty() ? nullptr : bytes().data();
}

bool image_write(uint32_t offset, const uint8_t *data, uint32_t n)
{
    const uint64_t end = uint64_t(offset) + n;
    if (end > UINT32_MAX)
        return false;
    // Raised after the range check, so a refused write keeps the generation.
    ++g_generation;
    // Writing 2 bytes at offset 10 of a 4-byte image makes it 12 bytes long, with 4 to 9 zero.
    if (end > bytes().size())
        bytes().resize(end, 0);
    // memcpy must not get a null pointer, even for zero bytes.
    if (n)
        std::memcpy(bytes().data() + offset, data, n);
    return true;
}

void image_clear()
{
    ++g_generation;
    bytes().clear();
}

uint32_t image_load(std::istream &stream)
{
    ++g_generation;
    bytes().assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return image_size();
}

uint32_t image_assign(const uint8_t *data, uint32_t n)
{
    ++g_generation;
    // The source must lie outside the image, as assign may overwrite or free the old bytes while
    // copying.
    bytes().assign(data, data + n);
    return image_size();
}
