#include "ZorvBlock.h"

ZorvBlock::ZorvBlock(const zorv::location &loc)
    : ZorvStatement(loc)
{
}

ZorvBlock::ZorvBlock(ZorvNode *first, const zorv::location &loc)
    : ZorvStatement(loc)
{
    statements.push_back(first);
}

ZorvBlock::~ZorvBlock()
{
    for (ZorvNode *statement : statements)
        release(statement);
}

std::string ZorvBlock::toString() const
{
    return "block_stmt@" + std::to_string(statements.size()) + "{...}";
}

void ZorvBlock::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("Block", indent, depth, out, [&] {
        for (const ZorvNode *statement : statements)
            dumpChild(statement, indent, depth + 1, out);
    });
}

bool ZorvBlock::compile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("block");
}

bool ZorvBlock::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return false;
}
