/*
 * Compiles a do-while loop, whose body comes before its test. doCompile chooses between three
 * shapes: a single pass when the condition is known to be false, an unconditional repeat when it
 * is known to be true, and otherwise a test after the body that leaves the loop on false. A null
 * body is allowed, a null condition is an error.
 */
#include "ZorvDoWhileLoop.h"
#include "CodeGenerator.h"
#include "ZorvCompileSupport.h"

ZorvDoWhileLoop::ZorvDoWhileLoop(ZorvNode *condition, ZorvNode *body, const zorv::location &loc)
    : ZorvLoopStatement(loc), condition(condition), body(body)
{
}

ZorvDoWhileLoop::~ZorvDoWhileLoop()
{
    release(condition);
    release(body);
}

std::string ZorvDoWhileLoop::toString() const
{
    return "do{<" + textOf(body) + ">}while(<" + textOf(condition) + ">)";
}

void ZorvDoWhileLoop::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("DoWhile", indent, depth, out, [&] {
        dumpChild(body, indent, depth + 1, out);
        dumpChild(condition, indent, depth + 1, out);
    });
}

bool ZorvDoWhileLoop::preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap)
{
    using namespace zorv::pass;
    // The condition is handled before the body although it stands after it in the source, so its
    // messages come first.
    if (!preprocessChild(condition, generator, lineMap))
        return false;
    substitute(condition);
    if (!preprocessChild(body, generator, lineMap))
        return false;
    remapLocation(*this, lineMap);
    return true;
}

bool ZorvDoWhileLoop::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    using namespace zorv;
    if (!generator.inFunction()) {
        printError("%s: a loop statement cannot appear here\n", locationString().c_str());
        return false;
    }
    if (!condition) {
        printError("%s: while loop is missing a conditional expression\n", locationString().c_str());
        return false;
    }
    // At level 0 this stays false even for `while (0)`, and the condition is compiled as an
    // ordinary test.
    const bool constant = generator.optimizationLevel() != 0 && condition->isConstant(generator);
    if (constant && condition->constantValue(generator) == 0) {
        // Runs once, but stays a loop: `break` and `continue` in it leave it,
        // as they do without optimisation.
        generator.beginLoop(out);
        generator.deferContinue();
        if (body && !body->compile(generator, out))
            return pass::whileCompiling(*this);
        generator.markContinueTarget(out);
        generator.endLoop(out);
        return true;
    }
    generator.beginLoop(out);
    // `continue` goes to the condition, as in C.
    if (!constant)
        generator.deferContinue();
    if (body && !body->compile(generator, out))
        return pass::whileCompiling(*this);
    if (!constant) {
        // The target lies after the body and before the condition's code, so a deferred `continue`
        // still runs the test. With a constant true condition there is no test to reach, and
        // nothing is deferred.
        generator.markContinueTarget(out);
        generator.markLoopCondition();
        if (!condition->compile(generator, out))
            return pass::whileCompiling(*this);
        generator.loopExitIfFalse(out);
    }
    // Reached at run time only while the condition holds, as loopExitIfFalse has left the loop
    // otherwise.
    generator.repeatLoop(out);
    generator.endLoop(out);
    return true;
}
