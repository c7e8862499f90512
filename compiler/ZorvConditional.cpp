/*
 * Turns an if statement into a generated test with its branches, or into just one branch when the
 * condition is a known constant and optimisation is on. preprocess handles the condition before
 * the branches and substitutes in the condition alone. The generator has to be called in a fixed
 * order: condition, beginIf, then branch, beginElse and else branch if there is one, endIf.
 */
#include "ZorvConditional.h"
#include "CodeGenerator.h"
#include "ZorvCompileSupport.h"

ZorvConditional::ZorvConditional(ZorvNode *condition, ZorvNode *thenBranch, ZorvNode *elseBranch,
                                 const zorv::location &loc)
    : ZorvStatement(loc), condition(condition), thenBranch(thenBranch), elseBranch(elseBranch)
{
}

ZorvConditional::~ZorvConditional()
{
    release(condition);
    release(thenBranch);
    release(elseBranch);
}

std::string ZorvConditional::toString() const
{
    std::string text = "if(<" + textOf(condition) + ">){<" + textOf(thenBranch) + ">}";
    if (elseBranch)
        text += "else{<" + textOf(elseBranch) + ">}";
    return text;
}

void ZorvConditional::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("IfElse", indent, depth, out, [&] {
        dumpChild(condition, indent, depth + 1, out);
        dumpChild(thenBranch, indent, depth + 1, out);
        dumpChild(elseBranch, indent, depth + 1, out);
    });
}

bool ZorvConditional::preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap)
{
    using namespace zorv::pass;
    if (!preprocessChild(condition, generator, lineMap))
        return false;
    substitute(condition);
    if (!preprocessChild(thenBranch, generator, lineMap) || !preprocessChild(elseBranch, generator, lineMap))
        return false;
    remapLocation(*this, lineMap);
    return true;
}

bool ZorvConditional::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    using namespace zorv;
    // Placement and required parts are checked before anything is written, so a refused statement
    // emits no code.
    if (!generator.inFunction()) {
        printError("%s: an if-else statement cannot appear here\n", locationString().c_str());
        return false;
    }
    if (!condition || !thenBranch) {
        printError("%s: a conditional expression and at least one statement are required in if-else\n",
                   locationString().c_str());
        return false;
    }
    // At level 0 even a constant condition is compiled as a test.
    if (generator.optimizationLevel() != 0 && condition->isConstant(generator)) {
        // A value of 5 picks thenBranch and 0 picks elseBranch; with 0 and no else, taken is null
        // and the statement succeeds without emitting anything. The other branch is not compiled,
        // so it reports no compile errors.
        ZorvNode *taken = condition->constantValue(generator) ? thenBranch : elseBranch;
        return !taken || taken->compile(generator, out) || pass::whileCompiling(*this);
    }
    if (!condition->compile(generator, out))
        return pass::whileCompiling(*this);
    generator.beginIf(out);
    if (!thenBranch->compile(generator, out))
        return pass::whileCompiling(*this);
    if (elseBranch) {
        generator.beginElse(out);
        if (!elseBranch->compile(generator, out))
            return pass::whileCompiling(*this);
    }
    // Closes the statement with or without an else part.
    generator.endIf(out);
    return true;
}
