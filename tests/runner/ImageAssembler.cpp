/*
 * Collects the parts of a bytecode image in separate buffers and joins them into one little-endian
 * byte vector. Calls that add code, pool items, symbol records or debug data append to their own
 * buffer, so offsets already handed out stay valid. build() changes none of these buffers: it
 * writes an eight-byte header, then tagged sections with the vectors in front of the code. It can
 * therefore be called again after further additions.
 */
#include "ImageAssembler.h"

#include "InstructionSet.h"

#include <stdexcept>

using namespace zorv::isa;

namespace {

// Keeps the low 16 bits, low byte first: 0xA0A1 becomes A1 A0. Higher bits are dropped.
void put16(std::vector<uint8_t> &out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void put32(std::vector<uint8_t> &out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Layout is the tag, a 16-bit body length, then the body. The length does not count the tag or
// itself, and a body must stay below 65536 bytes to fit the field.
void section(std::vector<uint8_t> &out, const std::string &tag, const std::vector<uint8_t> &body)
{
    out.insert(out.end(), tag.begin(), tag.end());
    put16(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

} // namespace

// Both checks come before the first push, so a rejected instruction leaves the code and here()
// unchanged.
ImageAssembler &ImageAssembler::op(const std::string &mnemonic, std::initializer_list<uint32_t> operands)
{
    uint8_t opcode;
    if (!opcodeForMnemonic(mnemonic, opcode))
        throw std::invalid_argument("unknown mnemonic " + mnemonic);
    const InstructionInfo &entry = info(opcode);
    if (operands.size() != entry.operandCount)
        throw std::invalid_argument("wrong operand count for " + mnemonic);
    m_code.push_back(opcode);
    auto value = operands.begin();
    for (unsigned i = 0; i < entry.operandCount; ++i, ++value) {
        // Immediates take four bytes and other operands one, so an opcode with a register and an
        // immediate gives 1 + 1 + 4 = 6 bytes. One-byte operands keep just their low eight bits.
        if (entry.operands[i] == Operand::Imm)
            put32(m_code, *value);
        else
            m_code.push_back(uint8_t(*value));
    }
    return *this;
}

// The count is a single byte, so a table holds at most 255 words. Two words take 2 + 2 * 4 = 10
// bytes.
ImageAssembler &ImageAssembler::table(const std::vector<uint32_t> &words)
{
    m_code.push_back(TBL);
    m_code.push_back(uint8_t(words.size()));
    for (uint32_t word : words)
        put32(m_code, word);
    return *this;
}

ImageAssembler &ImageAssembler::raw(const std::vector<uint8_t> &bytes)
{
    m_code.insert(m_code.end(), bytes.begin(), bytes.end());
    return *this;
}

uint32_t ImageAssembler::literal(const std::string &text)
{
    const uint32_t offset = uint32_t(m_pool.size());
    m_pool.insert(m_pool.end(), text.begin(), text.end());
    m_pool.push_back(0);
    // The recorded size leaves out the terminating zero: "ab" takes three pool bytes but is
    // recorded with size 2.
    record(offset, 1, uint32_t(text.size()));
    return offset;
}

// The returned offset is that of the count byte, so the first number lies one byte further on. The
// count byte limits the array to 255 entries.
uint32_t ImageAssembler::numberArray(const std::vector<uint32_t> &numbers)
{
    const uint32_t offset = uint32_t(m_pool.size());
    m_pool.push_back(uint8_t(numbers.size()));
    for (uint32_t number : numbers)
        put32(m_pool, number);
    record(offset, 3, uint32_t(numbers.size()));
    return offset;
}

uint32_t ImageAssembler::literalArray(const std::vector<uint32_t> &literalOffsets)
{
    const uint32_t offset = uint32_t(m_pool.size());
    m_pool.push_back(uint8_t(literalOffsets.size()));
    // Takes the pool offsets returned by literal() and stores them as addresses: offset 6 becomes
    // 0x08000006.
    for (uint32_t literalOffset : literalOffsets)
        put32(m_pool, RomBase + literalOffset);
    record(offset, 2, uint32_t(literalOffsets.size()));
    return offset;
}

void ImageAssembler::record(uint32_t offset, uint32_t type, uint32_t size)
{
    m_records.insert(m_records.end(), {offset, type, size});
}

void ImageAssembler::poolBytes(const std::vector<uint8_t> &bytes)
{
    m_pool.insert(m_pool.end(), bytes.begin(), bytes.end());
}

void ImageAssembler::debugFile(const std::string &path)
{
    m_files.push_back(path);
    m_debug = true;
}

void ImageAssembler::debugLocation(uint32_t start, uint32_t end, uint32_t file, uint32_t fromLine,
                                   uint32_t fromColumn, uint32_t toLine, uint32_t toColumn)
{
    m_locations.insert(m_locations.end(), {start, end, file, fromLine, fromColumn, toLine, toColumn});
    m_debug = true;
}

void ImageAssembler::extraSection(const std::string &tag, const std::vector<uint8_t> &body)
{
    m_extra.emplace_back(tag, body);
}

std::vector<uint8_t> ImageAssembler::build() const
{
    std::vector<uint8_t> image;
    put16(image, 0xFFFE);
    put16(image, 0xA0A1);
    put16(image, 5);
    put16(image, m_debug ? 1 : 0);

    std::vector<uint8_t> code;
    // The six vectors take 24 bytes. With the 8 header bytes and the 4 bytes of tag and length,
    // the first instruction lands at 36, which is what here() counts from.
    for (uint32_t vector : m_vectors)
        put32(code, vector);
    code.insert(code.end(), m_code.begin(), m_code.end());
    section(image, "BC", code);

    if (!m_pool.empty())
        section(image, "DT", m_pool);

    std::vector<uint8_t> symbols;
    for (uint32_t word : m_records)
        put32(symbols, word);
    // Written even without records, as a bare tag and zero length, unlike the data section, which
    // is left out when the pool is empty.
    section(image, "TS", symbols);

    if (m_debug) {
        std::vector<uint8_t> debug;
        put32(debug, uint32_t(m_files.size()));
        for (const std::string &path : m_files) {
            put32(debug, uint32_t(path.size()));
            debug.insert(debug.end(), path.begin(), path.end());
        }
        // Locations are stored flat, seven words apiece, so the division gives their number.
        put32(debug, uint32_t(m_locations.size() / 7));
        for (uint32_t word : m_locations)
            put32(debug, word);
        section(image, "DS", debug);
    }
    for (const auto &extra : m_extra)
        section(image, extra.first, extra.second);
    return image;
}
