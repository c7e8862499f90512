#include "ZorvConditional.h"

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

bool ZorvConditional::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("if statement");
}
