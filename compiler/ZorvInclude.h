#pragma once

#include "ZorvStatement.h"

#include <memory>
#include <string>

namespace zorv {
class Driver;
}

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
    bool compile(zorv::CodeGenerator &generator, std::ostream &out) override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    // The name stood in angle brackets.
    bool angleBrackets = false;
    std::string name;
    // Null until the include pass sets it. A shared pointer only so that the
    // driver's deleter is fixed where the driver is created.
    std::shared_ptr<zorv::Driver> includedDriver;
};
