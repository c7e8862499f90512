#pragma once

#include "ZorvComparisonExpression.h"
#include "ZorvTokens.h"

// value in array: 1 when the static array named on the right holds the value.
class ZorvInExpression : public ZorvComparisonExpression
{
public:
    ZorvInExpression(ZorvNode *left, ZorvNode *right, const zorv::location &loc = noLocation())
        : ZorvComparisonExpression(ZorvToken::Lex_CondIn, left, right, loc)
    {
    }

    bool isConstant(const zorv::SymbolQueries &symbols) const override;
    uint32_t constantValue(const zorv::SymbolQueries &symbols) const override;
};
