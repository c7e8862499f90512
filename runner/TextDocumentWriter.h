#pragma once

#include "DocumentWriter.h"

// The disassembly as text for people: an assembler-like listing.
class TextDocumentWriter : public DocumentWriter {
public:
    using DocumentWriter::DocumentWriter;

    void writeHead(const std::string &version, const uint32_t vectors[ImageLayout::VectorCount]) override;
    void writeInstruction(const DecodedInstruction &instruction, bool first) override;
    void writeData(uint32_t size) override;
    void openExtensions(uint32_t start, uint32_t size) override;
    void writeExtension(const ImageExtension &extension, bool first) override;
    void closeExtensions() override;
    void finish(const ReadDamage &damage) override;

    // "main\texti\tmsg\n", the three values, "segv\tack\tbss\n", the three
    // values; lower-case hex without prefix. Also used by the dumps.
    static void writeVectorTable(std::ostream &out, const uint32_t vectors[ImageLayout::VectorCount]);
    // The instruction line without its line end: address, mnemonic (three
    // letters get a leading blank), tab-separated arguments and ";".
    static std::string instructionText(const DecodedInstruction &instruction);

private:
    void writeDataSymbol(const DataSymbols &symbols, const DataSymbol &symbol);
    void writeDebugSymbols(const DebugSymbols &debug);
};
