/*
 * Declaration node for a constant array, which it owns together with the name; compiling it
 * registers the values with the generator and writes no instructions.
 */
#pragma once

#include "ZorvBaseDeclaration.h"

class ZorvIdentifier;

// var name = [ member, ... ]; members are ZorvConstantExpression nodes.
class ZorvStaticArray : public ZorvBaseDeclaration
{
public:
    ZorvStaticArray(ZorvIdentifier *name, ZorvExpressionList *members, const zorv::location &loc = noLocation());
    ~ZorvStaticArray() override;

    unsigned type() const override { return ZorvNodeKind::StaticArray; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool compile(zorv::CodeGenerator &generator, std::ostream &out) override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    ZorvIdentifier *name;
    // Null and empty lists are both refused by doCompile(), so each defined array has an element.
    ZorvExpressionList *members;
};
