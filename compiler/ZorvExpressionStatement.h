/*
 * Declares the node that turns an expression into a statement; it may also stand as a clause of a
 * for loop.
 */
#pragma once

#include "ZorvStatement.h"

// expression ; (expression is null for the empty statement)
class ZorvExpressionStatement : public ZorvStatement
{
public:
    explicit ZorvExpressionStatement(ZorvNode *expression, const zorv::location &loc = noLocation());
    ~ZorvExpressionStatement() override;

    unsigned type() const override { return ZorvNodeKind::ExpressionStatement; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool compile(zorv::CodeGenerator &generator, std::ostream &out) override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    // Handed to release() by the destructor. ZorvForLoop reads it directly to find its test, so
    // null must keep meaning "no expression".
    ZorvNode *expression;
};
