/*
 * Declares the node for an operator written before its operand. The public methods cover dumping,
 * preprocessing, folding and compiling, while the private pair serves the address-of operator.
 */
#pragma once

#include "ZorvExpression.h"

// Prefix operator: ++ -- & ! - + * ~ (codes 315, 316, 318, 319, 320, 321,
// 323, 325).
class ZorvUnaryOp : public ZorvExpression
{
public:
    ZorvUnaryOp(int op, ZorvNode *operand, const zorv::location &loc = noLocation());
    ~ZorvUnaryOp() override;

    unsigned type() const override { return ZorvNodeKind::UnaryOp; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool isConstant(const zorv::SymbolQueries &symbols) const override;
    uint32_t constantValue(const zorv::SymbolQueries &symbols) const override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    // A ZorvToken code; doCompile reports codes it does not handle.
    int op;
    // Owned and released by the destructor. Without an operand doCompile prints an error.
    ZorvNode *operand;

private:
    bool isConstantAddress(const zorv::SymbolQueries &symbols) const;
    uint32_t addressValue(const zorv::SymbolQueries &symbols) const;
};
