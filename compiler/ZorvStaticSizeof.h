/*
 * Leaf expression for the target's word size; it has no child nodes and is constant whatever the
 * symbol tables hold.
 */
#pragma once

#include "ZorvExpression.h"
#include "ZorvTokens.h"

// sizeof(var): the word size of the target.
class ZorvStaticSizeof : public ZorvExpression
{
public:
    explicit ZorvStaticSizeof(int typeCode = ZorvToken::Lex_VAR, const zorv::location &loc = noLocation());

    unsigned type() const override { return ZorvNodeKind::StaticSizeof; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool isConstant(const zorv::SymbolQueries &symbols) const override;
    uint32_t constantValue(const zorv::SymbolQueries &symbols) const override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    // Type token given to the constructor; the size is wordSize() whatever this holds.
    int typeCode;
};
