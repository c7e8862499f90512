#include "ZorvComparisonExpression.h"

#include "ZorvNodeNames.h"
#include "ZorvTokens.h"

ZorvComparisonExpression::ZorvComparisonExpression(int op, ZorvNode *left, ZorvNode *right,
                                                   const zorv::location &loc)
    : ZorvExpression(loc), op(op), left(left), right(right)
{
}

ZorvComparisonExpression::~ZorvComparisonExpression()
{
    release(left);
    release(right);
}

std::string ZorvComparisonExpression::toString() const
{
    return "comparison(<" + textOf(left) + "> \"" + comparisonOperatorName(op) + "\" <" + textOf(right) + ">)";
}

void ZorvComparisonExpression::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("Comparison", indent, depth, out, [&] {
        dumpChild(left, indent, depth + 1, out);
        dumpOperator(op, comparisonOperatorName(op), indent, depth + 1, out);
        dumpChild(right, indent, depth + 1, out);
    });
}

bool ZorvComparisonExpression::isConstant(const zorv::SymbolQueries &symbols) const
{
    switch (op) {
    case ZorvToken::Lex_CondEq:
    case ZorvToken::Lex_CondNeq:
    case ZorvToken::Lex_CondLess:
    case ZorvToken::Lex_CondLessEq:
    case ZorvToken::Lex_CondGreat:
    case ZorvToken::Lex_CondGreatEq:
    case ZorvToken::Lex_CondOr:
    case ZorvToken::Lex_CondAnd:
        return isFoldable(left, symbols) && isFoldable(right, symbols);
    default:
        return false;
    }
}

uint32_t ZorvComparisonExpression::constantValue(const zorv::SymbolQueries &symbols) const
{
    const uint32_t a = foldedValue(left, symbols);
    // The logical operators look at the right operand only when they must.
    if (op == ZorvToken::Lex_CondOr)
        return a != 0 || foldedValue(right, symbols) != 0 ? 1 : 0;
    if (op == ZorvToken::Lex_CondAnd)
        return a != 0 && foldedValue(right, symbols) != 0 ? 1 : 0;

    const uint32_t b = foldedValue(right, symbols);
    switch (op) {
    case ZorvToken::Lex_CondEq:
        return a == b;
    case ZorvToken::Lex_CondNeq:
        return a != b;
    case ZorvToken::Lex_CondLess:
        return a < b;
    case ZorvToken::Lex_CondLessEq:
        return a <= b;
    case ZorvToken::Lex_CondGreat:
        return a > b;
    case ZorvToken::Lex_CondGreatEq:
        return a >= b;
    default:
        return 0;
    }
}

bool ZorvComparisonExpression::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("comparison");
}
