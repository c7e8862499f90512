#pragma once

#include "ZorvExpression.h"

// sizeof operand: element count of a static array, the word size for a
// variable, or the length of a string literal.
class ZorvSizeof : public ZorvExpression
{
public:
    explicit ZorvSizeof(ZorvNode *operand, const zorv::location &loc = noLocation());
    ~ZorvSizeof() override;

    unsigned type() const override { return ZorvNodeKind::Sizeof; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool isConstant(const zorv::SymbolQueries &symbols) const override;
    uint32_t constantValue(const zorv::SymbolQueries &symbols) const override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    ZorvNode *operand;

private:
    // The size when the operand names a known array or variable or is a
    // literal; false (and nothing printed) otherwise.
    bool measure(const zorv::SymbolQueries &symbols, uint32_t &value) const;
};
