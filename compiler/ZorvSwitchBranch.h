/*
 * Statement node for one label and its body, filled by ZorvSwitchBlock::setBody() as it hands out
 * the statements.
 */
#pragma once

#include "ZorvStatement.h"

class ZorvBlock;
class ZorvConstantExpression;

// case value : or default : with the statements that follow it.
class ZorvSwitchBranch : public ZorvStatement
{
public:
    // Takes ownership of both pointers, and either may be null.
    ZorvSwitchBranch(ZorvConstantExpression *caseValue, ZorvBlock *body, const zorv::location &loc = noLocation());
    ~ZorvSwitchBranch() override;

    unsigned type() const override { return ZorvNodeKind::SwitchBranch; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool compile(zorv::CodeGenerator &generator, std::ostream &out) override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    // Null for the default branch.
    ZorvConstantExpression *caseValue;
    // Null until a first statement is added, so code that walks branches has to test it.
    ZorvBlock *body;
};
