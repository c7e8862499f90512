#pragma once

#include "ZorvStatement.h"

class ZorvSwitchBranch;

// switch (subject) { case ...: ... default: ... }
class ZorvSwitchBlock : public ZorvStatement
{
public:
    explicit ZorvSwitchBlock(ZorvNode *subject, const zorv::location &loc = noLocation());
    ~ZorvSwitchBlock() override;

    // Takes ownership of the parsed body and sorts its statements into the
    // branches. Returns (and stores) the valid flag.
    bool setBody(ZorvNode *statement);

    unsigned type() const override { return ZorvNodeKind::SwitchBlock; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    ZorvNode *subject;
    bool valid = false;
    std::vector<ZorvSwitchBranch *> branches;
    // Statements found before the first branch; kept, never compiled.
    ZorvNodeList strayStatements;
};
