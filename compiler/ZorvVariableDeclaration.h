/*
 * Declares the node that introduces a variable, made of an identifier and an optional initializer,
 * both owned by the node.
 */
#pragma once

#include "ZorvBaseDeclaration.h"

// A forward declaration is enough, because the header only uses pointers to this class.
class ZorvIdentifier;

// var name [= initializer]; also a function argument.
class ZorvVariableDeclaration : public ZorvBaseDeclaration
{
public:
    ZorvVariableDeclaration(ZorvIdentifier *name, ZorvNode *initializer, const zorv::location &loc = noLocation());
    ~ZorvVariableDeclaration() override;

    unsigned type() const override { return ZorvNodeKind::VariableDeclaration; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    // Released by the destructor. A null name makes doCompile fail with an error.
    ZorvIdentifier *name;
    // Null without an initial value.
    ZorvNode *initializer;
};
