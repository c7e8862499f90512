#include "ZorvDriver.h"

#include "ZorvDiagnostics.h"
#include "ZorvNodes.h"
#include "ZorvParser.hpp"
#include "ZorvScanner.h"
#include "ZorvTextUtils.h"
#include <boost/filesystem.hpp>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>

namespace zorv {

namespace {

// std::regex matches by recursion, one level per character: a directive
// line is bounded before it is matched so that no input can exhaust the stack.
constexpr size_t kMaxDirectiveLength = 4096;

const auto kPatternFlags = std::regex::ECMAScript | std::regex::optimize;

bool startsWith(const std::string &text, const char *prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// "#if", "#else" and the like, however they are spelt after the '#'.
bool looksConditional(const std::string &text)
{
    size_t pos = 1;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    size_t end = pos;
    while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end])))
        ++end;
    const std::string word = text.substr(pos, end - pos);
    return word == "if" || word == "ifdef" || word == "ifndef" || word == "elif" || word == "else"
        || word == "endif";
}

// The whole stream, read in blocks straight from its buffer (as an iterator
// over it would byte by byte), into a string of the stream's size when the
// stream can tell it.
std::string readAll(std::istream &input)
{
    std::string text;
    std::streambuf *source = input.rdbuf();
    if (!source)
        return text;
    const std::streampos here = source->pubseekoff(0, std::ios::cur, std::ios::in);
    const std::streampos end = source->pubseekoff(0, std::ios::end, std::ios::in);
    if (here != std::streampos(-1) && end != std::streampos(-1)) {
        source->pubseekpos(here, std::ios::in);
        if (end > here) {
            // Straight into the text, without a copy through a block.
            const size_t size = size_t(end - here);
            text.reserve(size + 1); // room for a last line end
            text.resize(size);
            size_t filled = 0;
            std::streamsize count = 0;
            while (filled < size && (count = source->sgetn(&text[filled], std::streamsize(size - filled))) > 0)
                filled += size_t(count);
            text.resize(filled);
            if (filled < size)
                return text;
        }
    }
    char block[16384];
    std::streamsize count = 0;
    while ((count = source->sgetn(block, sizeof block)) > 0)
        text.append(block, size_t(count));
    return text;
}

// Writes over a text from its start: the line preprocessor's output is
// never longer than what it has read, but for the line end it writes after
// the last line, for which the buffer holds one byte more. Bytes that
// are already what is written are left alone, so that a mapped file's page
// gets a copy of its own only where a line changes.
class InPlaceText : public std::streambuf
{
public:
    InPlaceText(char *text, size_t capacity) : m_text(text), m_capacity(capacity) {}
    size_t written() const { return m_written; }

protected:
    std::streamsize xsputn(const char *data, std::streamsize count) override
    {
        if (count <= 0)
            return 0;
        size_t size = size_t(count);
        if (size > m_capacity - m_written)
            size = m_capacity - m_written;
        char *to = m_text + m_written;
        if (to != data && std::memcmp(to, data, size) != 0)
            std::memmove(to, data, size);
        m_written += size;
        return std::streamsize(size);
    }
    int_type overflow(int_type character) override
    {
        if (traits_type::eq_int_type(character, traits_type::eof()))
            return traits_type::not_eof(character);
        if (m_written == m_capacity)
            return traits_type::eof();
        const char byte = traits_type::to_char_type(character);
        if (m_text[m_written] != byte)
            m_text[m_written] = byte;
        ++m_written;
        return character;
    }

private:
    char *m_text;
    size_t m_capacity;
    size_t m_written = 0;
};

// A script file mapped privately into memory: it is read as it lies in the
// system's file cache (no copy, no fresh pages), and the preprocessor's
// writes over it stay in this process.
class MappedScript
{
public:
    enum Outcome { Mapped, Unopened, Unmapped };

    ~MappedScript()
    {
        if (m_data)
            munmap(m_data, m_length);
    }

    Outcome map(const std::string &path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return Unopened;
        struct stat status;
        // Pipes, devices and empty files are read as streams.
        if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) {
            ::close(fd);
            return Unmapped;
        }
        // The preprocessed text is one byte longer than the script (a line
        // end after the last line); that byte lies in the last page of the
        // mapping unless the script fills it.
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        m_size = size_t(status.st_size);
        if (m_size % page == 0) {
            ::close(fd);
            return Unmapped;
        }
        m_length = m_size + 1;
        void *data = mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
        ::close(fd);
        if (data == MAP_FAILED)
            return Unmapped;
        m_data = static_cast<char *>(data);
        return Mapped;
    }
    char *data() const { return m_data; }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_length; }

private:
    char *m_data = nullptr;
    size_t m_size = 0;
    size_t m_length = 0;
};

// Reads a text where it lies, and gives the whole pages of it that have
// been read back to the system: the scanner copies what it reads into its
// own buffer and never reads anything twice, so a long script does not stay
// in memory beside the image it becomes.
class TextReader : public std::streambuf
{
public:
    TextReader(char *text, size_t size)
    {
        setg(text, text, text + size);
        m_kept = text;
    }

protected:
    std::streamsize xsgetn(char *data, std::streamsize count) override
    {
        const std::streamsize read = std::streambuf::xsgetn(data, count);
        releaseRead();
        return read;
    }

private:
    // The text is not read again: its bytes may read as zeros from here on.
    // Large steps: releasing a few pages at a time costs more than the pages.
    void releaseRead()
    {
        static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
        const uintptr_t from = (uintptr_t(m_kept) + page - 1) / page * page;
        const uintptr_t to = uintptr_t(gptr()) / page * page;
        if (to < from + kReleaseStep)
            return;
        madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
        m_kept = reinterpret_cast<char *>(to);
    }
    static constexpr uintptr_t kReleaseStep = 512 * 1024;
    char *m_kept = nullptr;
};

} // namespace

// The directive patterns, tried in this order; each must match a whole line.
struct Driver::DirectivePatterns
{
    std::regex define{R"(#(?:\s*)define(?:\s+)([A-Za-z_]+)(?:\s+)(.*)(?:\s*))", kPatternFlags};
    std::regex undef{R"(#(?:\s*)undef(?:\s+)([A-Za-z_]+)(?:\s*))", kPatternFlags};
    std::regex ifdef{R"(#(?:\s*)(ifdef|ifndef)(?:\s+)([A-Za-z_]+))", kPatternFlags};
    std::regex ifDefined{R"(#(?:\s*)if(?:\s+)(!?)defined(?:\s*)\((?:\s*)([A-Za-z_]+)(?:\s*)\)(?:\s*))", kPatternFlags};
    std::regex ifValue{R"(#(?:\s*)(if|elif)(?:\s+)(?:\(\s*)?([A-Za-z_]+|(?:0x[0-9A-Fa-f]+)|[0-9]+)(?:\s*\)\s*)?)",
                       kPatternFlags};
    std::regex ifCompare{R"(#(?:\s*)(if|elif)(?:\s+)\((?:\s*)([A-Za-z_]+|(?:0x[0-9A-Fa-f]+)|[0-9]+)(?:\s*)([^\s]+))"
                         R"((?:\s*)([A-Za-z_]+|(?:0x[0-9A-Fa-f]+)|[0-9]+)(?:\s*)\)(?:\s*))",
                         kPatternFlags};
    std::regex elseLine{R"(#(?:\s*)else(?:\s*))", kPatternFlags};
    std::regex endif{R"(#(?:\s*)endif(?:\s*))", kPatternFlags};
};

const Driver::DirectivePatterns &Driver::patterns()
{
    static const DirectivePatterns compiled;
    return compiled;
}

// The patterns are compiled on the first directive line (a good share of a
// small compile when done for every run).
Driver::Driver(CodeGenerator *generator)
    : generator(generator)
{
}

Driver::~Driver()
{
    deleteTree();
}

bool Driver::parseFile(const std::string &path)
{
    // A directory opens as a stream on Linux and fails only on the first
    // read, so it is refused here with the same kind of message.
    boost::system::error_code ec;
    if (boost::filesystem::is_directory(path, ec)) {
        compiler_message("zcc", "error", kColourError, "%s: Is a directory\n", path.c_str());
        return false;
    }
    {
        MappedScript script;
        if (script.map(path) == MappedScript::Mapped)
            return parseText(script.data(), script.size(), script.capacity(), path);
    }
    std::ifstream file(path);
    if (!file) {
        compiler_message("zcc", "error", kColourError, "%s: No such file or directory\n", path.c_str());
        return false;
    }
    try {
        return parseStream(file, path);
    } catch (const std::ios_base::failure &) {
        compiler_message("zcc", "error", kColourError, "%s: cannot read the file\n", path.c_str());
        return false;
    }
}

bool Driver::parseString(const std::string &text, const std::string &name)
{
    std::istringstream input(text);
    return parseStream(input, name);
}

bool Driver::parseStream(std::istream &input, const std::string &name)
{
    std::string source = readAll(input);
    const size_t size = source.size();
    source.resize(size + 1); // room for a last line end
    return parseText(&source[0], size, source.size(), name);
}

bool Driver::parseText(char *text, size_t size, size_t capacity, const std::string &name)
{
    failed = false;
    // The script is held once: the preprocessed text takes the place of the
    // source as it is made, and the scanner reads it where it lies.
    size_t preprocessed = 0;
    {
        InPlaceText rewrite(text, capacity);
        std::ostream output(&rewrite);
        if (!preprocessText(std::string_view(text, size), output, name))
            return false;
        preprocessed = rewrite.written();
    }
    TextReader reader(text, preprocessed);
    std::istream input(&reader);

    // Nothing of the compiler writes to standard output: the scanner reports
    // what it cannot match as errors instead of echoing it.
    Scanner lexer(&input, nullptr);
    lexer.setDebug(traceScanning);
    scanner = &lexer;
    Parser parser(*this);
    deleteTree();
    declarationCount = 0;
    int status = 1;
    try {
        status = parser.parse();
    } catch (const std::exception &e) {
        error(e.what());
    }
    scanner = nullptr;
    return status == 0 && !failed;
}

void Driver::error(const location &loc, const std::string &message)
{
    const std::string &file = loc.begin.filename ? *loc.begin.filename : fileName;
    compiler_message("zcc", "error", kColourError, "%s:%d:%d %s\n", file.c_str(), mapLine(loc.begin.line, lineMap),
                     loc.begin.column, message.c_str());
    failed = true;
}

void Driver::error(const std::string &message)
{
    compiler_message("zcc", "error", kColourError, "%s\n", message.c_str());
    failed = true;
}

void Driver::takeDeclaration(ZorvNode *declaration, const location &loc)
{
    if (declarationCount++ == 0)
        firstDeclaration = loc;
    if (declarationSink) {
        declarationSink(declaration);
        return;
    }
    // The root belongs to the driver from its first declaration on, also
    // when a later syntax error ends the parse.
    if (root)
        root->append(declaration);
    else
        root = new ZorvBlock(declaration, loc);
}

void Driver::dumpLineMap(std::ostream &out) const
{
    zorv::dumpLineMap(out, lineMap);
}

// ---------------------------------------------------------------------------
// Line preprocessor

bool Driver::preprocess(std::istream &input, std::ostream &output, const std::string &name)
{
    return preprocessText(readAll(input), output, name);
}

bool Driver::preprocessText(std::string_view text, std::ostream &output, const std::string &name)
{
    fileName = name;
    lineMap.clear();
    localDefines.clear();
    ifStack.clear(); // only a failed run can leave blocks open
    inputLine = outputLine = 0;
    m_mapEntry = 0;

    size_t start = 0;
    std::string line;
    for (;;) {
        const size_t end = text.find('\n', start);
        line.assign(text.data() + start, (end == std::string_view::npos ? text.size() : end) - start);
        // Files saved with CR LF line ends read as they would in text mode.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty()) {
            output << '\n';
            ++outputLine;
        } else if (!processLine(line, output)) {
            return false;
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
        ++inputLine;
    }

    if (!ifStack.empty()) {
        compiler_message("zcc", "error", kColourError, "%s:%d: unterminated #if\n", fileName.c_str(),
                         ifStack.back().branches.front().line + 1);
        return false;
    }
    return true;
}

bool Driver::processLine(const std::string &line, std::ostream &output)
{
    size_t first = 0;
    while (first < line.size() && (line[first] == ' ' || line[first] == '\t'))
        ++first;
    if (first < line.size() && line[first] == '#')
        return processDirective(line.substr(first), output);

    if (!ifStack.empty())
        ++ifStack.back().branches.back().skipped;
    if (linesKept())
        writeLine(line, output);
    else
        dropLine();
    return true;
}

bool Driver::linesKept() const
{
    return ifStack.empty() || ifStack.back().currentActive();
}

void Driver::writeLine(const std::string &text, std::ostream &output)
{
    output.write(text.data(), std::streamsize(text.size())).put('\n');
    ++outputLine;
}

void Driver::dropLine()
{
    if (m_mapEntry < lineMap.size())
        ++lineMap[m_mapEntry].originalCount;
}

// Each conditional directive starts a line map entry that also counts the
// lines dropped after it, up to the next conditional directive. Without
// nested blocks this gives one entry per branch and one per #endif, in source
// order; with nesting every output line still maps to its own source line.
void Driver::startMapEntry()
{
    lineMap.push_back(LineMapEntry{inputLine + 1, outputLine + 1, 1, 0});
    m_mapEntry = lineMap.size() - 1;
}

void Driver::preprocessorError(const char *format, const std::string &argument)
{
    compiler_message("zcc", "error", kColourError, format, fileName.c_str(), inputLine + 1, argument.c_str());
}

bool Driver::passThrough(const std::string &text, std::ostream &output)
{
    if (linesKept())
        writeLine(text, output);
    else
        dropLine();
    return true;
}

bool Driver::processDirective(const std::string &text, std::ostream &output)
{
    if (text.size() > kMaxDirectiveLength) {
        if (!linesKept() && !looksConditional(text))
            return passThrough(text, output);
        preprocessorError("%s:%d: directive line too long\n");
        return false;
    }

    const bool kept = linesKept();
    const DirectivePatterns &p = patterns();
    std::smatch match;
    if (std::regex_match(text, match, p.define)) {
        // "# define" passes the conditions but the scanner would not take it.
        if (kept && !startsWith(text, "#define")) {
            preprocessorError("%s:%d: unknown directive \"%s\"\n", text);
            return false;
        }
        if (kept)
            localDefines.emplace(match[1].str(), match[2].str());
        return passThrough(text, output);
    }
    if (std::regex_match(text, match, p.undef)) {
        if (kept && !startsWith(text, "#undef")) {
            preprocessorError("%s:%d: unknown directive \"%s\"\n", text);
            return false;
        }
        if (kept) {
            localDefines.erase(match[1].str());
            defines.erase(match[1].str());
        }
        return passThrough(text, output);
    }
    if (std::regex_match(text, match, p.ifdef)) {
        const bool known = defines.count(match[2].str()) || localDefines.count(match[2].str());
        openBlock(match[1].str() == "ifdef" ? known : !known, kept);
        return true;
    }
    if (std::regex_match(text, match, p.ifDefined)) {
        const bool known = defines.count(match[2].str()) || localDefines.count(match[2].str());
        openBlock(match[1].str() == "!" ? !known : known, kept);
        return true;
    }
    if (std::regex_match(text, match, p.ifValue) || std::regex_match(text, match, p.ifCompare)) {
        const bool opening = match[1].str() == "if";
        // A condition is evaluated only where its block can be taken.
        const bool evaluate = opening ? kept : (ifStack.empty() || ifStack.back().enclosingActive);
        bool condition = false;
        if (evaluate) {
            if (match.size() == 3 || !match[4].matched) {
                int value = 0;
                if (!operandValue(match[2].str(), &value))
                    return false;
                condition = value != 0;
            } else if (!compare(match[2].str(), match[3].str(), match[4].str(), &condition)) {
                return false;
            }
        }
        if (opening) {
            openBlock(condition, kept);
            return true;
        }
        return addElif(condition);
    }
    if (std::regex_match(text, p.elseLine))
        return addElse();
    if (std::regex_match(text, p.endif))
        return closeBlock();

    // Lines the scanner reads as directives go on to the parser; anything else
    // would be lost there, so it is reported here with its line.
    if (startsWith(text, "#define") || startsWith(text, "#undef") || startsWith(text, "#include"))
        return passThrough(text, output);
    if (!kept && !looksConditional(text))
        return passThrough(text, output);
    preprocessorError("%s:%d: unknown directive \"%s\"\n", text);
    return false;
}

bool Driver::operandValue(const std::string &operand, int *value)
{
    const std::string *macro = nullptr;
    auto found = defines.find(operand);
    if (found != defines.end()) {
        macro = &found->second;
    } else {
        found = localDefines.find(operand);
        if (found != localDefines.end())
            macro = &found->second;
    }
    bool ok = false;
    *value = toInt(macro ? *macro : operand, &ok, 0);
    if (!ok && macro) {
        preprocessorError("%s:%d: token \"%s\" is not valid in preprocessor expressions\n", *macro);
        return false;
    }
    return true;
}

bool Driver::compare(const std::string &left, const std::string &op, const std::string &right, bool *result)
{
    int a = 0;
    int b = 0;
    if (!operandValue(left, &a) || !operandValue(right, &b))
        return false;
    if (op == "==")
        *result = a == b;
    else if (op == "!=")
        *result = a != b;
    else if (op == "<")
        *result = a < b;
    else if (op == ">")
        *result = a > b;
    else if (op == "<=")
        *result = a <= b;
    else if (op == ">=")
        *result = a >= b;
    else {
        preprocessorError("%s:%d: token \"%s\" is not valid in preprocessor expressions\n", op);
        return false;
    }
    return true;
}

void Driver::openBlock(bool condition, bool enclosingActive)
{
    IfBlock block;
    block.enclosingActive = enclosingActive;
    // Inside a branch that is not taken nothing of the block is taken either.
    block.anyTaken = condition || !enclosingActive;
    block.branches.push_back(IfBranch{inputLine, outputLine, 0, condition && enclosingActive});
    ifStack.push_back(std::move(block));
    startMapEntry();
}

bool Driver::addElif(bool condition)
{
    if (ifStack.empty()) {
        preprocessorError("%s:%d: #elif without #if\n");
        return false;
    }
    IfBlock &block = ifStack.back();
    if (block.elseSeen) {
        preprocessorError("%s:%d: #elif after #else\n");
        return false;
    }
    const bool active = condition && !block.anyTaken;
    block.branches.push_back(IfBranch{inputLine, outputLine, 0, active});
    if (active)
        block.anyTaken = true;
    startMapEntry();
    return true;
}

bool Driver::addElse()
{
    if (ifStack.empty()) {
        preprocessorError("%s:%d: #else without #if\n");
        return false;
    }
    IfBlock &block = ifStack.back();
    if (block.elseSeen) {
        preprocessorError("%s:%d: #else after another #else\n");
        return false;
    }
    block.branches.push_back(IfBranch{inputLine, outputLine, 0, !block.anyTaken});
    block.anyTaken = true;
    block.elseSeen = true;
    startMapEntry();
    return true;
}

bool Driver::closeBlock()
{
    if (ifStack.empty()) {
        preprocessorError("%s:%d #endif without #if\n");
        return false;
    }
    ifStack.pop_back();
    startMapEntry();
    return true;
}

void Driver::deleteTree()
{
    ZorvNode::release(root);
    root = nullptr;
}

} // namespace zorv
