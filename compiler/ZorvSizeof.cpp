#include "ZorvSizeof.h"

#include "ZorvCompoundExpression.h"
#include "ZorvIdentifier.h"
#include "ZorvLiteral.h"
#include "ZorvSymbolQueries.h"

ZorvSizeof::ZorvSizeof(ZorvNode *operand, const zorv::location &loc)
    : ZorvExpression(loc), operand(operand)
{
}

ZorvSizeof::~ZorvSizeof()
{
    release(operand);
}

std::string ZorvSizeof::toString() const
{
    return "sizeof(<" + textOf(operand) + ">)";
}

void ZorvSizeof::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("Sizeof", indent, depth, out, [&] { dumpChild(operand, indent, depth + 1, out); });
}

bool ZorvSizeof::isConstant(const zorv::SymbolQueries &) const
{
    return operand != nullptr;
}

uint32_t ZorvSizeof::constantValue(const zorv::SymbolQueries &symbols) const
{
    const ZorvIdentifier *identifier = dynamic_cast<const ZorvIdentifier *>(operand);
    if (const auto *compound = dynamic_cast<const ZorvCompoundExpression *>(operand)) {
        // The parenthesised form: exactly one identifier between the parentheses.
        if (compound->expressions.size() == 1)
            identifier = dynamic_cast<const ZorvIdentifier *>(compound->expressions.front());
        if (!identifier) {
            printError("%s: sizeof argument must be exactly one identifier, but received %d arguments\n",
                       locationString().c_str(), static_cast<int>(compound->expressions.size()));
            return 0;
        }
    } else if (const auto *literal = dynamic_cast<const ZorvLiteral *>(operand)) {
        const size_t length = literal->value.size();
        return length < 2 ? 0 : static_cast<uint32_t>(length - 2);
    }
    if (!identifier)
        return 0;

    if (symbols.isStaticArray(identifier->name))
        return symbols.arraySize(identifier->name);
    if (symbols.isDeclared(identifier->name))
        return symbols.wordSize();
    printError("%s: undeclared identifier %s\n", locationString().c_str(), textOf(operand).c_str());
    return 0;
}

bool ZorvSizeof::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("sizeof");
}
