/*
 * Implements the prefix operator node from dumps and preprocessing through constant folding to
 * code emission. isConstant tells whether the result is known at compile time and constantValue
 * computes it; for address-of, both hand over to isConstantAddress and addressValue. Ask
 * isConstant first, because the value methods return a plain 0 for what they cannot fold.
 * doCompile refuses minus, tries the constant shortcut and only then emits code chosen by operator
 * and kind of operand.
 */
#include "ZorvUnaryOp.h"
#include "CodeGenerator.h"
#include "InstructionSet.h"
#include "WordOperations.h"
#include "ZorvArrayElement.h"
#include "ZorvAssignmentExpression.h"
#include "ZorvCompileSupport.h"
#include "ZorvInteger.h"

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
    // The node owns its operand, which is why doCompile has to detach it from the temporary
    // assignment it builds.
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
    // The type of the operand settles this case; no symbol lookup is made.
    if (dynamic_cast<const ZorvPeriphRegister *>(operand))
        return true;
    const auto *identifier = dynamic_cast<const ZorvIdentifier *>(operand);
    if (!identifier)
        return false;
    if (identifier->identifierClass == ZorvIdentifier::ClassPeriphery)
        return true;
    uint32_t address = 0;
    // Only the success of the lookup counts here. The address it fills in is dropped, and
    // addressValue looks it up again.
    return identifier->identifierClass == ZorvIdentifier::ClassIdentifier
        && symbols.globalVariableAddress(identifier->name, address);
}

// Follows the same cases as isConstantAddress. A result of 0 also stands for an operand without a
// known address, so it cannot serve as an error check.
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
        // The name is split at the first dot: for "AB.CD" dot is 2, which gives "AB" and "CD".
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
        // These operators fold exactly when their operand does.
        return isFoldable(operand, symbols);
    default:
        // Negation and dereference are always left to the expression pass,
        // which refuses negative integers.
        return false;
    }
}

uint32_t ZorvUnaryOp::constantValue(const zorv::SymbolQueries &symbols) const
{
    // Has to come before the operand is folded: address-of needs where the operand lies, not its
    // value.
    if (op == ZorvToken::Lex_MathAnd)
        return addressValue(symbols);
    namespace word = zorv::isa::word;
    const uint32_t a = foldedValue(operand, symbols);
    switch (op) {
    case ZorvToken::Lex_MathUnoAdd:
        // Folding yields the stepped value and stores nothing: an operand folded to 5 gives 6 here
        // and 4 for the decrement.
        return word::add(a, 1);
    case ZorvToken::Lex_MathUnoSub:
        return word::subtract(a, 1);
    case ZorvToken::Lex_MathPlus:
        return a;
    case ZorvToken::Lex_BoolNot:
        return word::logicalNot(a);
    case ZorvToken::Lex_MathNot:
        return word::bitNot(a);
    default:
        // Reached for minus and dereference, which isConstant reports as not constant.
        return 0;
    }
}

bool ZorvUnaryOp::preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap)
{
    using namespace zorv::pass;
    // The operand is preprocessed before substitute handles it. If that fails, the location of
    // this node is left unmapped.
    if (!preprocessChild(operand, generator, lineMap))
        return false;
    substitute(operand);
    remapLocation(*this, lineMap);
    return true;
}

bool ZorvUnaryOp::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    using namespace zorv;
    // Tested before anything else, so even a minus in front of a literal such as -5 ends in this
    // error.
    if (op == ZorvToken::Lex_MathMinus) {
        printError("%s: negative integers are not supported\n", locationString().c_str());
        return false;
    }
    // When the shortcut has dealt with the node, no code for the operand or the operator follows.
    if (pass::constantShortcut(*this, generator, out))
        return true;
    if (!operand) {
        printError("%s: no expression for unary operator\n", locationString().c_str());
        return false;
    }
    auto *identifier = dynamic_cast<ZorvIdentifier *>(operand);
    // The cast also accepts classes derived from ZorvIdentifier. Dropping those whose type differs
    // sends them down the general paths below.
    if (identifier && identifier->type() != ZorvNodeKind::Identifier)
        identifier = nullptr;
    auto *reg = dynamic_cast<ZorvPeriphRegister *>(operand);
    bool compiled = true;
    switch (op) {
    case ZorvToken::Lex_MathUnoAdd:
    case ZorvToken::Lex_MathUnoSub: {
        // ++x is x += 1, --x is x -= 1.
        if (reg)
            reg->usage = ZorvPeriphRegister::UsageWritten;
        auto *one = new ZorvInteger();
        one->parseInteger("1", 10);
        // The temporary assignment borrows the operand as its target and gets the new literal as
        // its value, so ++x and x += 1 share one way of emitting code.
        ZorvAssignmentExpression step(op == ZorvToken::Lex_MathUnoAdd ? ZorvToken::Lex_AssAdd : ZorvToken::Lex_AssSub,
                                      operand, one);
        // Neither node was made from source text, so both take over the position of this operator
        // before the compile starts.
        pass::copyLocation(step, *this);
        pass::copyLocation(*one, *this);
        compiled = step.compile(generator, out);
        step.target = nullptr;   // the operand stays with this node
        break;
    }
    case ZorvToken::Lex_MathAnd:
        if (identifier) {
            // Identifiers, array elements and peripheral registers have an address. Any other
            // operand, such as a sum, ends in the error below.
            compiled = pass::compileIdentifierAddress(*identifier, generator, out);
        } else if (auto *element = dynamic_cast<ZorvArrayElement *>(operand)) {
            compiled = pass::compileArrayElementAddress(*element, generator, out);
        } else if (reg) {
            // Set before compile, so that the register node already carries the wanted kind of
            // access when it emits its code.
            reg->usage = ZorvPeriphRegister::UsageAddress;
            compiled = reg->compile(generator, out);
        } else {
            printError("%s: cannot take address of %s\n", locationString().c_str(), operand->toString().c_str());
            return false;
        }
        break;
    case ZorvToken::Lex_BoolNot:
        compiled = operand->compile(generator, out);
        // The operand's code comes first and the operator then works on EAX. After a failed
        // operand no operator instruction is emitted.
        if (compiled)
            generator.emitOpReg(isa::BNT, isa::EAX, out);
        break;
    case ZorvToken::Lex_MathPlus:
        compiled = operand->compile(generator, out);
        break;
    case ZorvToken::Lex_MathMult:
        if (auto *integer = dynamic_cast<ZorvInteger *>(operand); integer && integer->valid) {
            // A literal address goes straight into the instruction: *16 passes 16 and needs no
            // code for the operand. This holds at every optimization level.
            generator.emitRrui(isa::EAX, integer->value, out);
        } else if (reg) {
            printError("%s: cannot dereference a peripheral register - extra '*'?\n", locationString().c_str());
            return false;
        } else if (identifier) {
            // An identifier with a constant value is treated like a literal address, but only when
            // optimization is on. Otherwise the identifier helper emits the access.
            if (generator.optimizationLevel() != 0 && identifier->isConstant(generator))
                generator.emitRrui(isa::EAX, identifier->constantValue(generator), out);
            else
                compiled = pass::compileIdentifierDereference(*identifier, generator, out);
        } else {
            compiled = operand->compile(generator, out);
            // EAX is named twice: it holds the address the operand computed and then receives the
            // word read from there.
            if (compiled)
                generator.emitRrur(isa::EAX, isa::EAX, out);
        }
        break;
    case ZorvToken::Lex_MathNot:
        compiled = operand->compile(generator, out);
        if (compiled)
            generator.emitOpReg(isa::NOT, isa::EAX, out);
        break;
    default:
        printError("%s: invalid unary operator (code %d)\n", locationString().c_str(), op);
        return false;
    }
    // Success skips whileCompiling, so only a failed compile of a part reaches it. Branches that
    // printed their own message have already returned false.
    return compiled || pass::whileCompiling(*this);
}
