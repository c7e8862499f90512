#pragma once

#include "ZorvStatement.h"

// Abstract base of the loops.
class ZorvLoopStatement : public ZorvStatement
{
public:
    using ZorvStatement::ZorvStatement;
};
