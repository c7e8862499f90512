/*
 * Works out the size of an operand from the symbol tables and delivers it as a folded constant or
 * as a load into EAX; the operand itself is never compiled. measure() holds the rules and prints
 * nothing. constantValue() calls it and turns a failure into a message and 0. doCompile() tries it
 * first when optimisation is on, and otherwise walks the same cases itself so that each failure
 * gets its own message. The two sets of rules must be changed together, or the result would depend
 * on the optimisation level.
 */
#include "ZorvSizeof.h"
#include "CodeGenerator.h"
#include "InstructionSet.h"
#include "ZorvCompileSupport.h"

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
    // Any operand that is present counts as constant, even one measure() will refuse;
    // constantValue() deals with that case.
    return operand != nullptr;
}

uint32_t ZorvSizeof::constantValue(const zorv::SymbolQueries &symbols) const
{
    uint32_t value = 0;
    if (measure(symbols, value))
        return value;
    // What cannot be measured is reported and counts 0.
    const ZorvIdentifier *identifier = dynamic_cast<const ZorvIdentifier *>(operand);
    // A compound with one identifier is unwrapped so that the name can be reported as undeclared
    // further down. Otherwise the message gives the number of items: a compound of two prints 2
    // and the value is 0.
    if (const auto *compound = dynamic_cast<const ZorvCompoundExpression *>(operand)) {
        if (compound->expressions.size() == 1)
            identifier = dynamic_cast<const ZorvIdentifier *>(compound->expressions.front());
        if (!identifier) {
            printError("%s: sizeof argument must be exactly one identifier, but received %d arguments\n",
                       locationString().c_str(), static_cast<int>(compound->expressions.size()));
            return 0;
        }
    }
    if (identifier)
        printError("%s: undeclared identifier %s\n", locationString().c_str(), textOf(operand).c_str());
    return 0;
}

bool ZorvSizeof::measure(const zorv::SymbolQueries &symbols, uint32_t &value) const
{
    const ZorvNode *subject = operand;
    if (const auto *compound = dynamic_cast<const ZorvCompoundExpression *>(operand)) {
        // The parenthesised form: one identifier or one literal.
        if (compound->expressions.size() != 1)
            return false;
        // From here on a parenthesised operand and a bare one are treated alike.
        subject = compound->expressions.front();
    }
    if (const auto *literal = dynamic_cast<const ZorvLiteral *>(subject)) {
        const size_t length = literal->value.size();
        // The stored text includes both double quotes, so "abc" has length 5 and measures 3. A
        // text shorter than two characters gives 0, as the unsigned subtraction would wrap round.
        value = length < 2 ? 0 : static_cast<uint32_t>(length - 2);
        return true;
    }
    const auto *identifier = dynamic_cast<const ZorvIdentifier *>(subject);
    // The cast also accepts classes derived from ZorvIdentifier; the kind check keeps just the
    // plain names.
    if (!identifier || identifier->type() != ZorvNodeKind::Identifier)
        return false;
    // Arrays must be tested first because isDeclared() is true for them as well. With the tests
    // swapped, an array of five elements would measure as one word instead of 5.
    if (symbols.isStaticArray(identifier->name)) {
        value = symbols.arraySize(identifier->name);
        return true;
    }
    if (symbols.isDeclared(identifier->name)) {
        value = symbols.wordSize();
        return true;
    }
    return false;
}

bool ZorvSizeof::preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap)
{
    using namespace zorv::pass;
    // A failing operand ends the pass before substitute() and before this node's own location is
    // remapped.
    if (!preprocessChild(operand, generator, lineMap))
        return false;
    substitute(operand);
    remapLocation(*this, lineMap);
    return true;
}

bool ZorvSizeof::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    using namespace zorv;
    // Under optimisation the size is one constant; what cannot be measured
    // is reported below rather than folded to 0.
    uint32_t size = 0;
    // Level 0 skips this and takes the cases below, which load the same number. A failed measure()
    // also falls through, so that the reason can be printed.
    if (generator.optimizationLevel() != 0 && measure(generator, size)) {
        generator.emitSto(isa::EAX, size, out);
        return true;
    }
    if (!operand) {
        printError("%s: sizeof needs an expression\n", locationString().c_str());
        return false;
    }
    const ZorvNode *subject = operand;
    // When the count is not one, the item is null. Both casts then give null too, so the check
    // below rejects an empty list, a longer list and a wrong single item in one place.
    if (const auto *list = dynamic_cast<const ZorvCompoundExpression *>(operand)) {
        // A parenthesised operand: one identifier, or one literal.
        const ZorvNode *only = list->expressions.size() == 1 ? list->expressions.front() : nullptr;
        const auto *name = dynamic_cast<const ZorvIdentifier *>(only);
        if (!dynamic_cast<const ZorvLiteral *>(only) && !(name && name->type() == ZorvNodeKind::Identifier)) {
            printError("%s: sizeof argument must be exactly one identifier, but received %d arguments\n",
                       locationString().c_str(), int(list->expressions.size()));
            printError("%s: cannot take size of %s, an identifier expected\n", locationString().c_str(),
                       operand->toString().c_str());
            return false;
        }
        subject = only;
    }
    if (const auto *literal = dynamic_cast<const ZorvLiteral *>(subject)) {
        // Same rule as in measure(): the two quotes are not counted, and a text too short to hold
        // them gives 0.
        generator.emitSto(isa::EAX, uint32_t(literal->value.size() >= 2 ? literal->value.size() - 2 : 0), out);
        return true;
    }
    const auto *name = dynamic_cast<const ZorvIdentifier *>(subject);
    // An item taken from parentheses has passed this test already, so it is a bare operand of
    // another kind that stops here.
    if (!name || name->type() != ZorvNodeKind::Identifier) {
        printError("%s: cannot take size of %s, an identifier expected\n", locationString().c_str(),
                   operand->toString().c_str());
        return false;
    }
    // The array test comes before the general one for the same reason as in measure().
    if (generator.isStaticArray(name->name)) {
        generator.emitSto(isa::EAX, generator.arraySize(name->name), out);
    } else if (generator.isDeclared(name->name)) {
        generator.emitSto(isa::EAX, generator.wordSize(), out);
    } else {
        printError("%s: undeclared identifier %s\n", locationString().c_str(), name->name.c_str());
        return false;
    }
    return true;
}
