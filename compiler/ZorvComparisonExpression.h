#pragma once

#include "ZorvExpression.h"

// left op right with a result of 0 or 1; op is one of the comparison codes
// 306 to 314. The subclasses fix op in their constructors.
class ZorvComparisonExpression : public ZorvExpression
{
public:
    ZorvComparisonExpression(int op, ZorvNode *left, ZorvNode *right,
                             const zorv::location &loc = noLocation());
    ~ZorvComparisonExpression() override;

    unsigned type() const override { return ZorvNodeKind::Comparison; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool isConstant(const zorv::SymbolQueries &symbols) const override;
    uint32_t constantValue(const zorv::SymbolQueries &symbols) const override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    int op;
    ZorvNode *left;
    ZorvNode *right;
};
