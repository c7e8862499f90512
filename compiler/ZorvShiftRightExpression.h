/*
 * Binary node for a right shift; the shift token it passes is its only addition to ZorvBinaryOp.
 */
#pragma once

#include "ZorvBinaryOp.h"
#include "ZorvTokens.h"

// left >> right
class ZorvShiftRightExpression : public ZorvBinaryOp
{
public:
    ZorvShiftRightExpression(ZorvNode *left, ZorvNode *right, const zorv::location &loc = noLocation())
        : ZorvBinaryOp(ZorvToken::Lex_MathShr, left, right, loc)
    {
    }
};
