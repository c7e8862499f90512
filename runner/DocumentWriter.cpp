/*
 * Picks the concrete writer for a requested document kind and holds the indentation and damage
 * wording that the writers share.
 */
#include "DocumentWriter.h"

#include "JsonDocumentWriter.h"
#include "TextDocumentWriter.h"
#include "XmlDocumentWriter.h"

std::unique_ptr<DocumentWriter> DocumentWriter::create(DocumentKind kind, std::ostream &out)
{
    switch (kind) {
    case DocumentKind::Json:
        return std::make_unique<JsonDocumentWriter>(out);
    case DocumentKind::Xml:
        return std::make_unique<XmlDocumentWriter>(out);
    case DocumentKind::Text:
        break;
    }
    // Text also serves any value outside the enumeration, so the caller never gets a null pointer.
    return std::make_unique<TextDocumentWriter>(out);
}

void DocumentWriter::json_indent(std::ostream &out, unsigned depth)
{
    for (unsigned i = 0; i < 4 * depth; ++i)
        out.put(' ');
}

std::string DocumentWriter::damage_text(const ReadDamage &damage)
{
    return "damaged image: " + damage.reason + " at " + hex32_text(uint32_t(damage.offset));
}
