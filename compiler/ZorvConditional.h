/*
 * Tree node for an if statement that owns its three child nodes and releases them in its
 * destructor.
 */
#pragma once

#include "ZorvStatement.h"

// if (condition) thenBranch [else elseBranch]
class ZorvConditional : public ZorvStatement
{
public:
    ZorvConditional(ZorvNode *condition, ZorvNode *thenBranch, ZorvNode *elseBranch,
                    const zorv::location &loc = noLocation());
    ~ZorvConditional() override;

    unsigned type() const override { return ZorvNodeKind::Conditional; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    // doCompile refuses a null condition or thenBranch with an error.
    ZorvNode *condition;
    ZorvNode *thenBranch;
    // Null without an else; toString and doCompile then leave that part out.
    ZorvNode *elseBranch;
};
