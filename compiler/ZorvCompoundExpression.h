#pragma once

#include "ZorvExpression.h"

// A comma-separated expression list; every parenthesised expression and
// every condition is one, even with a single member.
class ZorvCompoundExpression : public ZorvExpression
{
public:
    explicit ZorvCompoundExpression(const zorv::location &loc = noLocation());
    explicit ZorvCompoundExpression(ZorvNode *first, const zorv::location &loc = noLocation());
    ~ZorvCompoundExpression() override;

    // Takes ownership of the member.
    void append(ZorvNode *member) { expressions.push_back(member); }

    unsigned type() const override { return ZorvNodeKind::CompoundExpression; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool compile(zorv::CodeGenerator &generator, std::ostream &out) override;
    bool isConstant(const zorv::SymbolQueries &symbols) const override;
    uint32_t constantValue(const zorv::SymbolQueries &symbols) const override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    ZorvNodeList expressions;
};
