/*
 * Represents a less-or-equal test by passing the Lex_CondLessEq code and both operands to
 * ZorvComparisonExpression.
 */
#pragma once

#include "ZorvComparisonExpression.h"
#include "ZorvTokens.h"

// left <= right
class ZorvLessEqualsExpression : public ZorvComparisonExpression
{
public:
    ZorvLessEqualsExpression(ZorvNode *left, ZorvNode *right, const zorv::location &loc = noLocation())
        : ZorvComparisonExpression(ZorvToken::Lex_CondLessEq, left, right, loc)
    {
    }
};
