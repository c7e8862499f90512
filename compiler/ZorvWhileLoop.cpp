/*
 * Implements the while loop node. Preprocessing handles the condition before the body, and
 * doCompile brackets their code with the generator's loop calls, which have to keep their order:
 * begin, condition with its exit test, body, repeat, end. A condition known at compile time
 * removes either the whole loop or just the test.
 */
#include "ZorvWhileLoop.h"
#include "CodeGenerator.h"
#include "ZorvCompileSupport.h"

ZorvWhileLoop::ZorvWhileLoop(ZorvNode *condition, ZorvNode *body, const zorv::location &loc)
    : ZorvLoopStatement(loc), condition(condition), body(body)
{
}

ZorvWhileLoop::~ZorvWhileLoop()
{
    release(condition);
    release(body);
}

std::string ZorvWhileLoop::toString() const
{
    return "while(<" + textOf(condition) + ">){<" + textOf(body) + ">}";
}

void ZorvWhileLoop::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("While", indent, depth, out, [&] {
        dumpChild(condition, indent, depth + 1, out);
        dumpChild(body, indent, depth + 1, out);
    });
}

bool ZorvWhileLoop::preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap)
{
    using namespace zorv::pass;
    if (!preprocessChild(condition, generator, lineMap))
        return false;
    substitute(condition);
    if (!preprocessChild(body, generator, lineMap))
        return false;
    remapLocation(*this, lineMap);
    return true;
}

bool ZorvWhileLoop::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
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
    const bool constant = generator.optimizationLevel() != 0 && condition->isConstant(generator);
    // while (0) emits nothing, and its body is not even compiled.
    if (constant && condition->constantValue(generator) == 0)
        return true;
    generator.beginLoop(out);
    // A constant condition that is not zero, as in while (1), needs no test, so each pass goes
    // straight to the body.
    if (!constant) {
        generator.markLoopCondition();
        if (!condition->compile(generator, out))
            return pass::whileCompiling(*this);
        generator.loopExitIfFalse(out);
    }
    // A null body is allowed. A constant body is left out only if the condition is constant too,
    // which also implies that optimization is on.
    if (body && !(constant && body->isConstant(generator)) && !body->compile(generator, out))
        return pass::whileCompiling(*this);
    generator.repeatLoop(out);
    generator.endLoop(out);
    return true;
}
