/*
 * Folds, prints and compiles operand++ and operand--. Code generation loads the operand into EAX,
 * copies it to a scratch register, changes it by one, stores it back in the way that fits the
 * operand, then undoes the change so that EAX ends with the old value. Variables, array elements
 * and peripheral registers can be stored to; other operands are reported as errors.
 */
#include "ZorvPostfixOp.h"
#include "Bsp.h"
#include "CodeGenerator.h"
#include "InstructionSet.h"
#include "ZorvArrayElement.h"
#include "ZorvCompileSupport.h"
#include "ZorvIdentifier.h"
#include "ZorvPeriphRegister.h"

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

// The operator is checked here because constantValue returns the operand's value without looking
// at it. A bad code therefore never counts as constant.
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

bool ZorvPostfixOp::preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap)
{
    using namespace zorv::pass;
    if (!preprocessChild(operand, generator, lineMap))
        return false;
    substitute(operand);
    remapLocation(*this, lineMap);
    return true;
}

bool ZorvPostfixOp::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    using namespace zorv;
    if (pass::constantShortcut(*this, generator, out))
        return true;
    if (!operand) {
        printError("%s: no expression for postfix operator\n", locationString().c_str());
        return false;
    }
    if (op != ZorvToken::Lex_MathUnoAdd && op != ZorvToken::Lex_MathUnoSub) {
        printError("%s: invalid postfix operator (code %d)\n", locationString().c_str(), op);
        return false;
    }
    const bool increment = op == ZorvToken::Lex_MathUnoAdd;
    if (!operand->compile(generator, out))
        return pass::whileCompiling(*this);
    uint8_t reg = 0;
    if (!generator.acquireRegister(reg)) {
        printError("%s: too complex code - machine registers pool exhausted\n", locationString().c_str());
        return false;
    }
    // The work is done in reg because EAX may be needed for the store. For x++ with x at 7, reg
    // takes 7 and becomes 8, 8 is stored, and the opposite step further down brings back 7 for
    // EAX.
    generator.emitCpy(reg, isa::EAX, out);
    generator.emitOpRegImm(increment ? isa::ADDV : isa::SUBV, reg, 1, out);
    auto *identifier = dynamic_cast<ZorvIdentifier *>(operand);
    // The cast also accepts classes derived from ZorvIdentifier, so the kind is compared too.
    if (identifier && identifier->type() == ZorvNodeKind::Identifier) {
        if (!generator.storeVariable(identifier->name, reg, out)) {
            printError("%s: %s cannot be part of a postfix expression\n", locationString().c_str(),
                       operand->toString().c_str());
            return false;
        }
    } else if (auto *element = dynamic_cast<ZorvArrayElement *>(operand)) {
        // The element's old value in EAX is no longer needed: EAX now supplies the target of the
        // write while the new value waits in reg.
        if (!pass::compileArrayElement(*element, true, generator, out))
            return pass::whileCompiling(*this);
        generator.emitRwur(isa::EAX, reg, out);
    } else if (auto *periph = dynamic_cast<ZorvPeriphRegister *>(operand)) {
        // Compiling the operand as a read has already required a known address and the G bit.
        // Storing needs the S bit as well, so the register must allow both.
        if (!(generator.peripheralRegisterAccess(periph->periphery, periph->registerName) & Bsp::AccessSet)) {
            printError("%s: Peripheral register %s.%s is read-only\n", locationString().c_str(),
                       periph->periphery.c_str(), periph->registerName.c_str());
            return false;
        }
        generator.emitRwup(reg, generator.peripheralRegisterAddress(periph->periphery, periph->registerName), out);
    } else {
        printError("%s: %s cannot be part of a postfix expression\n", locationString().c_str(),
                   operand->toString().c_str());
        return false;
    }
    // Reversing the step recovers the old value without a second register to keep it in.
    generator.emitOpRegImm(increment ? isa::SUBV : isa::ADDV, reg, 1, out);
    generator.emitCpy(isa::EAX, reg, out);
    generator.releaseRegister(reg);
    return true;
}
