/*
 * Tree node for a braced block that owns its declaration list and body and releases both in its
 * destructor.
 */
#pragma once

#include "ZorvStatement.h"

class ZorvBlock;

// { declarations statements }; either part may be missing.
class ZorvCompoundBlock : public ZorvStatement
{
public:
    ZorvCompoundBlock(ZorvDeclarationList *declarations, ZorvBlock *body, const zorv::location &loc = noLocation());
    ~ZorvCompoundBlock() override;

    unsigned type() const override { return ZorvNodeKind::CompoundBlock; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool compile(zorv::CodeGenerator &generator, std::ostream &out) override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    // Null when the block has no list, which toString shows as -1, while an empty list counts as
    // 0.
    ZorvDeclarationList *declarations;
    ZorvBlock *body;
};
