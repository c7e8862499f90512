#include "ZorvCompoundBlock.h"

#include "ZorvBlock.h"

ZorvCompoundBlock::ZorvCompoundBlock(ZorvDeclarationList *declarations, ZorvBlock *body, const zorv::location &loc)
    : ZorvStatement(loc), declarations(declarations), body(body)
{
}

ZorvCompoundBlock::~ZorvCompoundBlock()
{
    releaseList(declarations);
    release(body);
}

std::string ZorvCompoundBlock::toString() const
{
    const long long declarationCount = declarations ? static_cast<long long>(declarations->size()) : -1;
    const long long statementCount = body ? static_cast<long long>(body->statements.size()) : -1;
    return "block@" + std::to_string(declarationCount) + "/" + std::to_string(statementCount) + "{...}";
}

void ZorvCompoundBlock::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("CompoundBlock", indent, depth, out, [&] {
        dumpWrapper("Declarations", declarations, indent, depth + 1, out);
        dumpChild(body, indent, depth + 1, out);
    });
}

bool ZorvCompoundBlock::compile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("compound statement");
}

bool ZorvCompoundBlock::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return false;
}
