#pragma once

#include "ZorvBinaryOp.h"
#include "ZorvTokens.h"

// left & right
class ZorvAndExpression : public ZorvBinaryOp
{
public:
    ZorvAndExpression(ZorvNode *left, ZorvNode *right, const zorv::location &loc = noLocation())
        : ZorvBinaryOp(ZorvToken::Lex_MathAnd, left, right, loc)
    {
    }
};
