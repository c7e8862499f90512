/*
 * Turns a call expression into code in two passes. The preprocess pass rewrites the callee and the
 * arguments in place, and doCompile then pushes the argument values and has the generator emit the
 * call. Between them runs a list of kinds, parallel to the arguments, that tells the generator
 * what sort of value each pushed word is.
 */
#include "ZorvFunctionCall.h"
#include "CodeGenerator.h"
#include "InstructionSet.h"
#include "ZorvCompileSupport.h"
#include "ZorvIdentifier.h"
#include "ZorvInteger.h"
#include "ZorvLiteral.h"
#include "ZorvPeriphRegister.h"

ZorvFunctionCall::ZorvFunctionCall(ZorvNode *callee, ZorvExpressionList *arguments, const zorv::location &loc)
    : ZorvExpression(loc), callee(callee), arguments(arguments)
{
}

ZorvFunctionCall::~ZorvFunctionCall()
{
    release(callee);
    releaseList(arguments);
}

std::string ZorvFunctionCall::toString() const
{
    std::string text = "call <" + textOf(callee) + "> (";
    if (arguments) {
        for (size_t i = 0; i < arguments->size(); ++i) {
            if (i > 0)
                text += ", ";
            text += "<" + textOf((*arguments)[i]) + ">";
        }
    }
    return text + ")";
}

void ZorvFunctionCall::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("Call", indent, depth, out, [&] {
        dumpChild(callee, indent, depth + 1, out);
        dumpWrapper("Arguments", arguments, indent, depth + 1, out);
    });
}

bool ZorvFunctionCall::preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap)
{
    using namespace zorv::pass;
    if (!preprocessChild(callee, generator, lineMap))
        return false;
    // The cast also accepts an identifier whose macro became a number or a string, because
    // preprocessing changes its class field and not its C++ type.
    if (!dynamic_cast<ZorvIdentifier *>(callee)) {
        error("%s: identifier expected at function call (<%s>)\n", locationString().c_str(),
              callee ? callee->toString().c_str() : "null");
        return false;
    }
    if (!requirePlainName(*this, callee))
        return false;
    if (arguments) {
        // Bound by reference, so a pointer replaced in the loop is replaced in the list itself and
        // doCompile meets the new node.
        for (ZorvNode *&argument : *arguments) {
            if (!preprocessChild(argument, generator, lineMap))
                return false;
            substitute(argument);
            // Tested after substitute, so the mark lands on the node that stays in the list.
            if (auto *reg = nodeCast<ZorvPeriphRegister>(argument))
                reg->usage = ZorvPeriphRegister::UsageCallArgument;
        }
    }
    remapLocation(*this, lineMap);
    return true;
}

bool ZorvFunctionCall::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    using namespace zorv;
    const auto *identifier = dynamic_cast<const ZorvIdentifier *>(callee);
    if (!identifier) {
        printError("%s: identifier expected at function call (<%s>)\n", locationString().c_str(),
                   callee ? callee->toString().c_str() : "null");
        return false;
    }
    const std::string &name = identifier->name;
    if (CodeGenerator::isReservedWord(name)) {
        printError("%s: %s is a keyword and cannot be used as a function name\n", locationString().c_str(),
                   name.c_str());
        return false;
    }
    std::string message;
    // Runs before any argument is pushed, so a refused call leaves no pushed arguments behind.
    if (!generator.prepareCall(name, out, message)) {
        printError("%s: cannot call %s here: %s\n", locationString().c_str(), name.c_str(), message.c_str());
        return false;
    }
    const size_t count = arguments ? arguments->size() : 0;
    // Entry i describes argument i in source order, although the loop fills the list from the
    // back.
    std::vector<uint32_t> kinds(count, KindImmediate);
    // The last argument first, so that the first one ends on top.
    for (size_t i = count; i-- > 0;) {
        // With three arguments i takes the values 2, 1 and 0. The loop test compares before it
        // decrements, so the unsigned index is never used after wrapping, and a count of 0 skips
        // the loop.
        ZorvNode *argument = (*arguments)[i];
        auto *name = dynamic_cast<ZorvIdentifier *>(argument);
        // Classes derived from ZorvIdentifier pass the cast too; clearing the pointer sends them
        // down the general path. This local name hides the function's name, which callFunction
        // needs after the loop.
        if (name && name->type() != ZorvNodeKind::Identifier)
            name = nullptr;
        auto *integer = nodeCast<ZorvInteger>(argument);
        if (name && generator.isStaticArray(name->name)) {
            generator.pushImmediate(generator.arrayAddress(name->name), out);
            kinds[i] = KindStaticArray;
        } else if (name && name->identifierClass == ZorvIdentifier::ClassInteger) {
            generator.pushImmediate(name->value, out);
            kinds[i] = KindImmediate;
        } else if (auto *literal = nodeCast<ZorvLiteral>(argument)) {
            literal->address = generator.stringLiteralAddress(literal->value);
            generator.pushImmediate(literal->address, out);
            kinds[i] = KindLiteral;
        } else if (integer && integer->valid) {
            generator.pushImmediate(integer->value, out);
            kinds[i] = KindImmediate;
        } else {
            // Any other expression is compiled first and its result is taken from EAX. For f(x, 3)
            // with a variable x, the 3 is pushed first, then x through EAX, and kinds ends as
            // KindIdentifier, KindImmediate.
            if (!argument || !argument->compile(generator, out))
                return pass::whileCompiling(*this);
            generator.push(isa::EAX, true, out);
            kinds[i] = name ? KindIdentifier : KindImmediate;
        }
    }
    if (!generator.callFunction(name, kinds, out, message)) {
        printError("%s: %s\n", locationString().c_str(), message.c_str());
        return false;
    }
    return true;
}
