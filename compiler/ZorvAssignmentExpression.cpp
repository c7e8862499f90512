#include "ZorvAssignmentExpression.h"

#include "ZorvNodeNames.h"

ZorvAssignmentExpression::ZorvAssignmentExpression(int op, ZorvNode *target, ZorvNode *value,
                                                   const zorv::location &loc)
    : ZorvAssignment(loc), op(op), target(target), value(value)
{
}

ZorvAssignmentExpression::~ZorvAssignmentExpression()
{
    release(target);
    release(value);
}

std::string ZorvAssignmentExpression::toString() const
{
    return "assign <" + textOf(value) + "> to <" + textOf(target) + "> via '" + assignmentOperatorName(op) + "'";
}

void ZorvAssignmentExpression::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("AssignmentExpression", indent, depth, out, [&] {
        dumpChild(target, indent, depth + 1, out);
        dumpOperator(op, assignmentOperatorName(op), indent, depth + 1, out);
        dumpChild(value, indent, depth + 1, out);
    });
}

bool ZorvAssignmentExpression::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("assignment");
}
