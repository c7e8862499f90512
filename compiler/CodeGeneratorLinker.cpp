// The image writer and linker: header, vectors, global initialisation,
// data pool, fixups, data symbols and debug locations.
#include "CodeGenerator.h"

#include "InstructionSet.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <iomanip>
#include <limits>

namespace zorv {

namespace {

// Section lengths are stored in 16-bit fields, so every section is checked against this before its
// size is cast down.
constexpr uint32_t SectionLimit = std::numeric_limits<uint16_t>::max();
constexpr uint32_t CallRange = 0x10000;   // `call` keeps the low 16 bits of its target
// Byte offset of the code section's length: the sixth 16-bit field that writeHeader() writes,
// filled in by link().
constexpr uint32_t LengthField = 10;
constexpr uint32_t VectorTable = 12;
// Seven 32-bit words, and three for a symbol record below. Both must match what link() writes per
// record, since the section lengths are computed from them.
constexpr uint32_t DebugRecordSize = 28;
constexpr uint32_t SymbolRecordSize = 12;

enum SymbolType : uint32_t { SymbolLiteral = 1, SymbolLiteralArray = 2, SymbolNumberArray = 3 };

// A debug file name relative to the main script's directory, with "/".
std::string relativeDebugPath(const std::string &file, const std::string &mainFile)
{
    namespace fs = boost::filesystem;
    if (file.empty())
        return file;   // a node made without a location
    boost::system::error_code ec;
    const fs::path base = fs::absolute(fs::path(mainFile), ec).lexically_normal().parent_path();
    const fs::path target = fs::absolute(fs::path(file), ec).lexically_normal();
    const fs::path relative = target.lexically_relative(base);
    // Without a common root there is no relative form: keep the full path.
    return relative.empty() ? target.generic_string() : relative.generic_string();
}

std::string sectionTooLarge(const char *what, uint64_t size)
{
    return std::string(what) + " is " + std::to_string(size) + " bytes, more than the image format's limit of "
         + std::to_string(SectionLimit) + " bytes";
}

} // namespace

// Must run first on a stream at position 0, since link() seeks to fixed offsets in this header. It
// also empties the data pool and its tables, so literals and arrays may only be defined
// afterwards.
bool CodeGenerator::writeHeader(std::ostream &out, bool debug, bool flag)
{
    m_debug = debug ? 1 : 0;
    writeU16(out, 0xFFFE);
    writeU16(out, 0xA0A1);
    writeU16(out, 5);
    writeU16(out, uint16_t((debug ? 1 : 0) | (flag ? 2 : 0)));
    writeBytes(out, "BC", 2);
    // Placeholder for the code section's length, followed by 24 bytes for the vectors; link()
    // overwrites both.
    writeU16(out, 0);
    const uint8_t zeros[24] = {};
    writeBytes(out, zeros, sizeof zeros);
    m_literals.clear();
    m_arrays.clear();
    m_pool.clear();
    m_bssSize = 0;
    m_linkWarnings.clear();
    return true;
}

// Chooses which debug records go into the image and computes the exact byte size of their section.
// If all fit, all are kept; otherwise whole functions are dropped and a warning is added, but
// linking goes on.
CodeGenerator::DebugTable CodeGenerator::debugTable(const std::string &mainFile, uint32_t codeEnd)
{
    // Every record, the files in the order they first occur.
    std::unordered_map<std::string, uint32_t> fileIndex;
    std::vector<std::string> names;
    std::vector<uint32_t> fileOf;
    fileOf.reserve(m_debugRecords.size());
    for (const DebugRecord &record : m_debugRecords) {
        // emplace() leaves an existing entry alone, so a file keeps the index of its first
        // occurrence. fileOf runs parallel to m_debugRecords.
        const auto added = fileIndex.emplace(record.file, uint32_t(names.size()));
        if (added.second)
            names.push_back(relativeDebugPath(record.file, mainFile));
        fileOf.push_back(added.first->second);
    }
    auto fileCost = [&names](uint32_t file) { return 4 + uint64_t(names[file].size()); };

    DebugTable table;
    // The 8 bytes are the two counts, of files and of records. Two files with 10-character names
    // and 100 records take 8 + 2800 + 28 = 2836 bytes. More than 2340 records cannot fit, whatever
    // the names.
    uint64_t size = 8 + uint64_t(m_debugRecords.size()) * DebugRecordSize;
    for (uint32_t file = 0; file < names.size(); ++file)
        size += fileCost(file);
    if (size <= SectionLimit) {
        table.files = std::move(names);
        table.size = uint32_t(size);
        // The table holds pointers into m_debugRecords, so that vector must not change until
        // link() has written the section.
        for (size_t i = 0; i < m_debugRecords.size(); ++i)
            table.records.push_back({&m_debugRecords[i], fileOf[i]});
        return table;
    }

    // Too many locations for the table's 16-bit length: keep those of whole
    // functions, in code order, as long as they fit. A record that lies in
    // no single function (the program as a whole) goes with the rest.
    std::vector<std::pair<uint32_t, std::string>> functions;
    for (const auto &entry : m_functionTable)
        if (entry.second.address != Undefined)
            functions.emplace_back(entry.second.address, entry.first);
    // Sorted by address, because the search below takes each function to reach up to the start of
    // the next one.
    std::sort(functions.begin(), functions.end());
    const size_t none = functions.size();
    std::vector<std::vector<size_t>> recordsOf(functions.size());
    for (size_t i = 0; i < m_debugRecords.size(); ++i) {
        const DebugRecord &record = m_debugRecords[i];
        // Finds the first function that starts after the record; the one before it is the owner.
        // With functions at 100 and 200, a record starting at 150 belongs to the first, but only
        // if it ends by 200. One starting at 50 has no owner.
        auto after = std::upper_bound(functions.begin(), functions.end(), record.start,
                                      [](uint32_t start, const auto &f) { return start < f.first; });
        const size_t owner = after == functions.begin() ? none : size_t(after - functions.begin()) - 1;
        const uint32_t ownerEnd = after == functions.end() ? codeEnd : after->first;
        if (owner != none && record.end <= ownerEnd)
            recordsOf[owner].push_back(i);
    }

    std::vector<bool> keep(m_debugRecords.size(), false);
    // Maps an index in names to the index in the shortened file list; -1 means no kept function
    // has needed the file yet.
    std::vector<int64_t> newIndex(names.size(), -1);
    std::vector<std::string> dropped;
    uint64_t kept = 8;
    size_t keptFunctions = 0;
    for (size_t f = 0; f < functions.size(); ++f) {
        uint64_t cost = uint64_t(recordsOf[f].size()) * DebugRecordSize;
        std::vector<uint32_t> newFiles;
        for (size_t i : recordsOf[f]) {
            const uint32_t file = fileOf[i];
            // A file name is paid for by the first kept function that uses it. Three records in a
            // new file with a 10-character name cost 84 + 14 = 98 bytes; the next such function in
            // that file costs 84.
            if (newIndex[file] < 0 && std::find(newFiles.begin(), newFiles.end(), file) == newFiles.end()) {
                newFiles.push_back(file);
                cost += fileCost(file);
            }
        }
        // A function that does not fit is passed over, not the end of the search: a smaller one
        // behind it may still be kept. Its new files are not entered in newIndex, so a later
        // function pays for them itself.
        if (kept + cost > SectionLimit) {
            dropped.push_back(functions[f].second);
            continue;
        }
        kept += cost;
        ++keptFunctions;
        for (uint32_t file : newFiles) {
            newIndex[file] = int64_t(table.files.size());
            table.files.push_back(names[file]);
        }
        for (size_t i : recordsOf[f])
            keep[i] = true;
    }
    // Kept records stay in their original order. Every file they use got its new index in the loop
    // above.
    for (size_t i = 0; i < m_debugRecords.size(); ++i)
        if (keep[i])
            table.records.push_back({&m_debugRecords[i], uint32_t(newIndex[fileOf[i]])});
    table.size = uint32_t(kept);

    std::string list;
    // Joins the names as "a, b and c".
    for (size_t i = 0; i < dropped.size(); ++i)
        list += (i == 0 ? "" : i + 1 == dropped.size() ? " and " : ", ") + dropped[i];
    std::ostringstream text;
    text << "the debug location table would be " << size << " bytes, more than the image format's limit of "
         << SectionLimit << " bytes, so the image keeps the source locations of " << keptFunctions << " of "
         << functions.size() << " functions";
    // The list can be empty: leaving out the records without an owner may already be enough to
    // make the rest fit.
    if (!dropped.empty())
        text << "; " << list << (dropped.size() == 1 ? " has" : " have")
             << " no source stepping and can be debugged in the listing only";
    m_linkWarnings.push_back(text.str());
    return table;
}

// Completes the image in a fixed order: finish the code, check all sizes, fill in the header,
// append the pool, patch the fixups, then append the symbol and debug sections. Undefined
// references surface only while patching, so on a false result the stream may already hold part of
// the image.
bool CodeGenerator::link(const std::string &mainFile, std::ostream &out, std::string &error)
{
    if (m_vectors[0] == 0) {
        error = "undefined reference to 'main'";
        return false;
    }

    // A fold or a dropped jump at the very end of the code can leave bytes
    // behind the put position; make them code (`nop`) rather than let them
    // trail the image.
    while (position(out) < m_highWater)
        emitOp(isa::NOP, out);

    const std::string init = m_globalInit.str();
    if (!init.empty()) {
        // Global initialisers run before main: their code goes behind the functions, the entry
        // vector is pointed at it, and it ends with a jump to main. This has to happen before the
        // end of the code is measured.
        const uint32_t p = position(out);
        writeBytes(out, init.data(), init.size());
        jump(functionAddress("main"), out);
        m_vectors[0] = p;
    }
    m_vectors[5] = bsp().abiWordSize() * uint32_t(m_globals.size());

    const uint32_t end = position(out);
    // The length counts from the vector table, so the code may end at offset 65547 at most (12 +
    // 65535).
    if (end - VectorTable > SectionLimit) {
        error = sectionTooLarge("the code section", end - VectorTable);
        return false;
    }
    for (const std::string &name : m_calledFunctions) {
        const uint32_t address = functionAddress(name);
        // The section check does not cover this: code may extend a little past offset 65535, and a
        // target of 65536 would be cut to 0. Functions without an address are left to the fixup
        // loop, which reports them.
        if (address != Undefined && address >= CallRange) {
            error = "call target " + name + " at " + std::to_string(address)
                  + " lies beyond the 65535-byte reach of a call";
            return false;
        }
    }
    if (m_pool.size() > SectionLimit) {
        error = sectionTooLarge("the data pool", m_pool.size());
        return false;
    }
    // At 12 bytes per record this allows 5461 literals and arrays together.
    if ((m_literals.size() + m_arrays.size()) * SymbolRecordSize > SectionLimit) {
        error = sectionTooLarge("the data symbol table", (m_literals.size() + m_arrays.size()) * SymbolRecordSize);
        return false;
    }

    DebugTable debug;
    if (m_debug)
        debug = debugTable(mainFile, end);

    m_textSize = end - CodeStart;
    m_bssSize += m_vectors[5];
    seek(out, LengthField);
    writeU16(out, uint16_t(end - VectorTable));
    seek(out, VectorTable);
    for (uint32_t word : m_vectors)
        writeU32(out, word);
    // The pool must follow the code directly, so return from the header first.
    seek(out, end);

    if (!m_pool.empty()) {
        m_dataSize = uint32_t(m_pool.size());
        writeBytes(out, "DT", 2);
        writeU16(out, uint16_t(m_pool.size()));
        writeBytes(out, m_pool.data(), m_pool.size());
    }
    // The fixups below move the put position back into the code; this is where the symbol section
    // has to continue.
    const uint32_t symbols = position(out);

    // Fixups in name order, so that an error names the same function each time.
    const std::map<std::string, std::vector<CallFixup>> calls(m_callFixups.begin(), m_callFixups.end());
    for (const auto &entry : calls) {
        const uint32_t address = functionAddress(entry.first);
        if (address == Undefined) {
            error = "undefined reference to " + entry.first;
            return false;
        }
        for (const CallFixup &fixup : entry.second) {
            seek(out, fixup.position);
            // Writes the whole call again over the placeholder, with the same word count.
            emitCall(address, fixup.words, out);
        }
    }
    const std::map<std::string, std::vector<AddressFixup>> addresses(m_addressFixups.begin(), m_addressFixups.end());
    for (const auto &entry : addresses) {
        const uint32_t address = functionAddress(entry.first);
        if (address == Undefined) {
            error = "undefined reference to " + entry.first;
            return false;
        }
        for (const AddressFixup &fixup : entry.second) {
            // Skips the bytes ahead of the address: opcode and register for `sto`, only the opcode
            // for `spvi`. An instruction at 200 gets its address at 202 or 201.
            if (fixup.opcode == isa::STO) {
                seek(out, fixup.position + 2);
            } else if (fixup.opcode == isa::SPVI) {
                seek(out, fixup.position + 1);
            } else {
                error = "optimization bug - opcode " + std::to_string(fixup.opcode) + " unsupported";
                return false;
            }
            writeU32(out, address);
        }
    }

    seek(out, symbols);
    // Written even without records, unlike the data section. Offsets are relative to the pool, not
    // machine addresses.
    writeBytes(out, "TS", 2);
    writeU16(out, uint16_t((m_literals.size() + m_arrays.size()) * SymbolRecordSize));
    for (const auto &literal : m_literals) {
        writeU32(out, literal.second.offset);
        writeU32(out, SymbolLiteral);
        writeU32(out, literal.second.length);
    }
    for (const auto &array : m_arrays) {
        writeU32(out, array.second.offset);
        writeU32(out, array.second.numbers ? SymbolNumberArray : SymbolLiteralArray);
        writeU32(out, array.second.count);
    }
    if (!m_debug)
        return true;

    writeBytes(out, "DS", 2);
    // The layout from here on must add up to the size computed in debugTable(): file count, length
    // and name per file, record count, seven words per record.
    writeU16(out, uint16_t(debug.size));
    writeU32(out, uint32_t(debug.files.size()));
    for (const std::string &file : debug.files) {
        writeU32(out, uint32_t(file.size()));
        writeBytes(out, file.data(), file.size());
    }
    writeU32(out, uint32_t(debug.records.size()));
    for (const DebugTable::Entry &entry : debug.records) {
        const DebugRecord &record = *entry.record;
        writeU32(out, record.start);
        writeU32(out, record.end);
        writeU32(out, entry.file);
        writeU32(out, record.firstLine);
        writeU32(out, record.firstColumn);
        writeU32(out, record.lastLine);
        writeU32(out, record.lastColumn);
    }
    return true;
}

// Reports the sizes that link() computed, so it is meaningful only after linking. The short form
// reads like "120 / 16 / 8".
std::string CodeGenerator::sizeSummary(bool withHeader) const
{
    std::ostringstream text;
    if (!withHeader) {
        text << m_textSize << " / " << m_dataSize << " / " << m_bssSize;
        return text.str();
    }
    // setw() applies to the next item only, hence its repetition for each column.
    text << std::setw(9) << "text" << std::setw(9) << "data" << std::setw(9) << "bss" << "\n"
         << std::setw(9) << m_textSize << std::setw(9) << m_dataSize << std::setw(9) << m_bssSize << "\n";
    return text.str();
}

} // namespace zorv
