/*
 * Declares the expression node for a call, from its parsed parts to the two passes that process
 * them.
 */
#pragma once

#include "ZorvExpression.h"

// callee(arguments); arguments is null for an empty argument list.
class ZorvFunctionCall : public ZorvExpression
{
public:
    ZorvFunctionCall(ZorvNode *callee, ZorvExpressionList *arguments, const zorv::location &loc = noLocation());
    ~ZorvFunctionCall() override;

    unsigned type() const override { return ZorvNodeKind::FunctionCall; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    ZorvNode *callee;
    // Entries may be replaced in place by preprocess, so pointers to them should not be kept
    // across that pass.
    ZorvExpressionList *arguments;
};
