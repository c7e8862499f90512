/*
 * Binary node for a left shift; the shift token it passes is its only addition to ZorvBinaryOp.
 */
#pragma once

#include "ZorvBinaryOp.h"
#include "ZorvTokens.h"

// left << right
class ZorvShiftLeftExpression : public ZorvBinaryOp
{
public:
    ZorvShiftLeftExpression(ZorvNode *left, ZorvNode *right, const zorv::location &loc = noLocation())
        : ZorvBinaryOp(ZorvToken::Lex_MathShl, left, right, loc)
    {
    }
};
