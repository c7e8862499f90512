/*
 * Derives the section bounds from the image's own length fields: the code length at offset 10,
 * then a pool length behind a "DT" tag at the code's end.
 */
#include "ImageLayout.h"

#include "ImageCursor.h"

ImageLayout ImageLayout::of(const uint8_t *image, size_t size)
{
    ImageLayout layout;
    ImageCursor length(image, size, 10);
    layout.codeEnd = layout.codeStart + length.u16();
    ImageCursor table(image, size, layout.codeStart);
    for (uint32_t &vector : layout.vectors)
        vector = table.u32();
    const uint64_t tag = layout.codeEnd;
    // Tag and length must fit whole before the tag bytes are read directly. A code length of 100
    // puts the tag at 112 and the data at 116.
    if (tag + 4 <= size && image[tag] == 'D' && image[tag + 1] == 'T') {
        ImageCursor pool(image, size, tag + 2);
        layout.dataStart = layout.codeEnd + 4;
        layout.dataEnd = layout.dataStart + pool.u16();
    }
    return layout;
}
