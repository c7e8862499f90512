/*
 * Supplies the >= comparison node by passing its token to the shared comparison base, adding no
 * overrides.
 */
#pragma once

#include "ZorvComparisonExpression.h"
#include "ZorvTokens.h"

// left >= right
class ZorvGreaterEqualsExpression : public ZorvComparisonExpression
{
public:
    ZorvGreaterEqualsExpression(ZorvNode *left, ZorvNode *right, const zorv::location &loc = noLocation())
        : ZorvComparisonExpression(ZorvToken::Lex_CondGreatEq, left, right, loc)
    {
    }
};
