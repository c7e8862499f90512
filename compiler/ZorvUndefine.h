/*
 * Declares the statement node that drops a definition by its key while the tree is being
 * preprocessed.
 */
#pragma once

#include "ZorvStatement.h"

#include <string>

// An undef line.
class ZorvUndefine : public ZorvStatement
{
public:
    explicit ZorvUndefine(const std::string &key, const zorv::location &loc = noLocation());

    unsigned type() const override { return ZorvNodeKind::Undefine; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    // Overridden along with doCompile, so either entry succeeds without output.
    bool compile(zorv::CodeGenerator &generator, std::ostream &out) override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    // Used unchanged as the key to erase.
    std::string key;
};
