#include "ZorvAssignmentExpression.h"
#include "ZorvTokens.h"
#include "CodeGenerator.h"
#include "InstructionSet.h"
#include "ZorvArrayElement.h"
#include "ZorvCompileSupport.h"
#include "ZorvIdentifier.h"
#include "ZorvPeriphRegister.h"
#include "ZorvUnaryOp.h"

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

namespace {

// The in-place instruction of each assignment operator; 0 for none.
uint8_t assignmentInstruction(int op)
{
    using namespace zorv::isa;
    switch (op) {
    case ZorvToken::Lex_Equals: return CPY;
    case ZorvToken::Lex_AssAdd: return ADD;
    case ZorvToken::Lex_AssSub: return SUB;
    case ZorvToken::Lex_AssMult: return MUL;
    case ZorvToken::Lex_AssDiv: return DIV;
    case ZorvToken::Lex_AssShl: return SHL;
    case ZorvToken::Lex_AssShr: return SHR;
    case ZorvToken::Lex_AssOr: return BOR;
    case ZorvToken::Lex_AssAnd: return AND;
    case ZorvToken::Lex_AssXor: return FLIP;
    case ZorvToken::Lex_AssMod: return REM;
    default: return 0;
    }
}

} // namespace

bool ZorvAssignmentExpression::preprocess(zorv::CodeGenerator &generator,
                                          const std::vector<zorv::LineMapEntry> &lineMap)
{
    using namespace zorv::pass;
    if (!preprocessChild(target, generator, lineMap))
        return false;
    substitute(target);
    if (auto *reg = nodeCast<ZorvPeriphRegister>(target))
        reg->usage = ZorvPeriphRegister::UsageWritten;
    if (!preprocessChild(value, generator, lineMap))
        return false;
    substitute(value);
    remapLocation(*this, lineMap);
    return true;
}

bool ZorvAssignmentExpression::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    using namespace zorv;
    if (!target || !value) {
        printError("%s: assignment expression requires a left-hand expression and a right-hand expression\n",
                   locationString().c_str());
        return false;
    }
    const uint8_t instruction = assignmentInstruction(op);
    if (!instruction) {
        printError("%s: unknown math operator %d\n", locationString().c_str(), op);
        return false;
    }
    if (!value->compile(generator, out))
        return pass::whileCompiling(*this);

    auto *identifier = dynamic_cast<ZorvIdentifier *>(target);
    if (identifier && identifier->type() == ZorvNodeKind::Identifier) {
        const std::string &name = identifier->name;
        if (generator.isStaticArray(name)) {
            printError("%s: static arrays are not modifiable\n", locationString().c_str());
            return false;
        }
        if (!generator.isDeclared(name)) {
            printError("%s: implicit declaration of %s\n", locationString().c_str(), name.c_str());
            return false;
        }
        if (instruction == isa::CPY)
            return generator.storeVariable(name, isa::EAX, out);
        std::string message;
        if (!generator.compoundAssignVariable(name, instruction, isa::EAX, out, message)) {
            printError("%s: %s\n", locationString().c_str(), message.c_str());
            return pass::whileCompiling(*this);
        }
        return true;
    }
    auto *reg = dynamic_cast<ZorvPeriphRegister *>(target);
    if (reg && instruction == isa::CPY) {
        reg->usage = ZorvPeriphRegister::UsageWritten;
        return reg->compile(generator, out) || pass::whileCompiling(*this);
    }

    uint8_t held = 0;
    if (!generator.copyToNewRegister(held, isa::EAX, out)) {
        printError("%s: too complex code - machine registers pool exhausted\n", locationString().c_str());
        return false;
    }
    if (auto *element = dynamic_cast<ZorvArrayElement *>(target)) {
        const auto *array = dynamic_cast<const ZorvIdentifier *>(element->array);
        if (array && generator.isStaticArray(array->name)) {
            printError("%s: static arrays are not modifiable\n", locationString().c_str());
            return false;
        }
        if (!pass::compileArrayElement(*element, true, generator, out))
            return pass::whileCompiling(*this);
    } else if (reg) {
        reg->usage = ZorvPeriphRegister::UsageAddress;
        if (!reg->compile(generator, out))
            return pass::whileCompiling(*this);
    } else if (auto *pointer = dynamic_cast<ZorvUnaryOp *>(target);
               pointer && pointer->op == ZorvToken::Lex_MathMult && pointer->operand) {
        // `*p = v` stores at the address p holds: the operand is the address.
        if (!pointer->operand->compile(generator, out))
            return pass::whileCompiling(*this);
    } else if (!target->compile(generator, out)) {
        return pass::whileCompiling(*this);
    }
    std::string message;
    if (!generator.storeThroughPointer(isa::EAX, held, instruction, out, message)) {
        printError("%s: %s\n", locationString().c_str(), message.c_str());
        return pass::whileCompiling(*this);
    }
    generator.releaseRegister(held);
    return true;
}
