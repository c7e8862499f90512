#pragma once

#include "ZorvStatement.h"

#include <string>

// A define line; a string value keeps its double quotes.
class ZorvDefine : public ZorvStatement
{
public:
    ZorvDefine(const std::string &key, const std::string &value, const zorv::location &loc = noLocation());

    // The value is a string literal.
    bool isLiteral() const;

    unsigned type() const override { return ZorvNodeKind::Define; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool compile(zorv::CodeGenerator &generator, std::ostream &out) override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    std::string key;
    std::string value;
};
