/*
 * Compiles goto, continue, break and return, which share one node type and are told apart by a
 * token code. Preprocessing deals with the target first; compiling then switches on the code and
 * checks the target: goto needs an identifier, continue and break allow none, and return takes an
 * optional value. The generator makes the jump itself and may refuse it, in which case the error
 * is printed with this node's location.
 */
#include "ZorvJumpStatement.h"
#include "ZorvTokens.h"
#include "CodeGenerator.h"
#include "InstructionSet.h"
#include "ZorvCompileSupport.h"
#include "ZorvIdentifier.h"

#include "ZorvNodeNames.h"

ZorvJumpStatement::ZorvJumpStatement(int code, ZorvNode *target, const zorv::location &loc)
    : ZorvStatement(loc), code(code), target(target)
{
}

ZorvJumpStatement::~ZorvJumpStatement()
{
    // The node owns its target. release accepts null, which is what a bare return, break or
    // continue has.
    release(target);
}

std::string ZorvJumpStatement::toString() const
{
    return jumpStatementName(code) + " <" + textOf(target) + ">";
}

void ZorvJumpStatement::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("JumpStatement", indent, depth, out, [&] {
        dumpOperator(code, jumpStatementName(code), indent, depth + 1, out);
        // A jump without a target still gets a Null element here, so the operator is always
        // followed by one child entry.
        dumpChild(target, indent, depth + 1, out);
    });
}

bool ZorvJumpStatement::preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap)
{
    using namespace zorv::pass;
    // When the target fails, this node returns early and keeps its unmapped location.
    if (!preprocessChild(target, generator, lineMap))
        return false;
    substitute(target);
    remapLocation(*this, lineMap);
    return true;
}

bool ZorvJumpStatement::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    using namespace zorv;
    std::string message;
    switch (code) {
    case ZorvToken::Lex_goto: {
        // The cast also gives null for a null target, so one test catches both a missing label and
        // a target of another kind.
        const auto *label = dynamic_cast<const ZorvIdentifier *>(target);
        if (!label) {
            printError("%s: identifier expected (%s)\n", locationString().c_str(),
                       target ? target->toString().c_str() : "null");
            return false;
        }
        if (!generator.gotoLabel(label->name, out, message)) {
            printError("%s: %s\n", locationString().c_str(), message.c_str());
            return false;
        }
        return true;
    }
    case ZorvToken::Lex_continue:
        // The constructor accepts a target with any code, so a stray operand is rejected here
        // instead of being dropped silently.
        if (target) {
            printError("%s: extra characters after \"continue\" statement (%s)\n", locationString().c_str(),
                       target->toString().c_str());
            return false;
        }
        if (!generator.continueLoop(out, message)) {
            printError("%s: %s\n", locationString().c_str(), message.c_str());
            return false;
        }
        return true;
    case ZorvToken::Lex_break:
        if (target) {
            printError("%s: extra characters after \"break\" statement (%s)\n", locationString().c_str(),
                       target->toString().c_str());
            return false;
        }
        if (!generator.breakStatement(out, message)) {
            printError("%s: %s\n", locationString().c_str(), message.c_str());
            return false;
        }
        return true;
    case ZorvToken::Lex_return:
        if (target) {
            // The value's code must come before returnStatement, or the jump out would be emitted
            // ahead of it.
            if (!target->compile(generator, out))
                return pass::whileCompiling(*this);
        } else {
            pass::warning("%s: no return value - assuming zero\n", locationString().c_str());
            // EAX is where ZorvInteger leaves its value too, so a bare return acts like "return
            // 0".
            generator.emitSto(isa::EAX, 0, out);
        }
        if (!generator.returnStatement(out)) {
            printError("%s: return statement out of context\n", locationString().c_str());
            return false;
        }
        return true;
    // The constructor stores any code unchecked, so an unknown one is first noticed here.
    default:
        printError("%s: invalid jump statement (code %d)\n", locationString().c_str(), code);
        return false;
    }
}
