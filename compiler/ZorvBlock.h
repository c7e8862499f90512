#pragma once

#include "ZorvStatement.h"

// A sequence of statements: a statement list or the root of a file.
class ZorvBlock : public ZorvStatement
{
public:
    explicit ZorvBlock(const zorv::location &loc = noLocation());
    explicit ZorvBlock(ZorvNode *first, const zorv::location &loc = noLocation());
    ~ZorvBlock() override;

    // Takes ownership of the statement.
    void append(ZorvNode *statement) { statements.push_back(statement); }

    unsigned type() const override { return ZorvNodeKind::Block; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool compile(zorv::CodeGenerator &generator, std::ostream &out) override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    ZorvNodeList statements;
};
