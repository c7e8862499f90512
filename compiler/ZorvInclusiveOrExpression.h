/*
 * Represents a bitwise or by handing the Lex_MathOr code and both operands to ZorvBinaryOp.
 */
#pragma once

#include "ZorvBinaryOp.h"
#include "ZorvTokens.h"

// left | right
class ZorvInclusiveOrExpression : public ZorvBinaryOp
{
public:
    ZorvInclusiveOrExpression(ZorvNode *left, ZorvNode *right, const zorv::location &loc = noLocation())
        : ZorvBinaryOp(ZorvToken::Lex_MathOr, left, right, loc)
    {
    }
};
