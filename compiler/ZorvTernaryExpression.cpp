#include "ZorvTernaryExpression.h"

ZorvTernaryExpression::ZorvTernaryExpression(ZorvNode *condition, ZorvNode *ifTrue, ZorvNode *ifFalse,
                                             const zorv::location &loc)
    : ZorvExpression(loc), condition(condition), ifTrue(ifTrue), ifFalse(ifFalse)
{
}

ZorvTernaryExpression::~ZorvTernaryExpression()
{
    release(condition);
    release(ifTrue);
    release(ifFalse);
}

std::string ZorvTernaryExpression::toString() const
{
    return "ternary(<" + textOf(condition) + ">, <" + textOf(ifTrue) + ">, <" + textOf(ifFalse) + ">)";
}

void ZorvTernaryExpression::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("Ternary", indent, depth, out, [&] {
        dumpChild(condition, indent, depth + 1, out);
        dumpChild(ifTrue, indent, depth + 1, out);
        dumpChild(ifFalse, indent, depth + 1, out);
    });
}

const ZorvNode *ZorvTernaryExpression::selectedBranch(const zorv::SymbolQueries &symbols) const
{
    return foldedValue(condition, symbols) != 0 ? ifTrue : ifFalse;
}

bool ZorvTernaryExpression::isConstant(const zorv::SymbolQueries &symbols) const
{
    return isFoldable(condition, symbols) && isFoldable(selectedBranch(symbols), symbols);
}

uint32_t ZorvTernaryExpression::constantValue(const zorv::SymbolQueries &symbols) const
{
    return foldedValue(selectedBranch(symbols), symbols);
}

bool ZorvTernaryExpression::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("ternary expression");
}
