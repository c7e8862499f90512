#pragma once

#include "ZorvNode.h"

// Abstract base of all expression nodes.
class ZorvExpression : public ZorvNode
{
public:
    using ZorvNode::ZorvNode;
};
