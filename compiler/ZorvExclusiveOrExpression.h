/*
 * Builds the binary node for ^, handing its fixed token and both operands to the base class.
 */
#pragma once

#include "ZorvBinaryOp.h"
#include "ZorvTokens.h"

// left ^ right
class ZorvExclusiveOrExpression : public ZorvBinaryOp
{
public:
    ZorvExclusiveOrExpression(ZorvNode *left, ZorvNode *right, const zorv::location &loc = noLocation())
        : ZorvBinaryOp(ZorvToken::Lex_MathXor, left, right, loc)
    {
    }
};
