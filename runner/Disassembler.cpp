/*
 * Streams an image to a DocumentWriter in one forward pass: head, instructions, data pool size,
 * then extensions. One ReadDamage gathers shortfalls from these stages and goes to both finish()
 * and the caller. Running short in the code section ends only that loop, so the later stages still
 * run.
 */
#include "Disassembler.h"

#include "ImageExtensions.h"
#include "InstructionDecoder.h"

Disassembler::Disassembler(const uint8_t *image, size_t size, const ImageLayout &layout)
    : m_image(image), m_size(size), m_layout(layout)
{
}

Disassembler::Disassembler(const uint8_t *image, size_t size)
    : Disassembler(image, size, ImageLayout::of(image, size))
{
}

ReadDamage Disassembler::write(std::ostream &out, DocumentKind kind, const std::string &version) const
{
    ReadDamage damage;
    const std::unique_ptr<DocumentWriter> writer = DocumentWriter::create(kind, out);
    writer->writeHead(version, m_layout.vectors);

    ImageCursor code(m_image, m_size, m_layout.firstInstruction());
    for (bool first = true; code.position() < m_layout.codeEnd; first = false) {
        // The instruction is written before the overrun check, so one cut off by the image end
        // still appears in the document.
        writer->writeInstruction(decode_instruction(code), first);
        if (code.overran()) {
            damage.note(code.overrunAt(), "read past the end of the image");
            break;
        }
    }
    writer->writeData(m_layout.dataSize());
    if (m_layout.dataEnd > m_size)
        damage.note(m_size, "data pool runs past the end of the image");

    const uint64_t start = m_layout.extensionsStart();
    // Leaving here also keeps m_size - start below from wrapping around.
    if (start >= m_size) {
        writer->finish(damage);
        return damage;
    }
    writer->openExtensions(uint32_t(start), uint32_t(m_size - start));
    for (uint64_t position = start, index = 0; position < m_size; ++index) {
        if (m_size - position < 4) {
            damage.note(position, "extension header runs past the end of the image");
            break;
        }
        const ImageExtension extension = read_extension(m_image, m_size, m_layout, uint32_t(position), damage);
        writer->writeExtension(extension, index == 0);
        // The 64-bit sum cannot wrap on a huge size. With m_size 30, position 20 and size 4, the
        // next position is 28; two bytes remain, so the header check stops the loop.
        position += 4 + uint64_t(extension.size);
    }
    writer->closeExtensions();
    writer->finish(damage);
    return damage;
}
