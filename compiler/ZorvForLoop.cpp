/*
 * Emits a for loop through generator calls whose order fixes the layout: init, test and exit,
 * body, continue target, step, repeat. Preprocessing takes the three clauses before the body and
 * stops at the first failure. The node hands all four children to release() when it is destroyed.
 */
#include "ZorvForLoop.h"
#include "CodeGenerator.h"
#include "ZorvCompileSupport.h"
#include "ZorvExpressionStatement.h"

ZorvForLoop::ZorvForLoop(ZorvNode *init, ZorvNode *condition, ZorvNode *step, ZorvNode *body,
                         const zorv::location &loc)
    : ZorvLoopStatement(loc), init(init), condition(condition), step(step), body(body)
{
}

ZorvForLoop::~ZorvForLoop()
{
    release(init);
    release(condition);
    release(step);
    release(body);
}

std::string ZorvForLoop::toString() const
{
    return "for(<" + textOf(init) + ">;<" + textOf(condition) + ">;<" + textOf(step) + ">){<" + textOf(body)
        + ">}";
}

void ZorvForLoop::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("For", indent, depth, out, [&] {
        writeXmlIndent(indent, depth + 1, out);
        out << "<Header>\n";
        dumpChild(init, indent, depth + 2, out);
        dumpChild(condition, indent, depth + 2, out);
        dumpChild(step, indent, depth + 2, out);
        writeXmlIndent(indent, depth + 1, out);
        out << "</Header>\n";
        dumpChild(body, indent, depth + 1, out);
    });
}

bool ZorvForLoop::preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap)
{
    using namespace zorv::pass;
    if (!preprocessChild(init, generator, lineMap) || !preprocessChild(condition, generator, lineMap)
        || !preprocessChild(step, generator, lineMap))
        return false;
    // The step is a bare expression, so no ZorvExpressionStatement makes this call for it as one
    // does for the condition.
    substitute(step);
    if (!preprocessChild(body, generator, lineMap))
        return false;
    remapLocation(*this, lineMap);
    return true;
}

bool ZorvForLoop::compile(zorv::CodeGenerator &generator, std::ostream &out)
{
    return doCompile(generator, out);
}

bool ZorvForLoop::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    using namespace zorv;
    if (!generator.inFunction()) {
        printError("%s: a loop statement cannot appear here\n", locationString().c_str());
        return false;
    }
    // Opened before init is compiled, so what init declares falls inside the loop's scope, which
    // closes after the loop ends.
    generator.beginScope();
    if (init && !init->compile(generator, out))
        return pass::whileCompiling(*this);
    // Without a condition, or with one that folds to a non-zero constant,
    // the loop runs until something leaves it: there is nothing to test.
    const auto *clause = dynamic_cast<const ZorvExpressionStatement *>(condition);
    ZorvNode *test = clause ? clause->expression : condition;
    // With for (;;) test is null and the loop is endless at any level. With for (;1;) it is
    // endless only when optimization is on, and for (;0;) always keeps its test.
    const bool endless = !test
        || (generator.optimizationLevel() != 0 && test->isConstant(generator) && test->constantValue(generator) != 0);
    generator.beginLoop(out);
    // `continue` runs the step, as in C.
    generator.deferContinue();
    generator.markLoopCondition();
    if (endless) {
        if (condition && !condition->compile(generator, out))   // warns about the empty statement
            return pass::whileCompiling(*this);
    } else {
        // Compiles the bare expression, not its statement: with optimization on, the statement
        // would drop a constant 0 and leave loopExitIfFalse no value to test.
        if (!test->compile(generator, out))
            return pass::whileCompiling(*this);
        generator.loopExitIfFalse(out);
    }
    if (body && !body->compile(generator, out))
        return pass::whileCompiling(*this);
    // Must stay between body and step; placed after the step, a continue would skip an increment
    // such as i++.
    generator.markContinueTarget(out);
    if (step && !step->compile(generator, out))
        return pass::whileCompiling(*this);
    generator.repeatLoop(out);
    generator.endLoop(out);
    generator.endScope(out);
    return true;
}
