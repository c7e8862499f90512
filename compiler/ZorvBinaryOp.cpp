#include "ZorvBinaryOp.h"
#include "CodeGenerator.h"
#include "InstructionSet.h"
#include "WordOperations.h"
#include "ZorvCompileSupport.h"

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
            && !zorv::isa::word::divisionFaults(foldedValue(right, symbols));
    default:
        return false;
    }
}

uint32_t ZorvBinaryOp::constantValue(const zorv::SymbolQueries &symbols) const
{
    namespace word = zorv::isa::word;
    const uint32_t a = foldedValue(left, symbols);
    const uint32_t b = foldedValue(right, symbols);
    switch (op) {
    case ZorvToken::Lex_MathPlus:
        return word::add(a, b);
    case ZorvToken::Lex_MathMinus:
        return word::subtract(a, b);
    case ZorvToken::Lex_MathMult:
        return word::multiply(a, b);
    case ZorvToken::Lex_MathDiv:
        return word::divisionFaults(b) ? 0 : word::divide(a, b);
    case ZorvToken::Lex_MathMod:
        return word::divisionFaults(b) ? 0 : word::remainder(a, b);
    case ZorvToken::Lex_MathAnd:
        return word::bitAnd(a, b);
    case ZorvToken::Lex_MathOr:
        return word::bitOr(a, b);
    case ZorvToken::Lex_MathXor:
        return word::bitXor(a, b);
    case ZorvToken::Lex_MathShl:
        return word::shiftLeft(a, b);
    case ZorvToken::Lex_MathShr:
        return word::shiftRight(a, b);
    default:
        return 0;
    }
}

namespace {

// Instruction of each two-operand operator (EAX = r op EAX); 0 for none.
uint8_t binaryInstruction(int op)
{
    using namespace zorv::isa;
    switch (op) {
    case ZorvToken::Lex_MathPlus: return SUM;
    case ZorvToken::Lex_MathMinus: return DIFF;
    case ZorvToken::Lex_MathMult: return PROD;
    case ZorvToken::Lex_MathDiv: return FRAC;
    case ZorvToken::Lex_MathShl: return BWL;
    case ZorvToken::Lex_MathShr: return BWR;
    case ZorvToken::Lex_MathOr: return CAT;
    case ZorvToken::Lex_MathAnd: return MASK;
    case ZorvToken::Lex_MathXor: return XOR;
    case ZorvToken::Lex_MathMod: return MOD;
    default: return 0;
    }
}

} // namespace

bool ZorvBinaryOp::preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap)
{
    using namespace zorv::pass;
    if (!preprocessChild(left, generator, lineMap))
        return false;
    substitute(left);
    if (!preprocessChild(right, generator, lineMap))
        return false;
    substitute(right);
    remapLocation(*this, lineMap);
    return true;
}

bool ZorvBinaryOp::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    using namespace zorv;
    if (pass::constantShortcut(*this, generator, out))
        return true;
    if (!left || !right) {
        printError("%s: binary operator expects two expressions\n", locationString().c_str());
        return false;
    }
    const uint8_t instruction = binaryInstruction(op);
    if (!instruction) {
        printError("%s: invalid binary operator (code %d)\n", locationString().c_str(), op);
        return false;
    }
    if (!left->compile(generator, out))
        return pass::whileCompiling(*this);
    uint8_t reg = 0;
    if (!generator.copyToNewRegister(reg, isa::EAX, out)) {
        printError("%s: too complex code - machine registers pool exhausted\n", locationString().c_str());
        return false;
    }
    if (!right->compile(generator, out))
        return pass::whileCompiling(*this);
    generator.emitOpRegReg(instruction, reg, isa::EAX, out);
    generator.releaseRegister(reg);
    return true;
}
