#pragma once

#include "ZorvAssignment.h"

// target op value with op = (317) or a compound assignment (291 to 300).
class ZorvAssignmentExpression : public ZorvAssignment
{
public:
    ZorvAssignmentExpression(int op, ZorvNode *target, ZorvNode *value, const zorv::location &loc = noLocation());
    ~ZorvAssignmentExpression() override;

    unsigned type() const override { return ZorvNodeKind::AssignmentExpression; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    int op;
    ZorvNode *target;
    ZorvNode *value;
};
