#pragma once

#include "ZorvNode.h"

// Abstract base of all statement nodes.
class ZorvStatement : public ZorvNode
{
public:
    using ZorvNode::ZorvNode;
};
