#pragma once

#include "DocumentWriter.h"
#include "ImageCursor.h"
#include "ImageLayout.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

// Turns an image into its disassembly document (text, JSON or XML): the
// version, the vector table, every instruction of the code section, the data
// pool's size and the extensions ("TS" data symbols, "DS" debug locations).
//
// Every read is bounded by the image. A damaged image still gives a complete,
// well-formed document; it ends with a note of the first place where the
// image ran short ("error" in JSON, <error message=...> in XML, a comment in
// text), and write() returns that place so the caller can report the fault.
class Disassembler {
public:
    // The image bytes must stay valid while the disassembler is used.
    Disassembler(const uint8_t *image, size_t size, const ImageLayout &layout);
    Disassembler(const uint8_t *image, size_t size);

    ReadDamage write(std::ostream &out, DocumentKind kind, const std::string &version) const;

private:
    const uint8_t *m_image;
    size_t m_size;
    ImageLayout m_layout;
};
