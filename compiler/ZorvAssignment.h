#pragma once

#include "ZorvExpression.h"

// Abstract base of assignments.
class ZorvAssignment : public ZorvExpression
{
public:
    using ZorvExpression::ZorvExpression;
};
