#pragma once

#include "ZorvExpression.h"

// Abstract base of the nodes that name a storage place.
class ZorvBaseIdentifier : public ZorvExpression
{
public:
    using ZorvExpression::ZorvExpression;
};
