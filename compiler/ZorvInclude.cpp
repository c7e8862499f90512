/*
 * Pulls another source file into the program at the point of the include. The preprocess pass
 * finds the file, parses it with a driver of its own, passes macros in and back out, and
 * preprocesses the resulting tree; compile later emits that same tree, so preprocess must come
 * first. A per-thread chain of open files stops includes that would never end.
 */
#include "ZorvInclude.h"
#include "CodeGenerator.h"
#include "ZorvBlock.h"
#include "ZorvCompileSupport.h"
#include "ZorvDriver.h"
#include <boost/filesystem.hpp>
#include <algorithm>

ZorvInclude::ZorvInclude(const std::string &text, const zorv::location &loc)
    : ZorvStatement(loc), name(text)
{
    // The scanner hands over the closing delimiter with the name.
    if (!name.empty() && (name.back() == '"' || name.back() == '>')) {
        // A name handed over as defs.h> is stored as defs.h with angleBrackets true; a closing
        // quote sets it to false.
        angleBrackets = name.back() == '>';
        name.pop_back();
    }
}

std::string ZorvInclude::toString() const
{
    return "include:" + name + "@" + (angleBrackets ? "abs" : "rel");
}

void ZorvInclude::dumpXml(int indent, int depth, std::ostream &out) const
{
    writeXmlIndent(indent, depth, out);
    out << "<Include ";
    writeXmlAttributes(out);
    out << " name=\"" << name << "\" relative=\"" << (angleBrackets ? "false" : "true") << "\" />\n";
}

namespace {

// The files whose includes are being processed, outermost first.
thread_local std::vector<std::string> includeChain;

// Ties a chain entry to a scope, so every return from preprocess removes it again. Copying is
// disabled because a copy would pop an entry it never pushed.
class ChainEntry
{
public:
    explicit ChainEntry(const std::string &path) { includeChain.push_back(path); }
    ~ChainEntry() { includeChain.pop_back(); }
    ChainEntry(const ChainEntry &) = delete;
    ChainEntry &operator=(const ChainEntry &) = delete;
};

bool acceptedFile(const boost::filesystem::path &path)
{
    // With an error code the query does not throw; a missing file or a directory simply gives
    // false.
    boost::system::error_code ec;
    return boost::filesystem::is_regular_file(path, ec);
}

std::string canonicalText(const std::string &path)
{
    boost::system::error_code ec;
    // Resolves links and dot segments so that two spellings of one file compare equal. If that
    // fails, the absolute path is normalised as text only.
    const boost::filesystem::path canonical = boost::filesystem::weakly_canonical(path, ec);
    return ec ? boost::filesystem::absolute(path, ec).lexically_normal().generic_string() : canonical.generic_string();
}

} // namespace

namespace zorv {

// Returns the path of the first match, or an empty string when nothing fits. Quoted names are
// tried beside the including file first; both forms then go through the directories of the
// generator's source files in order.
std::string resolveInclude(const CodeGenerator &generator, const std::string &name, const std::string &includingFile,
                           bool angleBrackets)
{
    namespace fs = boost::filesystem;
    boost::system::error_code ec;
    const fs::path requested(name);
    if (name.empty())
        return std::string();
    // A rooted path is taken as it stands and is not searched for elsewhere when it does not
    // exist.
    if (requested.has_root_directory())
        return acceptedFile(requested) ? requested.generic_string() : std::string();
    if (!angleBrackets) {
        const fs::path candidate = fs::absolute(fs::path(includingFile).parent_path() / requested, ec);
        if (!ec && acceptedFile(candidate))
            return candidate.generic_string();
    }
    for (const std::string &source : generator.sourceFiles()) {
        const fs::path candidate = (fs::path(source).parent_path() / requested).lexically_normal();
        if (acceptedFile(candidate))
            return candidate.generic_string();
    }
    return std::string();
}

} // namespace zorv

bool ZorvInclude::preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &)
{
    using namespace zorv;
    const std::string where = locationString();
    // Held in a member because compile needs the parsed tree after this pass has ended.
    includedDriver = std::make_shared<Driver>(&generator);
    const std::string path = resolveInclude(generator, name, file, angleBrackets);
    if (path.empty()) {
        pass::error("%s: %s: No such file or directory\n", where.c_str(), name.c_str());
        return false;
    }
    // A file that includes itself, directly or further down, would never
    // end; a chain this long is as good as one.
    const std::string identity = canonicalText(path);
    // The outermost source has no chain entry, so the second test is what catches it including
    // itself directly. A longer loop is caught when it comes back to a file already in the chain.
    if (std::find(includeChain.begin(), includeChain.end(), identity) != includeChain.end()
        || canonicalText(file) == identity) {
        pass::error("%s: %s: recursive #include\n", where.c_str(), name.c_str());
        return false;
    }
    if (includeChain.size() >= MaxIncludeDepth) {
        pass::error("%s: %s: #include nested too deeply\n", where.c_str(), name.c_str());
        return false;
    }
    // Added only after the search above, which would otherwise find the file itself. It lives to
    // the end of this method, because nested includes run inside the preprocess call on the last
    // line.
    ChainEntry entry(identity);
    // The included file is parsed with the macros defined so far.
    for (const auto &macro : generator.defines())
        includedDriver->defines[macro.first] = macro.second;
    if (!includedDriver->parseFile(path)) {
        pass::error("%s: %s: Invalid syntax\n", where.c_str(), name.c_str());
        return false;
    }
    // Only the file's own macros go back to the generator. This precedes preprocessing of its
    // tree, whose identifiers look their macros up there.
    for (const auto &macro : includedDriver->localDefines) {
        std::string message;
        generator.addDefine(macro.first, macro.second, &message);
        if (!message.empty())
            pass::warning("%s: %s\n", where.c_str(), message.c_str());
    }
    // A file without a tree counts as success. Its nodes are remapped with the included driver's
    // line map, not with the one passed in.
    return !includedDriver->root || includedDriver->root->preprocess(generator, includedDriver->lineMap);
}

bool ZorvInclude::compile(zorv::CodeGenerator &generator, std::ostream &out)
{
    if (!includedDriver) {
        printError("%s: cannot compiler %s - preprocessor has not been called\n", locationString().c_str(),
                   name.c_str());
        return false;
    }
    return !includedDriver->root || includedDriver->root->compile(generator, out);
}

bool ZorvInclude::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    // Since this forwards to compile, compile must not be changed to call doCompile, or the two
    // would recurse without end.
    return compile(generator, out);
}
