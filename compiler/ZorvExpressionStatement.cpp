#include "ZorvExpressionStatement.h"

ZorvExpressionStatement::ZorvExpressionStatement(ZorvNode *expression, const zorv::location &loc)
    : ZorvStatement(loc), expression(expression)
{
}

ZorvExpressionStatement::~ZorvExpressionStatement()
{
    release(expression);
}

std::string ZorvExpressionStatement::toString() const
{
    return "statement(<" + textOf(expression) + ">)";
}

void ZorvExpressionStatement::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("ExpressionStatement", indent, depth, out,
                  [&] { dumpChild(expression, indent, depth + 1, out); });
}

bool ZorvExpressionStatement::compile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("expression statement");
}

bool ZorvExpressionStatement::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return false;
}
