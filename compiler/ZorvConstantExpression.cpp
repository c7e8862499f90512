/*
 * Wraps an expression that has to be known at compile time and reports an error when it cannot be
 * used as such. isConstant and constantValue pass the question on to the wrapped node. preprocess
 * first substitutes in that node; compiling then tries the constant shortcut and, if that
 * declines, accepts a few node types as they are.
 */
#include "ZorvConstantExpression.h"
#include "CodeGenerator.h"
#include "ZorvCompileSupport.h"
#include "ZorvInteger.h"
#include "ZorvLiteral.h"
#include "ZorvSizeof.h"
#include "ZorvStaticSizeof.h"

ZorvConstantExpression::ZorvConstantExpression(ZorvNode *expression, const zorv::location &loc)
    : ZorvExpression(loc), expression(expression)
{
}

ZorvConstantExpression::~ZorvConstantExpression()
{
    release(expression);
}

std::string ZorvConstantExpression::toString() const
{
    return "const(<" + textOf(expression) + ">)";
}

void ZorvConstantExpression::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("ConstantExpression", indent, depth, out,
                  [&] { dumpChild(expression, indent, depth + 1, out); });
}


bool ZorvConstantExpression::isConstant(const zorv::SymbolQueries &symbols) const
{
    return isFoldable(expression, symbols);
}

uint32_t ZorvConstantExpression::constantValue(const zorv::SymbolQueries &symbols) const
{
    return foldedValue(expression, symbols);
}

bool ZorvConstantExpression::preprocess(zorv::CodeGenerator &generator,
                                        const std::vector<zorv::LineMapEntry> &lineMap)
{
    using namespace zorv::pass;
    if (!preprocessChild(expression, generator, lineMap))
        return false;
    // Works on the member itself, so the node left here is the one that is later folded and
    // compiled.
    substitute(expression);
    remapLocation(*this, lineMap);
    return true;
}

bool ZorvConstantExpression::compile(zorv::CodeGenerator &generator, std::ostream &out)
{
    return doCompile(generator, out);
}

bool ZorvConstantExpression::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    // Comes first so that an expression the shortcut handles is finished here, whatever its node
    // type, without reaching the type test below.
    if (zorv::pass::constantShortcut(*this, generator, out))
        return true;
    if (!expression) {
        printError("%s: internal error - an expression is expected\n", locationString().c_str());
        printError("%s: required here\n", locationString().c_str());
        return false;
    }
    // These four types may compile as they are when the shortcut declines. Another type, such as a
    // compound expression of two members, ends in the error below.
    if (dynamic_cast<ZorvInteger *>(expression) || dynamic_cast<ZorvSizeof *>(expression)
        || dynamic_cast<ZorvStaticSizeof *>(expression) || dynamic_cast<ZorvLiteral *>(expression))
        return expression->compile(generator, out);
    printError("%s: %s is not a compile time constant or cannot be used here as such\n", locationString().c_str(),
               expression->toString().c_str());
    return false;
}
