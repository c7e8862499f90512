#pragma once

#include "ZorvStatement.h"

class ZorvCompoundBlock;
class ZorvIdentifier;

// var name(var a, ...) body, or a prototype without body.
class ZorvFunctionDeclaration : public ZorvStatement
{
public:
    ZorvFunctionDeclaration(ZorvIdentifier *name, ZorvDeclarationList *arguments, ZorvCompoundBlock *body,
                            const zorv::location &loc = noLocation());
    ~ZorvFunctionDeclaration() override;

    unsigned type() const override { return ZorvNodeKind::FunctionDeclaration; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    ZorvIdentifier *name;
    // ZorvVariableDeclaration entries; null without arguments.
    ZorvDeclarationList *arguments;
    // Null for a prototype.
    ZorvCompoundBlock *body;
};
