#pragma once

#include <cstddef>
#include <cstdint>

// Where the sections of an image lie: the code section (vector table
// included), the data pool and the vector table, as the loader finds them.
struct ImageLayout {
    enum : unsigned { Main = 0, Exti, Msg, Ack, Segv, Bss, VectorCount };

    uint32_t codeStart = 12;
    uint32_t codeEnd = 12;
    uint32_t dataStart = 0; // both 0 when the image has no data pool
    uint32_t dataEnd = 0;
    uint32_t vectors[VectorCount] = {};

    // The layout of the given image bytes; fields that do not fit into the
    // image read as 0. No validation beyond that (the loader's job).
    static ImageLayout of(const uint8_t *image, size_t size);

    // The first byte after the vector table: the first instruction.
    uint32_t firstInstruction() const { return codeStart + 4 * VectorCount; }
    uint32_t dataSize() const { return dataEnd - dataStart; }
    // Where the extensions ("TS", "DS") begin.
    uint32_t extensionsStart() const { return dataEnd != dataStart ? dataEnd : codeEnd; }
};
