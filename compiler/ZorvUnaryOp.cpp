#include "ZorvUnaryOp.h"

#include "ZorvIdentifier.h"
#include "ZorvNodeNames.h"
#include "ZorvPeriphRegister.h"
#include "ZorvSymbolQueries.h"
#include "ZorvTokens.h"

ZorvUnaryOp::ZorvUnaryOp(int op, ZorvNode *operand, const zorv::location &loc)
    : ZorvExpression(loc), op(op), operand(operand)
{
}

ZorvUnaryOp::~ZorvUnaryOp()
{
    release(operand);
}

std::string ZorvUnaryOp::toString() const
{
    return "unary(\"" + unaryOperatorName(op) + "\" <" + textOf(operand) + ">)";
}

void ZorvUnaryOp::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("UnaryOp", indent, depth, out, [&] {
        dumpOperator(op, unaryOperatorName(op), indent, depth + 1, out);
        dumpChild(operand, indent, depth + 1, out);
    });
}

// The address of a peripheral register or of a global variable is known at
// compile time, whether or not the operand itself folds.
bool ZorvUnaryOp::isConstantAddress(const zorv::SymbolQueries &symbols) const
{
    if (dynamic_cast<const ZorvPeriphRegister *>(operand))
        return true;
    const auto *identifier = dynamic_cast<const ZorvIdentifier *>(operand);
    if (!identifier)
        return false;
    if (identifier->identifierClass == ZorvIdentifier::ClassPeriphery)
        return true;
    uint32_t address = 0;
    return identifier->identifierClass == ZorvIdentifier::ClassIdentifier
        && symbols.globalVariableAddress(identifier->name, address);
}

uint32_t ZorvUnaryOp::addressValue(const zorv::SymbolQueries &symbols) const
{
    if (const auto *reg = dynamic_cast<const ZorvPeriphRegister *>(operand))
        return symbols.peripheralRegisterAddress(reg->periphery, reg->registerName);
    const auto *identifier = dynamic_cast<const ZorvIdentifier *>(operand);
    if (!identifier)
        return 0;
    if (identifier->identifierClass == ZorvIdentifier::ClassPeriphery) {
        // The macro text names the register as periphery.register.
        const auto dot = identifier->name.find('.');
        if (dot == std::string::npos)
            return 0;
        return symbols.peripheralRegisterAddress(identifier->name.substr(0, dot),
                                                 identifier->name.substr(dot + 1));
    }
    uint32_t address = 0;
    if (identifier->identifierClass == ZorvIdentifier::ClassIdentifier
        && symbols.globalVariableAddress(identifier->name, address))
        return address;
    return 0;
}

bool ZorvUnaryOp::isConstant(const zorv::SymbolQueries &symbols) const
{
    switch (op) {
    case ZorvToken::Lex_MathAnd:
        return isConstantAddress(symbols);
    case ZorvToken::Lex_MathUnoAdd:
    case ZorvToken::Lex_MathUnoSub:
    case ZorvToken::Lex_MathPlus:
    case ZorvToken::Lex_BoolNot:
    case ZorvToken::Lex_MathNot:
        return isFoldable(operand, symbols);
    default:
        // Negation and dereference are always left to the expression pass,
        // which refuses negative integers.
        return false;
    }
}

uint32_t ZorvUnaryOp::constantValue(const zorv::SymbolQueries &symbols) const
{
    if (op == ZorvToken::Lex_MathAnd)
        return addressValue(symbols);
    const uint32_t a = foldedValue(operand, symbols);
    switch (op) {
    case ZorvToken::Lex_MathUnoAdd:
        return a + 1;
    case ZorvToken::Lex_MathUnoSub:
        return a - 1;
    case ZorvToken::Lex_MathPlus:
        return a;
    case ZorvToken::Lex_BoolNot:
        return a == 0 ? 1 : 0;
    case ZorvToken::Lex_MathNot:
        return ~a;
    default:
        return 0;
    }
}

bool ZorvUnaryOp::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("unary expression");
}
