#include "ZorvBinaryOp.h"

#include "ZorvNodeNames.h"
#include "ZorvTokens.h"

ZorvBinaryOp::ZorvBinaryOp(int op, ZorvNode *left, ZorvNode *right, const zorv::location &loc)
    : ZorvExpression(loc), op(op), left(left), right(right)
{
}

ZorvBinaryOp::~ZorvBinaryOp()
{
    release(left);
    release(right);
}

std::string ZorvBinaryOp::toString() const
{
    return "math(<" + textOf(left) + "> \"" + binaryOperatorName(op) + "\" <" + textOf(right) + ">)";
}

void ZorvBinaryOp::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("BinaryOp", indent, depth, out, [&] {
        dumpChild(left, indent, depth + 1, out);
        dumpOperator(op, binaryOperatorName(op), indent, depth + 1, out);
        dumpChild(right, indent, depth + 1, out);
    });
}

bool ZorvBinaryOp::isConstant(const zorv::SymbolQueries &symbols) const
{
    switch (op) {
    case ZorvToken::Lex_MathPlus:
    case ZorvToken::Lex_MathMinus:
    case ZorvToken::Lex_MathMult:
    case ZorvToken::Lex_MathAnd:
    case ZorvToken::Lex_MathOr:
    case ZorvToken::Lex_MathXor:
    case ZorvToken::Lex_MathShl:
    case ZorvToken::Lex_MathShr:
        return isFoldable(left, symbols) && isFoldable(right, symbols);
    case ZorvToken::Lex_MathDiv:
    case ZorvToken::Lex_MathMod:
        // A zero divisor has no value at compile time; such an expression is
        // left to run time.
        return isFoldable(left, symbols) && isFoldable(right, symbols)
            && foldedValue(right, symbols) != 0;
    default:
        return false;
    }
}

uint32_t ZorvBinaryOp::constantValue(const zorv::SymbolQueries &symbols) const
{
    const uint32_t a = foldedValue(left, symbols);
    const uint32_t b = foldedValue(right, symbols);
    switch (op) {
    case ZorvToken::Lex_MathPlus:
        return a + b;
    case ZorvToken::Lex_MathMinus:
        return a - b;
    case ZorvToken::Lex_MathMult:
        return a * b;
    case ZorvToken::Lex_MathDiv:
        return b ? a / b : 0;
    case ZorvToken::Lex_MathMod:
        return b ? a % b : 0;
    case ZorvToken::Lex_MathAnd:
        return a & b;
    case ZorvToken::Lex_MathOr:
        return a | b;
    case ZorvToken::Lex_MathXor:
        return a ^ b;
    case ZorvToken::Lex_MathShl:
        return a << (b % 32);
    case ZorvToken::Lex_MathShr:
        return a >> (b % 32);
    default:
        return 0;
    }
}

bool ZorvBinaryOp::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("arithmetic expression");
}
