/*
 * Wrapper node that owns one expression and lets it compile only through the constant shortcut or
 * as one of the few node types doCompile accepts.
 */
#pragma once

#include "ZorvExpression.h"

// An expression that must fold: case values and static array members.
class ZorvConstantExpression : public ZorvExpression
{
public:
    explicit ZorvConstantExpression(ZorvNode *expression, const zorv::location &loc = noLocation());
    ~ZorvConstantExpression() override;

    unsigned type() const override { return ZorvNodeKind::ConstantExpression; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool compile(zorv::CodeGenerator &generator, std::ostream &out) override;
    bool isConstant(const zorv::SymbolQueries &symbols) const override;
    uint32_t constantValue(const zorv::SymbolQueries &symbols) const override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    // Released by the destructor. preprocess hands this pointer to substitute, so do not rely on
    // one copied before that pass.
    ZorvNode *expression;
};
