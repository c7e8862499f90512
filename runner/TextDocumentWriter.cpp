/*
 * Writes a disassembled image as an assembler-like listing, section by section, to the stream
 * m_out. Nothing is buffered or reordered, so the listing follows the order in which the caller
 * makes its calls: head, instructions, data size, extensions, then the closing note. Extensions
 * branch by kind into data symbols or debug symbols. The vector table and the instruction line are
 * built by static methods, so they can be used without a writer.
 */
#include "TextDocumentWriter.h"

#include <cstdio>
#include <cstring>

using std::to_string;

namespace {

// Nine characters hold the eight digits of the largest value and the terminating zero. There is no
// padding: 0x1A0 gives "1a0".
std::string hexText(uint32_t value)
{
    char text[9];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

} // namespace

// Each value is picked by its ImageLayout index, so the column order here is independent of the
// order in the array. The headings and values must be changed together.
void TextDocumentWriter::writeVectorTable(std::ostream &out, const uint32_t vectors[ImageLayout::VectorCount])
{
    out << "main\texti\tmsg\n"
        << hexText(vectors[ImageLayout::Main]) << '\t' << hexText(vectors[ImageLayout::Exti]) << '\t'
        << hexText(vectors[ImageLayout::Msg]) << "\n"
        << "segv\tack\tbss\n"
        << hexText(vectors[ImageLayout::Segv]) << '\t' << hexText(vectors[ImageLayout::Ack]) << '\t'
        << hexText(vectors[ImageLayout::Bss]) << "\n";
}

std::string TextDocumentWriter::instructionText(const DecodedInstruction &instruction)
{
    const char *mnemonic = mnemonic_of(instruction.opcode);
    std::string text = hex32_text(instruction.address) + "\t";
    // The blank brings three-letter mnemonics to the width of four-letter ones, with the extra
    // space in front.
    if (std::strlen(mnemonic) == 3)
        text += ' ';
    text += mnemonic;
    // The tab goes before each argument, so an instruction without arguments ends in the mnemonic
    // and ";" with no stray tab.
    for (const std::string &arg : instruction.args)
        text += "\t" + arg;
    return text + ";";
}

void TextDocumentWriter::writeHead(const std::string &version, const uint32_t vectors[ImageLayout::VectorCount])
{
    m_out << "/*\n * Zorv Disassembler v. " << version << "\n */\n";
    m_out << "\n/* VTable:\n";
    writeVectorTable(m_out, vectors);
    m_out << "\n*/\n\n";
    m_out << ".text:\n\n";
}

// The flag for the first instruction has no use here, because lines of text need no separator
// between them.
void TextDocumentWriter::writeInstruction(const DecodedInstruction &instruction, bool)
{
    m_out << instructionText(instruction) << "\n";
}

// Only the size is given here; the contents of the pool appear later, if the image has a data
// symbols extension.
void TextDocumentWriter::writeData(uint32_t size)
{
    m_out << "\n.data: /* " << to_string(size) << " bytes */\n\n";
}

void TextDocumentWriter::openExtensions(uint32_t start, uint32_t)
{
    m_out << "\n.ext: /* " << hex32_text(start) << " */\n\n";
}

void TextDocumentWriter::writeExtension(const ImageExtension &extension, bool)
{
    m_out << "/* Entry " << extension.type << ", " << hex32_text(extension.address) << ", "
          << to_string(extension.size) << " */\n";
    m_out << "\n.entry\n\n";
    switch (extension.kind) {
    case ImageExtension::DataSymbolsKind:
        // One symbol per 12-byte record.
        m_out << "/* Data Symbols (" << to_string(extension.dataSymbols.size / 12) << ") */\n\n.symbols\n\n";
        for (const auto &entry : extension.dataSymbols.byOffset)
            writeDataSymbol(extension.dataSymbols, entry.second);
        break;
    case ImageExtension::DebugSymbolsKind:
        writeDebugSymbols(extension.debugSymbols);
        break;
    // An entry of another kind still has its type, address and size in the heading above; only its
    // contents are left out.
    case ImageExtension::Other:
        m_out << " /* Unknown entry type!!! */ ";
        break;
    }
}

void TextDocumentWriter::closeExtensions()
{
    m_out << "\n";
}

// Comes last, so that what could be read stands before the note on damage. An undamaged image adds
// nothing.
void TextDocumentWriter::finish(const ReadDamage &damage)
{
    if (damage.found)
        m_out << "\n/* " << damage_text(damage) << " */\n";
}

// Writes one data symbol. A number array holds its values directly, while the elements of a
// literal array are keys that literalFor turns into literals.
void TextDocumentWriter::writeDataSymbol(const DataSymbols &symbols, const DataSymbol &symbol)
{
    const auto writeLiteral = [this](const DataSymbol &literal) {
        m_out << literal.literal << "\t /* Literal@" << to_string(literal.offset) << " */\n";
    };
    const auto writeUnknown = [this](int32_t type) {
        m_out << "Data section error: unknown symbol type " << to_string(type) << "\n";
    };
    switch (symbol.type) {
    case DataSymbol::Literal:
        writeLiteral(symbol);
        break;
    case DataSymbol::NumberArray:
        m_out << "/* Array of numbers  --> */\n";
        for (uint32_t element : symbol.elements)
            m_out << "\t" << to_string(element) << "\n";
        m_out << "/* <-- Array of numbers */\n";
        break;
    case DataSymbol::LiteralArray:
        m_out << "/* Array of literals  --> */\n";
        for (uint32_t element : symbol.elements) {
            if (const DataSymbol *literal = symbols.literalFor(element))
                writeLiteral(*literal);
            else
                writeUnknown(DataSymbol::Unknown);
        }
        m_out << "/* <-- Array of literals */\n";
        break;
    default:
        // Here the type number found in the symbol is printed, whereas a failed lookup above
        // prints DataSymbol::Unknown.
        writeUnknown(symbol.type);
        break;
    }
}

// Lists the file paths first, then two lines for each location: its address range, and below it
// the file number with the start and end positions, all in hex.
void TextDocumentWriter::writeDebugSymbols(const DebugSymbols &debug)
{
    m_out << "/* Debug Symbols (" << to_string(debug.files.size()) << " files, " << to_string(debug.entries.size())
          << ") */\n";
    m_out << "\n.files\n\n";
    for (const std::string &path : debug.files)
        m_out << ".file " << path << "\n";
    m_out << "\n.symbols\n\n";
    for (const DebugLocation &entry : debug.entries) {
        m_out << ".debug_loc\t" << hex32_text(entry.start) << "\t" << hex32_text(entry.end) << "\n";
        // The blanks stand in for ".debug_loc", so that with eight-column tabs the second line's
        // values start under those of the first.
        m_out << "           \t" << hex32_text(entry.file) << "\t" << hex32_text(entry.fromLine) << "\t"
              << hex32_text(entry.fromColumn) << "\t" << hex32_text(entry.toLine) << "\t"
              << hex32_text(entry.toColumn) << "\n";
    }
}
