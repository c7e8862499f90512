/*
 * Represents a less-than test by passing Lex_CondLess and both operands to
 * ZorvComparisonExpression.
 */
#pragma once

#include "ZorvComparisonExpression.h"
#include "ZorvTokens.h"

// left < right
class ZorvLessThanExpression : public ZorvComparisonExpression
{
public:
    ZorvLessThanExpression(ZorvNode *left, ZorvNode *right, const zorv::location &loc = noLocation())
        : ZorvComparisonExpression(ZorvToken::Lex_CondLess, left, right, loc)
    {
    }
};
