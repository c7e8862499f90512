#pragma once

#include "ZorvExpression.h"

// left op right in unsigned 32-bit arithmetic. The parser builds it for
// * / % + - (codes 323, 322, 324, 321, 320); the subclasses fix the shift and
// bitwise codes in their constructors.
class ZorvBinaryOp : public ZorvExpression
{
public:
    ZorvBinaryOp(int op, ZorvNode *left, ZorvNode *right, const zorv::location &loc = noLocation());
    ~ZorvBinaryOp() override;

    unsigned type() const override { return ZorvNodeKind::BinaryOp; }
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
