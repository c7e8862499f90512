/*
 * Tree node for a do-while loop that owns its condition and body and releases both in its
 * destructor.
 */
#pragma once

#include "ZorvLoopStatement.h"

// do body while (condition);
class ZorvDoWhileLoop : public ZorvLoopStatement
{
public:
    ZorvDoWhileLoop(ZorvNode *condition, ZorvNode *body, const zorv::location &loc = noLocation());
    ~ZorvDoWhileLoop() override;

    unsigned type() const override { return ZorvNodeKind::DoWhileLoop; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    ZorvNode *condition;
    // May be null, which doCompile treats as an empty body; the condition is required.
    ZorvNode *body;
};
