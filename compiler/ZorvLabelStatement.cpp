#include "ZorvLabelStatement.h"

#include "ZorvLabelIdentifier.h"

ZorvLabelStatement::ZorvLabelStatement(ZorvLabelIdentifier *label, ZorvNode *statement, const zorv::location &loc)
    : ZorvStatement(loc), label(label), statement(statement)
{
}

ZorvLabelStatement::~ZorvLabelStatement()
{
    release(label);
    release(statement);
}

std::string ZorvLabelStatement::toString() const
{
    return "LabelStatement(<" + textOf(label) + ">, <" + textOf(statement) + ">)";
}

void ZorvLabelStatement::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("LabelStatement", indent, depth, out, [&] {
        dumpChild(label, indent, depth + 1, out);
        dumpChild(statement, indent, depth + 1, out);
    });
}

bool ZorvLabelStatement::compile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("labelled statement");
}

bool ZorvLabelStatement::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return false;
}
