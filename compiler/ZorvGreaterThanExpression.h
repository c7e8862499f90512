/*
 * Makes a node for the > operator by handing its token to the comparison base; nothing is
 * overridden.
 */
#pragma once

#include "ZorvComparisonExpression.h"
#include "ZorvTokens.h"

// left > right
class ZorvGreaterThanExpression : public ZorvComparisonExpression
{
public:
    ZorvGreaterThanExpression(ZorvNode *left, ZorvNode *right, const zorv::location &loc = noLocation())
        : ZorvComparisonExpression(ZorvToken::Lex_CondGreat, left, right, loc)
    {
    }
};
