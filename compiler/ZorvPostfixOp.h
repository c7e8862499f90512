/*
 * Declares the node for a postfix increment or decrement, which owns its operand and yields the
 * value held before the change.
 */
#pragma once

#include "ZorvExpression.h"

// operand++ or operand-- (codes 315, 316).
class ZorvPostfixOp : public ZorvExpression
{
public:
    ZorvPostfixOp(ZorvNode *operand, int op, const zorv::location &loc = noLocation());
    ~ZorvPostfixOp() override;

    unsigned type() const override { return ZorvNodeKind::Postfix; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool isConstant(const zorv::SymbolQueries &symbols) const override;
    uint32_t constantValue(const zorv::SymbolQueries &symbols) const override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    // May be null: the debug text shows "null", folding treats it as not constant, and doCompile
    // reports an error.
    ZorvNode *operand;
    int op;
};
