#pragma once

#include "DocumentWriter.h"

// The JSON disassembly document that ZorvIDE's debugger parses; its keys,
// nesting, value forms and indentation are fixed.
class JsonDocumentWriter : public DocumentWriter {
public:
    using DocumentWriter::DocumentWriter;

    void writeHead(const std::string &version, const uint32_t vectors[ImageLayout::VectorCount]) override;
    void writeInstruction(const DecodedInstruction &instruction, bool first) override;
    void writeData(uint32_t size) override;
    void openExtensions(uint32_t start, uint32_t size) override;
    void writeExtension(const ImageExtension &extension, bool first) override;
    void closeExtensions() override;
    void finish(const ReadDamage &damage) override;

    // The vector table object at `depth`, without a line end after "}".
    static void writeVectorTable(std::ostream &out, const uint32_t vectors[ImageLayout::VectorCount], unsigned depth);
    // One instruction object at `depth`, without a line end after "}".
    static void writeInstructionAt(std::ostream &out, const DecodedInstruction &instruction, unsigned depth);

private:
    void writeDataSymbols(const DataSymbols &symbols, unsigned depth);
    void writeDataSymbol(const DataSymbols &symbols, const DataSymbol &symbol, unsigned depth);
    void writeLiteral(const DataSymbol &symbol, unsigned depth);
    void writeDebugSymbols(const DebugSymbols &debug, unsigned depth);
};
