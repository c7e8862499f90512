#pragma once

#include "ImageCursor.h"
#include "ImageExtensions.h"
#include "InstructionDecoder.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

enum class DocumentKind { Text = 0, Json = 1, Xml = 2 };

// Writes one disassembly document. The disassembler calls the steps in
// order: head, instructions, data, then either finish directly or
// openExtensions, each extension, closeExtensions and finish.
class DocumentWriter {
public:
    explicit DocumentWriter(std::ostream &out) : m_out(out) {}
    virtual ~DocumentWriter() = default;

    virtual void writeHead(const std::string &version, const uint32_t vectors[ImageLayout::VectorCount]) = 0;
    virtual void writeInstruction(const DecodedInstruction &instruction, bool first) = 0;
    virtual void writeData(uint32_t size) = 0;
    virtual void openExtensions(uint32_t start, uint32_t size) = 0;
    virtual void writeExtension(const ImageExtension &extension, bool first) = 0;
    virtual void closeExtensions() = 0;
    // Ends the document; a damaged image gets a note saying what went wrong.
    virtual void finish(const ReadDamage &damage) = 0;

    static std::unique_ptr<DocumentWriter> create(DocumentKind kind, std::ostream &out);

protected:
    // Indentation of the JSON and XML documents: four blanks per depth.
    void indent(unsigned depth) { json_indent(m_out, depth); }

public:
    static void json_indent(std::ostream &out, unsigned depth);
    // The note of a damaged image, e.g. "damaged image: read past the end of
    // the image at 0x0000004a".
    static std::string damage_text(const ReadDamage &damage);

protected:
    std::ostream &m_out;
};
