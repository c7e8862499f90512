/*
 * Builds the comparison node for ==: the constructor fixes the token and leaves the rest to the
 * base class.
 */
#pragma once

#include "ZorvComparisonExpression.h"
#include "ZorvTokens.h"

// left == right
class ZorvEqualsExpression : public ZorvComparisonExpression
{
public:
    ZorvEqualsExpression(ZorvNode *left, ZorvNode *right, const zorv::location &loc = noLocation())
        : ZorvComparisonExpression(ZorvToken::Lex_CondEq, left, right, loc)
    {
    }
};
