#pragma once

#include "ZorvStatement.h"

#include <memory>
#include <string>

namespace zorv {
class Driver;
}

namespace zorv {
class CodeGenerator;
// Where an include names a file: a rooted name as it is; a quoted name next to
// the including file first; then next to each registered source file. Empty
// when no regular file is there.
std::string resolveInclude(const CodeGenerator &generator, const std::string &name, const std::string &includingFile,
                           bool angleBrackets);
} // namespace zorv

// An include line. The include pass parses the named file with a driver of
// its own and hands it to this node, which then owns it and its tree.
class ZorvInclude : public ZorvStatement
{
public:
    // text is the scanned file name followed by its closing '"' or '>'.
    explicit ZorvInclude(const std::string &text, const zorv::location &loc = noLocation());

    unsigned type() const override { return ZorvNodeKind::Include; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool compile(zorv::CodeGenerator &generator, std::ostream &out) override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    // Includes nest at most this deep.
    static constexpr size_t MaxIncludeDepth = 32;
    // The name stood in angle brackets.
    bool angleBrackets = false;
    std::string name;
    // Null until the include pass sets it. A shared pointer only so that the
    // driver's deleter is fixed where the driver is created.
    std::shared_ptr<zorv::Driver> includedDriver;
};
