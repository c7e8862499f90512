#include "ZorvBlock.h"
#include "CodeGenerator.h"
#include "ZorvCompileSupport.h"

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

bool ZorvBlock::preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap)
{
    for (ZorvNode *statement : statements) {
        if (!zorv::pass::preprocessChild(statement, generator, lineMap))
            return false;
    }
    zorv::pass::remapLocation(*this, lineMap);
    return true;
}

bool ZorvBlock::compile(zorv::CodeGenerator &generator, std::ostream &out)
{
    return doCompile(generator, out);
}

bool ZorvBlock::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    for (ZorvNode *statement : statements) {
        if (statement && !statement->compile(generator, out))
            return zorv::pass::whileCompiling(*this);
    }
    return true;
}
