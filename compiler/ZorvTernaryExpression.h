/*
 * Declares the syntax-tree node for a conditional expression, with the condition and its two
 * alternatives as child nodes. Like other expressions it can be dumped, preprocessed, asked
 * whether it is constant and for its value, and compiled. The private helper takes the same symbol
 * queries as the two constant methods.
 */
#pragma once

#include "ZorvExpression.h"

// condition ? ifTrue : ifFalse
class ZorvTernaryExpression : public ZorvExpression
{
public:
    ZorvTernaryExpression(ZorvNode *condition, ZorvNode *ifTrue, ZorvNode *ifFalse,
                          const zorv::location &loc = noLocation());
    ~ZorvTernaryExpression() override;

    unsigned type() const override { return ZorvNodeKind::Ternary; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool isConstant(const zorv::SymbolQueries &symbols) const override;
    uint32_t constantValue(const zorv::SymbolQueries &symbols) const override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    ZorvNode *condition;
    ZorvNode *ifTrue;
    ZorvNode *ifFalse;

private:
    const ZorvNode *selectedBranch(const zorv::SymbolQueries &symbols) const;
};
