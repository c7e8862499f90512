/*
 * Writes the disassembly as one JSON document straight to the stream, without building it in
 * memory first. Calls must follow document order: writeHead opens the object and the "text" array,
 * writeInstruction fills it, writeData closes it, writeExtension belongs between openExtensions
 * and closeExtensions, and finish ends the object. A list entry leaves its line open, and whatever
 * comes next writes the comma or line break, so no comma trails the last entry.
 */
#include "JsonDocumentWriter.h"

#include "MarkupEscape.h"

#include <string>

using std::to_string;

void JsonDocumentWriter::writeVectorTable(std::ostream &out, const uint32_t vectors[ImageLayout::VectorCount],
                                          unsigned depth)
{
    // Names match the order of ImageLayout's vector enum by position, so a vector added there
    // needs its name at the same place here.
    static const char *const names[ImageLayout::VectorCount] = {"main", "exti", "msg", "ack", "segv", "bss"};
    json_indent(out, depth);
    out << "{\n";
    for (unsigned i = 0; i < ImageLayout::VectorCount; ++i) {
        json_indent(out, depth + 1);
        out << '"' << names[i] << "\": " << to_string(vectors[i]) << (i + 1 < ImageLayout::VectorCount ? ",\n" : "\n");
    }
    json_indent(out, depth);
    // No line break here: the caller puts the comma right behind the brace.
    out << "}";
}

// Writes one instruction object to the given stream and leaves the line open after the brace,
// which lets writeInstruction place the comma once another instruction follows.
void JsonDocumentWriter::writeInstructionAt(std::ostream &out, const DecodedInstruction &instruction, unsigned depth)
{
    json_indent(out, depth);
    out << "{\n";
    json_indent(out, depth + 1);
    out << "\"EIP\": " << to_string(instruction.address) << ",\n";
    json_indent(out, depth + 1);
    out << "\"opcode\": " << to_string(instruction.opcode) << ",\n";
    json_indent(out, depth + 1);
    // Mnemonic and operand texts go out unescaped, so the decoder must not produce quotes,
    // backslashes or control characters.
    out << "\"opname\": \"" << mnemonic_of(instruction.opcode) << "\",\n";
    json_indent(out, depth + 1);
    out << "\"args\": [\n";
    for (size_t i = 0; i < instruction.args.size(); ++i) {
        json_indent(out, depth + 2);
        // The comma depends on the index, so two operands give one comma and an instruction
        // without operands gives an empty array.
        out << '"' << instruction.args[i] << '"' << (i + 1 < instruction.args.size() ? ",\n" : "\n");
    }
    json_indent(out, depth + 1);
    out << "]\n";
    json_indent(out, depth);
    out << "}";
}

void JsonDocumentWriter::writeHead(const std::string &version, const uint32_t vectors[ImageLayout::VectorCount])
{
    m_out << "{\n";
    indent(1);
    m_out << "\"version\": \"" << json_escaped(version) << "\",\n";
    indent(1);
    m_out << "\"table\":\n";
    writeVectorTable(m_out, vectors, 1);
    m_out << ",\n";
    indent(1);
    // The array stays open across the writeInstruction calls until writeData closes it.
    m_out << "\"text\":    [\n";
}

void JsonDocumentWriter::writeInstruction(const DecodedInstruction &instruction, bool first)
{
    // Ends the previous entry. The caller must pass first = true for exactly the first
    // instruction, or the array gets a stray or missing comma.
    if (!first)
        m_out << ",\n";
    writeInstructionAt(m_out, instruction, 2);
}

void JsonDocumentWriter::writeData(uint32_t size)
{
    // Ends the last instruction's line; with no instructions it leaves a blank line, which JSON
    // allows.
    m_out << "\n";
    indent(1);
    m_out << "],\n";
    indent(1);
    // The line stays open because either openExtensions or finish supplies what follows the
    // number.
    m_out << "\"data\": " << to_string(size);
}

// The two numbers have no place in this format. The leading comma follows the "data" value, so a
// document without extensions must skip this call and closeExtensions together.
void JsonDocumentWriter::openExtensions(uint32_t, uint32_t)
{
    m_out << ",\n";
    indent(1);
    m_out << "\"extensions\":    [\n";
}

void JsonDocumentWriter::writeExtension(const ImageExtension &extension, bool first)
{
    if (!first)
        m_out << ",\n";
    indent(2);
    m_out << "{\n";
    indent(3);
    // Escaped because the type is two raw image bytes, which may be any values.
    m_out << "\"type\": \"" << json_escaped(extension.type) << "\",\n";
    indent(3);
    m_out << "\"address\": " << to_string(extension.address) << ",\n";
    indent(3);
    m_out << "\"size\":" << to_string(extension.size) << ",\n";
    indent(3);
    m_out << "\"data\":\n";
    // The key is already written, so each case must add exactly one value and leave its line open;
    // a new kind without a case would break the document.
    switch (extension.kind) {
    case ImageExtension::DataSymbolsKind:
        writeDataSymbols(extension.dataSymbols, 3);
        break;
    case ImageExtension::DebugSymbolsKind:
        writeDebugSymbols(extension.debugSymbols, 3);
        break;
    case ImageExtension::Other:
        // An extension this reader does not know still gets a value.
        indent(3);
        m_out << "null";
        break;
    }
    m_out << "\n";
    indent(2);
    m_out << "}";
}

void JsonDocumentWriter::closeExtensions()
{
    m_out << "\n";
    indent(1);
    m_out << "]";
}

void JsonDocumentWriter::finish(const ReadDamage &damage)
{
    // The error is the last member, so its comma goes in front, after the "data" number or the
    // closing bracket of the extensions.
    if (damage.found) {
        m_out << ",\n";
        indent(1);
        m_out << "\"error\": \"" << json_escaped(damage_text(damage)) << "\"";
    }
    m_out << "\n}\n";
}

// Lists the symbols by ascending offset, the map's order, not in the order the image stores them.
// "size" is the body's byte count, so three whole records without leftovers show 36, not 3.
void JsonDocumentWriter::writeDataSymbols(const DataSymbols &symbols, unsigned depth)
{
    indent(depth);
    m_out << "{\n";
    indent(depth + 1);
    m_out << "\"size\": " << to_string(symbols.size) << ",\n";
    indent(depth + 1);
    m_out << "\"symbols\": [\n";
    bool first = true;
    for (const auto &entry : symbols.byOffset) {
        if (!first)
            m_out << ",\n";
        first = false;
        writeDataSymbol(symbols, entry.second, depth + 2);
    }
    m_out << "\n";
    indent(depth + 1);
    m_out << "]\n";
    indent(depth);
    m_out << "}";
}

// Puts a literal on one line and leaves the line open. It serves both a literal's own record and
// an element of a literal array, so the two look alike.
void JsonDocumentWriter::writeLiteral(const DataSymbol &symbol, unsigned depth)
{
    indent(depth);
    m_out << "{\"type\": " << to_string(symbol.type) << ", \"offset\": " << to_string(symbol.offset)
          << ", \"literal\": \"" << json_escaped(symbol.literal) << "\"}";
}

// Picks one of three shapes: a literal on one line, an array as a nested object, or the bare type
// for other records. The whole symbol set comes along because elements of a literal array are
// resolved through it.
void JsonDocumentWriter::writeDataSymbol(const DataSymbols &symbols, const DataSymbol &symbol, unsigned depth)
{
    switch (symbol.type) {
    case DataSymbol::Literal:
        writeLiteral(symbol, depth);
        return;
    case DataSymbol::LiteralArray:
    case DataSymbol::NumberArray:
        break;
    // The type is a raw number from the image, so other values do arrive here: a record of type 7
    // becomes {"type": 7}.
    default:
        indent(depth);
        m_out << "{\"type\": " << to_string(symbol.type) << "}";
        return;
    }
    indent(depth);
    m_out << "{\n";
    indent(depth + 1);
    m_out << "\"type\": " << to_string(symbol.type) << ",\n";
    indent(depth + 1);
    // The declared count, which can exceed the elements listed below when the pool ended early:
    // size 5 with two readable words still shows 5.
    m_out << "\"size\": " << to_string(symbol.size) << ",\n";
    indent(depth + 1);
    m_out << "\"array\":    [\n";
    for (size_t i = 0; i < symbol.elements.size(); ++i) {
        const uint32_t element = symbol.elements[i];
        // Each number ends its own line, so the separator gets a line to itself: 7 and 9 come out
        // as three lines, "7", "," and "9".
        if (symbol.type == DataSymbol::NumberArray) {
            if (i > 0) {
                indent(depth + 2);
                m_out << ",\n";
            }
            indent(depth + 2);
            m_out << to_string(element) << "\n";
            continue;
        }
        if (i > 0)
            m_out << ",\n";
        // An element holding 0x08000010 finds the literal at offset 16. One that names no literal
        // still gets an entry, {"type": -1}, so positions in the array stay true to the image.
        if (const DataSymbol *literal = symbols.literalFor(element)) {
            writeLiteral(*literal, depth + 2);
        } else {
            indent(depth + 2);
            m_out << "{\"type\": " << to_string(int(DataSymbol::Unknown)) << "}";
        }
        // Literal elements leave their line open for a comma; the last one gets the break instead,
        // and an empty array gets no blank line.
        if (i + 1 == symbol.elements.size())
            m_out << "\n";
    }
    indent(depth + 1);
    m_out << "]\n";
    indent(depth);
    m_out << "}";
}

// Writes the file list first and then the locations, both in stored order. Each entry's file
// number appears as "idx" just as it was read, without being turned into a path.
void JsonDocumentWriter::writeDebugSymbols(const DebugSymbols &debug, unsigned depth)
{
    indent(depth);
    m_out << "{\n";
    indent(depth + 1);
    m_out << "\"size\": " << to_string(debug.size) << ",\n";
    indent(depth + 1);
    m_out << "\"files\":    [\n";
    for (size_t i = 0; i < debug.files.size(); ++i) {
        if (i > 0)
            m_out << ",\n";
        indent(depth + 2);
        // Paths are raw image bytes, so they need escaping like the literals.
        m_out << '"' << json_escaped(debug.files[i]) << '"';
    }
    m_out << "\n";
    indent(depth + 1);
    m_out << "],\n";
    indent(depth + 1);
    m_out << "\"debug_loc\":    [\n";
    for (size_t i = 0; i < debug.entries.size(); ++i) {
        const DebugLocation &entry = debug.entries[i];
        // Entries leave their closing brace's line open, so the comma waits until another entry
        // follows.
        if (i > 0)
            m_out << ",\n";
        indent(depth + 2);
        m_out << "{\n";
        indent(depth + 3);
        m_out << "\"start\": " << to_string(entry.start) << ",\n";
        indent(depth + 3);
        m_out << "\"end\": " << to_string(entry.end) << ",\n";
        indent(depth + 3);
        m_out << "\"idx\": " << to_string(entry.file) << ",\n";
        indent(depth + 3);
        m_out << "\"from\": {\"line\": " << to_string(entry.fromLine) << ", \"column\": " << to_string(entry.fromColumn)
              << "},\n";
        indent(depth + 3);
        m_out << "\"to\": {\"line\": " << to_string(entry.toLine) << ", \"column\": " << to_string(entry.toColumn)
              << "}\n";
        indent(depth + 2);
        m_out << "}";
    }
    // Ends the last entry's line before the bracket; the object's own line stays open for
    // writeExtension to end.
    m_out << "\n";
    indent(depth + 1);
    m_out << "]\n";
    indent(depth);
    m_out << "}";
}
