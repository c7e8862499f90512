/*
 * Handles a comma-separated list of expressions as one node and compiles its members from left to
 * right. Only a list of exactly one member can count as a constant, and its value is then that
 * member's. The passes share one vector of owned members, which may be empty.
 */
#include "ZorvCompoundExpression.h"
#include "CodeGenerator.h"
#include "ZorvCompileSupport.h"

#include <sstream>

ZorvCompoundExpression::ZorvCompoundExpression(const zorv::location &loc)
    : ZorvExpression(loc)
{
}

ZorvCompoundExpression::ZorvCompoundExpression(ZorvNode *first, const zorv::location &loc)
    : ZorvExpression(loc)
{
    expressions.push_back(first);
}

ZorvCompoundExpression::~ZorvCompoundExpression()
{
    for (ZorvNode *member : expressions)
        release(member);
}

std::string ZorvCompoundExpression::toString() const
{
    std::ostringstream text;
    text << "compound_expression@" << expressions.size() << "(";
    // At most three members are written out, each with a trailing comma: four members a, b, c and
    // d give "compound_expression@4(<a>,<b>,<c>,...)".
    const size_t shown = expressions.size() < 3 ? expressions.size() : 3;
    for (size_t i = 0; i < shown; ++i)
        text << "<" << textOf(expressions[i]) << ">,";
    if (expressions.size() > 3)
        text << "...";
    text << ")";
    return text.str();
}

void ZorvCompoundExpression::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("CompoundExpression", indent, depth, out, [&] {
        for (const ZorvNode *member : expressions)
            dumpChild(member, indent, depth + 1, out);
    });
}


bool ZorvCompoundExpression::isConstant(const zorv::SymbolQueries &symbols) const
{
    // Two or more members are refused even if each is constant, since constantValue looks at the
    // first one alone.
    return expressions.size() == 1 && isFoldable(expressions.front(), symbols);
}

uint32_t ZorvCompoundExpression::constantValue(const zorv::SymbolQueries &symbols) const
{
    // Meaningful only after isConstant has said yes: an empty list gives 0 here without being a
    // constant.
    return expressions.empty() ? 0 : foldedValue(expressions.front(), symbols);
}

bool ZorvCompoundExpression::preprocess(zorv::CodeGenerator &generator,
                                        const std::vector<zorv::LineMapEntry> &lineMap)
{
    using namespace zorv::pass;
    // Taken by reference so that substitute works on the list's own slot and not on a local copy
    // of the pointer.
    for (ZorvNode *&member : expressions) {
        if (!preprocessChild(member, generator, lineMap))
            return false;
        substitute(member);
    }
    remapLocation(*this, lineMap);
    return true;
}

// No debug location of its own: the members carry theirs.
bool ZorvCompoundExpression::compile(zorv::CodeGenerator &generator, std::ostream &out)
{
    return doCompile(generator, out);
}

bool ZorvCompoundExpression::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    for (ZorvNode *member : expressions) {
        if (member && !member->compile(generator, out))
            return zorv::pass::whileCompiling(*this);
    }
    return true;
}
