/*
 * Reads one extension: a four-byte header, then a body whose cursor stops at the declared size or
 * the image's end, whichever comes first. "TS" records point into the data pool, so their items
 * are read through a second cursor there; "DS" bodies hold a file list followed by location
 * entries. List items cut off by an overrun are dropped while earlier ones stay, and all readers
 * share one damage note that keeps the first problem.
 */
#include "ImageExtensions.h"

#include <algorithm>

namespace {

// Clears bit 27, so 0x08000010 becomes 0x00000010; a plain small offset passes through unchanged.
constexpr uint32_t PoolAddressMask = 0xF7FFFFFF; // strips the ROM base from a pool address
constexpr uint32_t RecordBytes = 12;

void noteOverrun(const ImageCursor &cursor, size_t imageSize, const char *region, ReadDamage &damage)
{
    if (!cursor.overran())
        return;
    // A cursor that ends where the image does blames the image, even if the declared body ends
    // exactly there too.
    damage.note(cursor.overrunAt(), cursor.end() == imageSize
                                        ? std::string("read past the end of the image")
                                        : std::string("read past the end of the ") + region);
}

void readPoolItem(const uint8_t *image, size_t imageSize, const ImageLayout &layout, DataSymbol &symbol,
                  ReadDamage &damage)
{
    // An image without a pool has both bounds 0, which makes an empty pool: an item of any offset
    // above 0 is then outside.
    const uint64_t poolEnd = std::min<uint64_t>(std::max(layout.dataEnd, layout.dataStart), imageSize);
    // Added in 64 bits, because a stored offset near the 32-bit limit would otherwise wrap back
    // into the image.
    const uint64_t start = uint64_t(layout.dataStart) + symbol.offset;
    const std::string outside =
        "data symbol at pool offset " + std::to_string(symbol.offset) + " lies outside the data pool";
    // Equality passes, since an empty literal may sit right at the pool's end.
    if (start > poolEnd) {
        damage.note(start, outside);
        return;
    }
    ImageCursor pool(image, poolEnd, start);
    if (symbol.type == DataSymbol::Literal) {
        symbol.literal = pool.bytes(symbol.size);
    } else if (symbol.type == DataSymbol::LiteralArray || symbol.type == DataSymbol::NumberArray) {
        pool.u8(); // the pool's own count byte
        // The element count comes from the symbol's record. Testing for overrun on each round
        // stops a huge count at the first word that does not fit, and the second test keeps that
        // word's substitute 0 out of the list.
        for (uint32_t i = 0; i < symbol.size && !pool.overran(); ++i) {
            const uint32_t element = pool.u32();
            if (!pool.overran())
                symbol.elements.push_back(element);
        }
    }
    if (pool.overran())
        damage.note(pool.overrunAt(), outside);
}

DataSymbols readDataSymbols(const uint8_t *image, size_t imageSize, const ImageLayout &layout, ImageCursor &body,
                            uint16_t size, ReadDamage &damage)
{
    DataSymbols symbols;
    symbols.size = size;
    // Whole records only; a trailing partial record is ignored.
    for (uint32_t count = 0; RecordBytes * (count + 1) <= size; ++count) {
        DataSymbol symbol;
        symbol.offset = body.u32();
        symbol.type = int32_t(body.u32());
        symbol.size = body.u32();
        if (body.overran())
            break;
        // Checked after the record's 12 bytes are consumed, so the next record stays aligned, and
        // before the pool is read, so a duplicate adds no damage note.
        if (symbols.byOffset.count(symbol.offset))
            continue;
        readPoolItem(image, imageSize, layout, symbol, damage);
        symbols.byOffset.emplace(symbol.offset, std::move(symbol));
    }
    noteOverrun(body, imageSize, "data symbols", damage);
    return symbols;
}

DebugSymbols readDebugSymbols(ImageCursor &body, size_t imageSize, uint16_t size, ReadDamage &damage)
{
    DebugSymbols debug;
    debug.size = size;
    // The count is taken as stored; a value too large for the body ends the loop through the
    // overrun test.
    const uint32_t fileCount = body.u32();
    for (uint32_t i = 0; i < fileCount && !body.overran(); ++i) {
        const uint32_t length = body.u32();
        std::string path = body.bytes(length);
        // A path of length 0 is valid, so the overrun flag decides, not emptiness.
        if (!body.overran())
            debug.files.push_back(std::move(path));
    }
    const uint32_t entryCount = body.overran() ? 0 : body.u32();
    for (uint32_t i = 0; i < entryCount && !body.overran(); ++i) {
        DebugLocation entry;
        // The pointers follow the stored order of the seven words, 28 bytes per entry; reordering
        // them would assign values to the wrong fields.
        uint32_t *words[] = {&entry.start,    &entry.end,    &entry.file,      &entry.fromLine,
                             &entry.fromColumn, &entry.toLine, &entry.toColumn};
        for (uint32_t *word : words)
            *word = body.u32();
        if (!body.overran())
            debug.entries.push_back(entry);
    }
    noteOverrun(body, imageSize, "debug symbols", damage);
    return debug;
}

} // namespace

const DataSymbol *DataSymbols::literalFor(uint32_t element) const
{
    const auto found = byOffset.find(element & PoolAddressMask);
    // An array record at that offset does not count as a match, because callers print the result
    // as text.
    if (found == byOffset.end() || found->second.type != DataSymbol::Literal)
        return nullptr;
    return &found->second;
}

ImageExtension read_extension(const uint8_t *image, size_t imageSize, const ImageLayout &layout, uint32_t address,
                              ReadDamage &damage)
{
    ImageExtension extension;
    extension.address = address;
    ImageCursor header(image, imageSize, address);
    extension.type = header.bytes(2);
    extension.size = header.u16();
    if (header.overran()) {
        damage.note(header.overrunAt(), "extension header runs past the end of the image");
        return extension;
    }
    const uint64_t bodyStart = header.position();
    // The declared size covers the body without its header: address 200 and size 50 give a body
    // from 204 up to 254.
    const uint64_t bodyEnd = bodyStart + extension.size;
    // Noted before the body is read, so this reason wins over the overrun that the body readers
    // may report later.
    if (bodyEnd > imageSize)
        damage.note(imageSize, "extension at " + std::to_string(address) + " runs past the end of the image");

    ImageCursor body(image, std::min<uint64_t>(bodyEnd, imageSize), bodyStart);
    if (extension.type == "TS") {
        extension.kind = ImageExtension::DataSymbolsKind;
        extension.dataSymbols = readDataSymbols(image, imageSize, layout, body, extension.size, damage);
    } else if (extension.type == "DS") {
        extension.kind = ImageExtension::DebugSymbolsKind;
        extension.debugSymbols = readDebugSymbols(body, imageSize, extension.size, damage);
    }
    return extension;
}
