#include "ZorvSwitchBranch.h"

#include "ZorvBlock.h"
#include "ZorvConstantExpression.h"

ZorvSwitchBranch::ZorvSwitchBranch(ZorvConstantExpression *caseValue, ZorvBlock *body, const zorv::location &loc)
    : ZorvStatement(loc), caseValue(caseValue), body(body)
{
}

ZorvSwitchBranch::~ZorvSwitchBranch()
{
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

bool ZorvSwitchBranch::compile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("switch branch");
}

bool ZorvSwitchBranch::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return false;
}
