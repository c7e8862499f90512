#include "ZorvConstantExpression.h"

ZorvConstantExpression::ZorvConstantExpression(ZorvNode *expression, const zorv::location &loc)
    : ZorvExpression(loc), expression(expression)
{
}

ZorvConstantExpression::~ZorvConstantExpression()
{
    release(expression);
}

std::string ZorvConstantExpression::toString() const
{
    return "const(<" + textOf(expression) + ">)";
}

void ZorvConstantExpression::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("ConstantExpression", indent, depth, out,
                  [&] { dumpChild(expression, indent, depth + 1, out); });
}

bool ZorvConstantExpression::compile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("constant expression");
}

bool ZorvConstantExpression::isConstant(const zorv::SymbolQueries &symbols) const
{
    return isFoldable(expression, symbols);
}

uint32_t ZorvConstantExpression::constantValue(const zorv::SymbolQueries &symbols) const
{
    return foldedValue(expression, symbols);
}

bool ZorvConstantExpression::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return false;
}
