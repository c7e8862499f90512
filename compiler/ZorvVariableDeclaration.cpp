/*
 * Implements the declaration of a variable with an optional initial value. Preprocessing insists
 * on a plain name and substitutes only in the initializer. doCompile first rejects names already
 * taken, then declares the variable with a value known at compile time, or with 0 followed by an
 * assignment that runs as code. That second way is open only inside a function.
 */
#include "ZorvVariableDeclaration.h"
#include "CodeGenerator.h"
#include "ZorvAssignmentExpression.h"
#include "ZorvCompileSupport.h"
#include "ZorvInteger.h"

#include "ZorvIdentifier.h"
#include "ZorvNodeNames.h"
#include "ZorvTokens.h"

ZorvVariableDeclaration::ZorvVariableDeclaration(ZorvIdentifier *name, ZorvNode *initializer,
                                                 const zorv::location &loc)
    : ZorvBaseDeclaration(loc), name(name), initializer(initializer)
{
}

ZorvVariableDeclaration::~ZorvVariableDeclaration()
{
    release(name);
    release(initializer);
}

std::string ZorvVariableDeclaration::toString() const
{
    return "declare(<" + textOf(name) + "> as <" + textOf(initializer) + ">)";
}

void ZorvVariableDeclaration::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("VariableDeclaration", indent, depth, out, [&] {
        dumpChild(name, indent, depth + 1, out);
        dumpOperator(ZorvToken::Lex_Equals, assignmentOperatorName(ZorvToken::Lex_Equals), indent, depth + 1, out);
        dumpChild(initializer, indent, depth + 1, out);
    });
}

bool ZorvVariableDeclaration::preprocess(zorv::CodeGenerator &generator,
                                         const std::vector<zorv::LineMapEntry> &lineMap)
{
    using namespace zorv::pass;
    // The name is checked after its own preprocessing, and it is not passed to substitute as the
    // initializer is.
    if (!preprocessChild(name, generator, lineMap) || !requirePlainName(*this, name))
        return false;
    if (!preprocessChild(initializer, generator, lineMap))
        return false;
    substitute(initializer);
    remapLocation(*this, lineMap);
    return true;
}

bool ZorvVariableDeclaration::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    using namespace zorv;
    if (!name) {
        printError("%s: identifier expected, but received %s\n", locationString().c_str(), "null");
        return false;
    }
    const std::string &variable = name->name;
    // Variables and functions share one set of names here, so a variable cannot reuse the name of
    // a function.
    if (generator.isDeclared(variable) || generator.isFunction(variable)) {
        printError("%s: redefinition of %s\n", locationString().c_str(), variable.c_str());
        return false;
    }
    if (CodeGenerator::isReservedWord(variable) || CodeGenerator::isSpecialFunction(variable)
        || CodeGenerator::isBuiltinFunction(variable)) {
        printError("%s: cannot declare variable %s - conflicts with a keyword or an internal function\n",
                   locationString().c_str(), variable.c_str());
        return false;
    }
    // Shared by the three ways of declaring below, so each reports a failed declaration with the
    // same message.
    const auto declare = [&](uint32_t value) {
        if (generator.declareVariable(variable, value, out))
            return true;
        printError("%s: heap exhausted\n", locationString().c_str());
        return false;
    };
    // A constant initializer becomes the start value itself and needs no assignment code.
    if (initializer && generator.optimizationLevel() != 0 && initializer->isConstant(generator))
        return declare(initializer->constantValue(generator));
    // A plain literal is accepted without optimization too, so var x = 5 declares x with 5 at
    // every level.
    if (const auto *integer = dynamic_cast<const ZorvInteger *>(initializer); integer && integer->valid)
        return declare(integer->value);
    // What is left needs code to compute it, and outside a function that is refused before
    // anything is declared.
    if (initializer && !generator.inFunction()) {
        printError("%s: initializer element is not constant\n", locationString().c_str());
        return false;
    }
    // The variable must exist before the assignment below is compiled, since that names it as its
    // target. Without an initializer it simply keeps the 0.
    if (!declare(0))
        return false;
    if (!initializer)
        return true;
    ZorvAssignmentExpression assignment(ZorvToken::Lex_Equals, name, initializer);
    // Gives the temporary assignment the position of this declaration.
    pass::copyLocation(assignment, *this);
    const bool assigned = assignment.compile(generator, out);
    // Both sides stay with the declaration.
    assignment.target = nullptr;
    // Detached before the result is tested, so the children stay with this node after a failure as
    // well.
    assignment.value = nullptr;
    if (!assigned) {
        printError("%s: cannot declare variable - stack overflow or invalid assignment\n", locationString().c_str());
        return false;
    }
    return true;
}
