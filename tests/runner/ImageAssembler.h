#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Builds bytecode images for tests from the instruction set table: code by
// mnemonic, the data pool with its symbol records, and debug locations.
class ImageAssembler {
public:
    static constexpr uint32_t FirstInstruction = 36;
    static constexpr uint32_t RomBase = 0x08000000;
    enum Vector : unsigned { Main = 0, Exti, Msg, Ack, Segv, Bss };

    // Image offset of the next code byte.
    uint32_t here() const { return FirstInstruction + uint32_t(m_code.size()); }

    // One instruction; operands in encoding order, each sized by the table.
    ImageAssembler &op(const std::string &mnemonic, std::initializer_list<uint32_t> operands = {});
    // `tbl` with its inline words.
    ImageAssembler &table(const std::vector<uint32_t> &words);
    // Bytes that go into the code as they are.
    ImageAssembler &raw(const std::vector<uint8_t> &bytes);

    void setVector(Vector vector, uint32_t value) { m_vectors[vector] = value; }

    // Data pool items with their symbol records; each returns the pool offset.
    uint32_t literal(const std::string &text);
    uint32_t numberArray(const std::vector<uint32_t> &numbers);
    uint32_t literalArray(const std::vector<uint32_t> &literalOffsets);
    // A record as it is, for damaged tables.
    void record(uint32_t offset, uint32_t type, uint32_t size);
    // Bytes appended to the pool without a record.
    void poolBytes(const std::vector<uint8_t> &bytes);

    // Debug locations; the "DS" section is written once a file is added.
    void debugFile(const std::string &path);
    void debugLocation(uint32_t start, uint32_t end, uint32_t file, uint32_t fromLine, uint32_t fromColumn,
                       uint32_t toLine, uint32_t toColumn);
    void setDebug(bool on) { m_debug = on; }

    // Further sections after the standard ones (tag, body).
    void extraSection(const std::string &tag, const std::vector<uint8_t> &body);

    std::vector<uint8_t> build() const;

private:
    std::vector<uint8_t> m_code;
    uint32_t m_vectors[6] = {FirstInstruction, 0, 0, 0, 0, 0};
    std::vector<uint8_t> m_pool;
    std::vector<uint32_t> m_records; // three words each
    std::vector<std::string> m_files;
    std::vector<uint32_t> m_locations; // seven words each
    bool m_debug = false;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> m_extra;
};
