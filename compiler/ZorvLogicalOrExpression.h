/*
 * Represents a logical or by passing the Lex_CondOr code and both operands to
 * ZorvComparisonExpression.
 */
#pragma once

#include "ZorvComparisonExpression.h"
#include "ZorvTokens.h"

// left || right
class ZorvLogicalOrExpression : public ZorvComparisonExpression
{
public:
    ZorvLogicalOrExpression(ZorvNode *left, ZorvNode *right, const zorv::location &loc = noLocation())
        : ZorvComparisonExpression(ZorvToken::Lex_CondOr, left, right, loc)
    {
    }
};
