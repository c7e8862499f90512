/*
 * Declares the loop node that tests its condition before each pass.
 */
#pragma once

#include "ZorvLoopStatement.h"

// while (condition) body
class ZorvWhileLoop : public ZorvLoopStatement
{
public:
    ZorvWhileLoop(ZorvNode *condition, ZorvNode *body, const zorv::location &loc = noLocation());
    ~ZorvWhileLoop() override;

    unsigned type() const override { return ZorvNodeKind::WhileLoop; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    // Required: doCompile reports an error when it is null.
    ZorvNode *condition;
    // May be null for an empty loop. Like the condition, it is released by the destructor.
    ZorvNode *body;
};
