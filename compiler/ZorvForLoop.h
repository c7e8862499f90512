#pragma once

#include "ZorvLoopStatement.h"

// for (init condition step) body
class ZorvForLoop : public ZorvLoopStatement
{
public:
    ZorvForLoop(ZorvNode *init, ZorvNode *condition, ZorvNode *step, ZorvNode *body,
                const zorv::location &loc = noLocation());
    ~ZorvForLoop() override;

    unsigned type() const override { return ZorvNodeKind::ForLoop; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool compile(zorv::CodeGenerator &generator, std::ostream &out) override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    // A ZorvExpressionStatement or ZorvForLoopDeclarations.
    ZorvNode *init;
    // A ZorvExpressionStatement.
    ZorvNode *condition;
    // Null when the loop has no step expression.
    ZorvNode *step;
    ZorvNode *body;
};
