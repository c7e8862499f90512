/*
 * Evaluates an in test at compile time when the right side names a static array, with
 * constantValue meant to be called once isConstant has agreed.
 */
#include "ZorvInExpression.h"

#include "ZorvIdentifier.h"
#include "ZorvLiteral.h"
#include "ZorvSymbolQueries.h"

bool ZorvInExpression::isConstant(const zorv::SymbolQueries &symbols) const
{
    if (!left || !right)
        return false;
    const auto *array = dynamic_cast<const ZorvIdentifier *>(right);
    if (!array || !symbols.isStaticArray(array->name))
        return false;
    // A number array accepts any foldable left side, while the other static arrays need a string
    // literal there.
    if (symbols.isNumberArray(array->name))
        return isFoldable(left, symbols);
    return dynamic_cast<const ZorvLiteral *>(left) != nullptr;
}

uint32_t ZorvInExpression::constantValue(const zorv::SymbolQueries &symbols) const
{
    const auto *array = dynamic_cast<const ZorvIdentifier *>(right);
    if (!array || !left)
        return 0;
    if (const auto *literal = dynamic_cast<const ZorvLiteral *>(left))
        return symbols.stringArrayContains(array->name, literal->value) ? 1 : 0;
    return symbols.numberArrayContains(array->name, foldedValue(left, symbols)) ? 1 : 0;
}
