/*
 * Reads a finished image back from its bytes and collects every inconsistency it meets as text in
 * an ImageReport. The check goes through the image in file order: header, vectors, code, then the
 * DT, TS and DS sections, with one cursor moving from section to section. It carries on after most
 * problems and returns early only where the following offsets could not be relied on. Code is
 * decoded linearly with the shared instruction table, and the decoded instructions then serve as
 * the set of valid jump targets.
 */
#include "ImageChecker.h"

#include "InstructionSet.h"

#include <set>
#include <sstream>

namespace zorv::test {

namespace {

// Low byte first: the bytes FE FF give 0xFFFE. The casts to uint8_t keep a byte above 0x7F from
// being sign-extended into the upper half. Nothing is bounds-checked, so the caller must know that
// at + 1 is inside the image.
uint16_t u16At(const std::string &bytes, size_t at)
{
    return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

// Reads four bytes without a bounds check; callers test the size first.
uint32_t u32At(const std::string &bytes, size_t at)
{
    return isa::readU32(reinterpret_cast<const uint8_t *>(bytes.data()) + at);
}

} // namespace

std::string formatInstruction(const DecodedInstruction &instruction)
{
    const isa::InstructionInfo &info = isa::info(instruction.opcode);
    std::ostringstream text;
    text << (info.mnemonic ? info.mnemonic : "???");
    // A `tbl` holds more operands than its table entry declares, so the general loop below would
    // cut off its words.
    if (instruction.opcode == isa::TBL) {
        text << " " << (instruction.operands.empty() ? 0 : instruction.operands[0]) << " [";
        for (size_t i = 1; i < instruction.operands.size(); ++i)
            text << (i > 1 ? ", " : "") << instruction.operands[i];
        text << "]";
        return text.str();
    }
    for (size_t i = 0; i < instruction.operands.size() && i < info.operandCount; ++i) {
        text << (i ? ", " : " ");
        const uint32_t value = instruction.operands[i];
        // A register number without a name is printed as a plain number.
        if (info.operands[i] == isa::Operand::Reg && isa::registerName(value))
            text << isa::registerName(value);
        else
            text << value;
    }
    return text.str();
}

std::vector<DecodedInstruction> decodeCode(const std::string &image, uint32_t from, uint32_t to,
                                           std::vector<std::string> *problems)
{
    std::vector<DecodedInstruction> code;
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(image.data());
    uint32_t at = from;
    // A `to` beyond the image decodes nothing; the check after the loop then reports that the
    // decode stopped at `from`.
    while (at < to && to <= image.size()) {
        const size_t length = isa::instructionLength(bytes + at, to - at);
        if (length == 0) {
            if (problems) {
                std::ostringstream text;
                text << "undecodable instruction (opcode " << unsigned(bytes[at]) << ") at " << at;
                problems->push_back(text.str());
            }
            // Without a length there is no telling where the next instruction begins, so the
            // decode ends here and returns what it has so far.
            return code;
        }
        DecodedInstruction instruction;
        instruction.address = at;
        instruction.opcode = bytes[at];
        instruction.length = uint32_t(length);
        const isa::InstructionInfo &info = isa::info(bytes[at]);
        // Operands follow the opcode byte without padding: an immediate takes four bytes, anything
        // else one. A register followed by an immediate is therefore read at at + 1 and at + 2.
        uint32_t operand = at + 1;
        for (unsigned i = 0; i < info.operandCount; ++i) {
            if (info.operands[i] == isa::Operand::Imm) {
                instruction.operands.push_back(isa::readU32(bytes + operand));
                operand += 4;
            } else {
                instruction.operands.push_back(bytes[operand]);
                operand += 1;
            }
        }
        // The count byte is already operand 0 from the loop above. Its words start at at + 2, so a
        // count of 2 reads them at at + 2 and at + 6.
        if (instruction.opcode == isa::TBL) {
            for (unsigned i = 0; i < bytes[at + 1]; ++i)
                instruction.operands.push_back(isa::readU32(bytes + at + 2 + 4 * i));
        }
        code.push_back(std::move(instruction));
        at += uint32_t(length);
    }
    if (at != to && problems)
        problems->push_back("code decode ends at " + std::to_string(at) + ", not at " + std::to_string(to));
    return code;
}

std::string ImageReport::problemText() const
{
    std::string text;
    for (const std::string &problem : problems)
        text += problem + "\n";
    return text;
}

std::string ImageReport::listing() const
{
    std::string text;
    for (const DecodedInstruction &instruction : code)
        text += formatInstruction(instruction) + "\n";
    return text;
}

// Matches only the first byte of an instruction, so an address inside one gives null. The pointer
// refers into `code` and is valid only while the report lives and that vector is unchanged.
const DecodedInstruction *ImageReport::at(uint32_t address) const
{
    for (const DecodedInstruction &instruction : code) {
        if (instruction.address == address)
            return &instruction;
    }
    return nullptr;
}

ImageReport ImageChecker::check(const std::string &image)
{
    ImageReport report;
    auto problem = [&report](const std::string &text) { report.problems.push_back(text); };

    // 36 is 8 bytes of header, 4 of BC tag and length, and six 4-byte vectors. Everything read up
    // to the code depends on this test.
    if (image.size() < 36) {
        problem("image shorter than its header and vector table");
        return report;
    }
    if (u16At(image, 0) != 0xFFFE || u16At(image, 2) != 0xA0A1 || u16At(image, 4) != 5)
        problem("bad byte-order mark, magic or revision");
    report.flags = u16At(image, 6);
    if (report.flags & ~3u)
        problem("undefined flag bits set");
    if (image.compare(8, 2, "BC") != 0) {
        problem("no BC section at offset 8");
        return report;
    }
    // The BC length counts from offset 12 and so includes the 24 bytes of vectors: a length of 24
    // puts codeEnd at 36, an image with no code.
    report.codeEnd = 12 + u16At(image, 10);
    if (report.codeEnd < 36 || report.codeEnd > image.size()) {
        problem("BC length " + std::to_string(u16At(image, 10)) + " does not fit the image");
        return report;
    }
    for (int i = 0; i < 6; ++i)
        report.vectors[i] = u32At(image, 12 + 4 * i);

    report.code = decodeCode(image, 36, report.codeEnd, &report.problems);
    // Jump targets must be instructions that can run: a `tbl` is data.
    std::set<uint32_t> starts;
    for (const DecodedInstruction &instruction : report.code) {
        if (instruction.opcode != isa::TBL)
            starts.insert(instruction.address);
    }
    // Being inside the code is not enough: a target in the middle of an instruction is reported
    // too.
    auto requireStart = [&](uint32_t target, const std::string &what) {
        if (!starts.count(target))
            problem(what + " target " + std::to_string(target) + " is no instruction start");
    };
    for (const DecodedInstruction &instruction : report.code) {
        const std::string where = " at " + std::to_string(instruction.address);
        switch (instruction.opcode) {
        case isa::JMP:
            requireStart(instruction.operands[0], "jmp" + where);
            requireStart(instruction.operands[1], "jmp" + where);
            break;
        case isa::STO:
            // Storing an immediate in EIP is a jump, so its value must be a valid target.
            if (instruction.operands[0] == isa::EIP)
                requireStart(instruction.operands[1], "sto EIP" + where);
            break;
        case isa::CALL:
            // A far target is reported and its low 16 bits are still checked: 0x10024 gives this
            // problem and is then looked up as 36.
            if (instruction.operands[0] >= 0x10000)
                problem("call" + where + " beyond the 16-bit call range");
            requireStart(instruction.operands[0] & 0xFFFF, "call" + where);
            break;
        case isa::TBL:
            for (size_t i = 1; i < instruction.operands.size(); ++i)
                requireStart(instruction.operands[i], "tbl entry" + where);
            break;
        default:
            break;
        }
    }
    if (report.vectors[0] == 0)
        problem("no entry vector");
    // A zero vector counts as unset. The sixth word is kept in the report but is not treated as a
    // code address.
    for (int i = 0; i < 5; ++i) {
        if (report.vectors[i])
            requireStart(report.vectors[i], "vector " + std::to_string(i));
    }

    // The sections after the code, each in its place.
    size_t at = report.codeEnd;
    // Reads a 2-byte tag, a 16-bit length and the body. On another tag the cursor stays put, so an
    // optional section can be tried and skipped. A body of 10 bytes at offset 100 moves it to 114.
    auto section = [&](const char *tag, std::string &body) {
        if (at + 4 > image.size() || image.compare(at, 2, tag) != 0)
            return false;
        const size_t length = u16At(image, at + 2);
        if (at + 4 + length > image.size()) {
            problem(std::string(tag) + " length runs past the end of the image");
            // Moving to the end makes later sections count as absent and avoids a second report
            // about trailing bytes.
            at = image.size();
            return false;
        }
        body = image.substr(at + 4, length);
        at += 4 + length;
        return true;
    };
    report.hasPool = section("DT", report.pool);
    std::string symbols;
    if (!section("TS", symbols)) {
        problem("no TS section after the code and pool");
        return report;
    }
    if (symbols.size() % 12)
        problem("TS length is no multiple of 12");
    // An incomplete last record is left out: 30 bytes yield two records.
    for (size_t i = 0; i + 12 <= symbols.size(); i += 12)
        report.symbols.push_back({u32At(symbols, i), u32At(symbols, i + 4), u32At(symbols, i + 8)});
    if (report.hasPool != !report.symbols.empty())
        problem("DT present without TS records, or TS records without DT");
    bool arraySeen = false;
    for (const SymbolRecord &symbol : report.symbols) {
        // A literal takes its size plus a terminator, an array a count byte plus four bytes per
        // member. At offset 10 with size 3 they end at 14 and 23. The sums are 64-bit so that a
        // huge offset or size cannot wrap round and seem to fit.
        const uint64_t end = symbol.type == 1 ? uint64_t(symbol.offset) + symbol.size + 1
                                              : uint64_t(symbol.offset) + 1 + 4ull * symbol.size;
        // The order matters: the last two tests index the pool and are reached only once the
        // record is known to lie inside it.
        if (symbol.type < 1 || symbol.type > 3) {
            problem("TS record of unknown type " + std::to_string(symbol.type));
        } else if (end > report.pool.size()) {
            problem("TS record at pool offset " + std::to_string(symbol.offset) + " lies outside the pool");
        } else if (symbol.type == 1 && report.pool[symbol.offset + symbol.size] != '\0') {
            problem("literal at pool offset " + std::to_string(symbol.offset) + " is not terminated");
        } else if (symbol.type != 1 && uint8_t(report.pool[symbol.offset]) != symbol.size) {
            problem("array at pool offset " + std::to_string(symbol.offset) + " has another count");
        }
        // Literals must come before all arrays, so one array record makes every later literal a
        // problem.
        if (symbol.type == 1 && arraySeen)
            problem("literal record after an array record");
        arraySeen = arraySeen || symbol.type != 1;
    }

    std::string debug;
    report.hasDebug = section("DS", debug);
    if (report.hasDebug != bool(report.flags & 1))
        problem("DS presence does not match flag bit 0");
    if (report.hasDebug) {
        size_t p = 0;
        // Reports the truncation itself, so callers only need to stop; that is why it can serve as
        // a loop condition below.
        auto need = [&](size_t n) {
            if (p + n > debug.size()) {
                problem("DS body is truncated");
                return false;
            }
            return true;
        };
        if (need(4)) {
            const uint32_t files = u32At(debug, p);
            p += 4;
            for (uint32_t i = 0; i < files && need(4); ++i) {
                const uint32_t length = u32At(debug, p);
                p += 4;
                if (!need(length))
                    break;
                report.debugFiles.push_back(debug.substr(p, length));
                p += length;
            }
            // If the file list was cut short, `p` does not stand at the record count and the
            // records are not read.
            if (report.debugFiles.size() == files && need(4)) {
                const uint32_t records = u32At(debug, p);
                p += 4;
                if (uint64_t(records) * 28 != debug.size() - p)
                    problem("DS record count does not match its length");
                // A wrong record count does not stop the reading, so each record's 28 bytes, seven
                // 4-byte fields, are checked again here.
                for (uint32_t i = 0; i < records && need(28); ++i, p += 28) {
                    DebugLocation location{u32At(debug, p), u32At(debug, p + 4), u32At(debug, p + 8),
                                           u32At(debug, p + 12), u32At(debug, p + 16), u32At(debug, p + 20),
                                           u32At(debug, p + 24)};
                    // The range excludes its end, so `end` may equal codeEnd, while `start` may
                    // not lie in the header or vectors.
                    if (location.start < 36 || location.start >= location.end || location.end > report.codeEnd)
                        problem("debug record " + std::to_string(i) + " has a bad code range");
                    if (location.file >= files)
                        problem("debug record " + std::to_string(i) + " names no file");
                    report.debugLocations.push_back(location);
                }
            }
        }
    }
    if (at != image.size())
        problem(std::to_string(image.size() - at) + " bytes trail the last section");
    return report;
}

} // namespace zorv::test
