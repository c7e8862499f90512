/*
 * Writes a disassembled image as indented XML, straight to the output stream as each part arrives.
 * The order of calls is therefore the order of the document: writeHead opens the root and text
 * elements, writeInstruction fills the text, and writeData closes it. openExtensions and
 * closeExtensions bracket the writeExtension calls, and finish closes the root. An extension with
 * symbols passes its body on to writeDataSymbols or writeDebugSymbols, which indent from the depth
 * they are given.
 */
#include "XmlDocumentWriter.h"

#include "MarkupEscape.h"

using std::to_string;

void XmlDocumentWriter::writeVectorTable(std::ostream &out, const uint32_t vectors[ImageLayout::VectorCount],
                                         unsigned depth)
{
    // Name i belongs to vector i, so this order must follow the vector numbering. A list shorter
    // than VectorCount would still compile and leave null pointers to stream.
    static const char *const names[ImageLayout::VectorCount] = {"main", "exti", "msg", "ack", "segv", "bss"};
    json_indent(out, depth);
    out << "<vtable>\n";
    for (unsigned i = 0; i < ImageLayout::VectorCount; ++i) {
        json_indent(out, depth + 1);
        out << "<entry name=\"" << names[i] << "\" address=\"" << to_string(vectors[i]) << "\" />\n";
    }
    json_indent(out, depth);
    out << "</vtable>\n";
}

void XmlDocumentWriter::writeInstructionAt(std::ostream &out, const DecodedInstruction &instruction, unsigned depth)
{
    json_indent(out, depth);
    out << "<instruction eip=\"" << to_string(instruction.address) << "\" opcode=\"" << to_string(instruction.opcode)
        << "\" opname=\"" << mnemonic_of(instruction.opcode) << "\">\n";
    // An instruction without operands still gets its opening and closing tags, with nothing
    // between them.
    for (const std::string &arg : instruction.args) {
        json_indent(out, depth + 1);
        out << "<argument value=\"" << arg << "\" />\n";
    }
    json_indent(out, depth);
    out << "</instruction>\n";
}

void XmlDocumentWriter::writeHead(const std::string &version, const uint32_t vectors[ImageLayout::VectorCount])
{
    m_out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The version is free text, so it is escaped; a quote or an ampersand in it would otherwise
    // break the attribute.
    m_out << "<zorv version=\"" << xml_escaped(version) << "\">\n";
    writeVectorTable(m_out, vectors, 1);
    m_out << "\n";
    indent(1);
    m_out << "<text>\n";
}

// The bool is ignored in this format. Depth 2 places the instruction inside the text element,
// which stands at depth 1 under the root.
void XmlDocumentWriter::writeInstruction(const DecodedInstruction &instruction, bool)
{
    writeInstructionAt(m_out, instruction, 2);
}

// Needed even when no instruction was written, because the closing text tag comes from here.
void XmlDocumentWriter::writeData(uint32_t size)
{
    m_out << "\n";
    indent(1);
    m_out << "</text>\n";
    indent(1);
    m_out << "<data size=\"" << to_string(size) << "\" />\n";
}

void XmlDocumentWriter::openExtensions(uint32_t start, uint32_t size)
{
    m_out << "\n";
    indent(1);
    m_out << "<extensions address=\"" << to_string(start) << "\" size=\"" << to_string(size) << "\">\n";
}

void XmlDocumentWriter::writeExtension(const ImageExtension &extension, bool)
{
    indent(2);
    m_out << "<extension type=\"" << xml_escaped(extension.type) << "\" address=\"" << to_string(extension.address)
          << "\" size=\"" << to_string(extension.size) << "\">\n";
    // Both symbol bodies start at depth 3, one below the extension element. An extension of
    // another kind keeps its type, address and size but has no body.
    switch (extension.kind) {
    case ImageExtension::DataSymbolsKind:
        writeDataSymbols(extension.dataSymbols, 3);
        break;
    case ImageExtension::DebugSymbolsKind:
        writeDebugSymbols(extension.debugSymbols, 3);
        break;
    case ImageExtension::Other:
        break;
    }
    indent(2);
    m_out << "</extension>\n";
}

void XmlDocumentWriter::closeExtensions()
{
    m_out << "\n";
    indent(1);
    m_out << "</extensions>\n";
}

void XmlDocumentWriter::finish(const ReadDamage &damage)
{
    // The error element becomes the last child of the root, so a damaged image still ends in a
    // closed document.
    if (damage.found) {
        indent(1);
        m_out << "<error message=\"" << xml_escaped(damage_text(damage)) << "\" />\n";
    }
    m_out << "</zorv>\n";
}

// Serves literals that stand alone and those inside an array; the depth is the difference, and the
// offset written is the literal's own in both cases.
void XmlDocumentWriter::writeLiteral(const DataSymbol &symbol, unsigned depth)
{
    indent(depth);
    m_out << "<literal offset=\"" << to_string(symbol.offset) << "\" value=\"" << xml_escaped(symbol.literal)
          << "\" />\n";
}

void XmlDocumentWriter::writeDataSymbols(const DataSymbols &symbols, unsigned depth)
{
    indent(depth);
    m_out << "<datasyms size=\"" << to_string(symbols.size) << "\">\n";
    // An unknown symbol is an empty element, so the document stays well-formed.
    const auto writeUnknown = [this](int32_t type, unsigned at) {
        indent(at);
        m_out << "<symbol type=\"" << to_string(type) << "\" />\n";
    };
    for (const auto &entry : symbols.byOffset) {
        const DataSymbol &symbol = entry.second;
        if (symbol.type == DataSymbol::Literal) {
            writeLiteral(symbol, depth + 1);
            continue;
        }
        // Literals are already dealt with, so whatever is not one of the two array types here has
        // no known layout and is written with its type number alone.
        if (symbol.type != DataSymbol::LiteralArray && symbol.type != DataSymbol::NumberArray) {
            writeUnknown(symbol.type, depth + 1);
            continue;
        }
        indent(depth + 1);
        m_out << "<array type=\"" << to_string(symbol.type) << "\" size=\"" << to_string(symbol.size) << "\">\n";
        // In a number array an element is the value itself: 65 is written as 65. In a literal
        // array it is a key, and literalFor(65) has to find the text.
        for (uint32_t element : symbol.elements) {
            if (symbol.type == DataSymbol::NumberArray) {
                indent(depth + 2);
                m_out << "<number value=\"" << to_string(element) << "\"/>\n";
            } else if (const DataSymbol *literal = symbols.literalFor(element)) {
                writeLiteral(*literal, depth + 2);
            } else {
                // An element without a literal still gets a child, so the array keeps one child
                // for each element.
                writeUnknown(DataSymbol::Unknown, depth + 2);
            }
        }
        indent(depth + 1);
        m_out << "</array>\n";
    }
    indent(depth);
    m_out << "</datasyms>\n";
}

void XmlDocumentWriter::writeDebugSymbols(const DebugSymbols &debug, unsigned depth)
{
    indent(depth);
    m_out << "<debugsyms size=\"" << to_string(debug.size) << "\" >\n";
    indent(depth + 1);
    // Both counts in this function come from the lists themselves, so they match the children
    // written below them, while size is passed on as stored.
    m_out << "<filetable count=\"" << to_string(debug.files.size()) << "\">\n";
    for (const std::string &path : debug.files) {
        indent(depth + 2);
        m_out << "<file name=\"" << xml_escaped(path) << "\" />\n";
    }
    indent(depth + 1);
    m_out << "</filetable>\n";
    indent(depth + 1);
    m_out << "<entries count=\"" << to_string(debug.entries.size()) << "\">\n";
    for (const DebugLocation &entry : debug.entries) {
        indent(depth + 2);
        // idx is the file number as the entry holds it; it is not turned into a path here.
        m_out << "<debug_loc start=\"" << to_string(entry.start) << "\" end=\"" << to_string(entry.end) << "\" idx=\""
              << to_string(entry.file) << "\">";
        indent(depth + 3);
        m_out << "<from line=\"" << to_string(entry.fromLine) << "\" column=\"" << to_string(entry.fromColumn)
              << "\" />\n";
        indent(depth + 3);
        m_out << "<to line=\"" << to_string(entry.toLine) << "\" column=\"" << to_string(entry.toColumn) << "\" />\n";
        indent(depth + 2);
        m_out << "</debug_loc>\n";
    }
    indent(depth + 1);
    m_out << "</entries>\n";
    indent(depth);
    m_out << "</debugsyms>\n";
}
