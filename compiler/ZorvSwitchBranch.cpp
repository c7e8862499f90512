/*
 * Holds one label of a switch with the statements that belong to it. Compiling a branch emits its
 * body alone; ZorvSwitchBlock reads the label's value, checks it and registers it with the
 * generator just before.
 */
#include "ZorvSwitchBranch.h"
#include "CodeGenerator.h"
#include "ZorvCompileSupport.h"

#include "ZorvBlock.h"
#include "ZorvConstantExpression.h"

ZorvSwitchBranch::ZorvSwitchBranch(ZorvConstantExpression *caseValue, ZorvBlock *body, const zorv::location &loc)
    : ZorvStatement(loc), caseValue(caseValue), body(body)
{
}

ZorvSwitchBranch::~ZorvSwitchBranch()
{
    // Both parts are owned, including a body that ZorvSwitchBlock::setBody() created.
    release(caseValue);
    release(body);
}

std::string ZorvSwitchBranch::toString() const
{
    return "branch at <" + textOf(caseValue) + "> : {<" + textOf(body) + ">}";
}

void ZorvSwitchBranch::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("SwitchBranch", indent, depth, out, [&] {
        dumpChild(caseValue, indent, depth + 1, out);
        dumpChild(body, indent, depth + 1, out);
    });
}

bool ZorvSwitchBranch::preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap)
{
    using namespace zorv::pass;
    // The label goes first, and a failure there leaves the body untouched.
    if (!preprocessChild(caseValue, generator, lineMap) || !preprocessChild(body, generator, lineMap))
        return false;
    remapLocation(*this, lineMap);
    return true;
}

bool ZorvSwitchBranch::compile(zorv::CodeGenerator &generator, std::ostream &out)
{
    return doCompile(generator, out);
}

bool ZorvSwitchBranch::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    // A label directly followed by another has no body; that counts as success and writes no code.
    return !body || body->compile(generator, out);
}
