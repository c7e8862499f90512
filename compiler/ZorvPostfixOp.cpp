#include "ZorvPostfixOp.h"

#include "ZorvNodeNames.h"
#include "ZorvTokens.h"

ZorvPostfixOp::ZorvPostfixOp(ZorvNode *operand, int op, const zorv::location &loc)
    : ZorvExpression(loc), operand(operand), op(op)
{
}

ZorvPostfixOp::~ZorvPostfixOp()
{
    release(operand);
}

std::string ZorvPostfixOp::toString() const
{
    return "postfix(<" + textOf(operand) + "> \"" + postfixOperatorName(op) + "\")";
}

void ZorvPostfixOp::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("Postfix", indent, depth, out, [&] {
        dumpChild(operand, indent, depth + 1, out);
        dumpOperator(op, postfixOperatorName(op), indent, depth + 1, out);
    });
}

bool ZorvPostfixOp::isConstant(const zorv::SymbolQueries &symbols) const
{
    return (op == ZorvToken::Lex_MathUnoAdd || op == ZorvToken::Lex_MathUnoSub)
        && isFoldable(operand, symbols);
}

// The value is taken before the increment or decrement.
uint32_t ZorvPostfixOp::constantValue(const zorv::SymbolQueries &symbols) const
{
    return foldedValue(operand, symbols);
}

bool ZorvPostfixOp::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("postfix expression");
}
