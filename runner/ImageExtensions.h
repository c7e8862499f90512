#pragma once

#include "ImageCursor.h"
#include "ImageLayout.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The extensions that follow an image's data pool: the data symbols ("TS")
// and the debug locations ("DS"), read into plain records for the writers.

struct DataSymbol {
    enum : int32_t { Unknown = -1, Literal = 1, LiteralArray = 2, NumberArray = 3 };

    uint32_t offset = 0;            // inside the data pool
    int32_t type = Unknown;
    uint32_t size = 0;              // literal length or element count
    std::string literal;            // Literal: its bytes
    std::vector<uint32_t> elements; // arrays: the elements that could be read
};

struct DataSymbols {
    uint16_t size = 0; // bytes of the extension body
    std::map<uint32_t, DataSymbol> byOffset; // the first record of an offset wins

    // The literal that a pool address in an array of literals names;
    // nullptr when no literal record has that offset.
    const DataSymbol *literalFor(uint32_t element) const;
};

struct DebugLocation {
    uint32_t start, end, file, fromLine, fromColumn, toLine, toColumn;
};

struct DebugSymbols {
    uint16_t size = 0;
    std::vector<std::string> files;
    std::vector<DebugLocation> entries;
};

struct ImageExtension {
    enum Kind { Other, DataSymbolsKind, DebugSymbolsKind };

    std::string type; // the two letters as stored
    uint32_t address = 0;
    uint16_t size = 0;
    Kind kind = Other;
    DataSymbols dataSymbols;
    DebugSymbols debugSymbols;
};

// Reads the extension whose header starts at `address`. The body is read
// inside its declared size and the image; literals and arrays inside the
// data pool. Anything that does not fit is noted in `damage`.
ImageExtension read_extension(const uint8_t *image, size_t imageSize, const ImageLayout &layout,
                              uint32_t address, ReadDamage &damage);
