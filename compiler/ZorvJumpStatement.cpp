#include "ZorvJumpStatement.h"

#include "ZorvNodeNames.h"

ZorvJumpStatement::ZorvJumpStatement(int code, ZorvNode *target, const zorv::location &loc)
    : ZorvStatement(loc), code(code), target(target)
{
}

ZorvJumpStatement::~ZorvJumpStatement()
{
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
        dumpChild(target, indent, depth + 1, out);
    });
}

bool ZorvJumpStatement::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("jump statement");
}
