/*
 * Declares the statement node that carries a for loop's initialiser declarations through
 * preprocessing and then compilation.
 */
#pragma once

#include "ZorvStatement.h"

// Declarations in the initialisation part of a for loop.
class ZorvForLoopDeclarations : public ZorvStatement
{
public:
    explicit ZorvForLoopDeclarations(ZorvDeclarationList *declarations, const zorv::location &loc = noLocation());
    ~ZorvForLoopDeclarations() override;

    unsigned type() const override { return ZorvNodeKind::ForLoopDeclarations; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    // Both compile and doCompile are overridden here, whereas the function call and function
    // declaration nodes replace only doCompile.
    bool compile(zorv::CodeGenerator &generator, std::ostream &out) override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    ZorvDeclarationList *declarations;
};
