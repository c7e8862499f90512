/*
 * Passes each compiler stage on to the one expression a statement wraps. Preprocessing handles the
 * child first and this node's location last; compiling either emits the expression or drops it
 * with a warning and still succeeds.
 */
#include "ZorvExpressionStatement.h"
#include "CodeGenerator.h"
#include "ZorvCompileSupport.h"

ZorvExpressionStatement::ZorvExpressionStatement(ZorvNode *expression, const zorv::location &loc)
    : ZorvStatement(loc), expression(expression)
{
}

ZorvExpressionStatement::~ZorvExpressionStatement()
{
    release(expression);
}

std::string ZorvExpressionStatement::toString() const
{
    return "statement(<" + textOf(expression) + ">)";
}

void ZorvExpressionStatement::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("ExpressionStatement", indent, depth, out,
                  [&] { dumpChild(expression, indent, depth + 1, out); });
}

bool ZorvExpressionStatement::preprocess(zorv::CodeGenerator &generator,
                                         const std::vector<zorv::LineMapEntry> &lineMap)
{
    using namespace zorv::pass;
    if (!preprocessChild(expression, generator, lineMap))
        return false;
    substitute(expression);
    // A child that fails returns earlier, so the location is remapped only on success.
    remapLocation(*this, lineMap);
    return true;
}

bool ZorvExpressionStatement::compile(zorv::CodeGenerator &generator, std::ostream &out)
{
    return doCompile(generator, out);
}

bool ZorvExpressionStatement::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    // The null test comes first because isConstant needs a node. A lone ; is dropped at any level,
    // but 5; is dropped only with optimization on; at level 0 it still reaches its own compile.
    if (!expression || (generator.optimizationLevel() != 0 && expression->isConstant(generator))) {
        zorv::pass::warning("%s: empty statement\n", locationString().c_str());
        return true;
    }
    return expression->compile(generator, out) || zorv::pass::whileCompiling(*this);
}
