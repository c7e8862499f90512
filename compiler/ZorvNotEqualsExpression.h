#pragma once

#include "ZorvComparisonExpression.h"
#include "ZorvTokens.h"

// left != right
class ZorvNotEqualsExpression : public ZorvComparisonExpression
{
public:
    ZorvNotEqualsExpression(ZorvNode *left, ZorvNode *right, const zorv::location &loc = noLocation())
        : ZorvComparisonExpression(ZorvToken::Lex_CondNeq, left, right, loc)
    {
    }
};
