/*
 * Represents a logical and by passing Lex_CondAnd and both operands to ZorvComparisonExpression,
 * not to ZorvBinaryOp directly.
 */
#pragma once

#include "ZorvComparisonExpression.h"
#include "ZorvTokens.h"

// left && right
class ZorvLogicalAndExpression : public ZorvComparisonExpression
{
public:
    ZorvLogicalAndExpression(ZorvNode *left, ZorvNode *right, const zorv::location &loc = noLocation())
        : ZorvComparisonExpression(ZorvToken::Lex_CondAnd, left, right, loc)
    {
    }
};
