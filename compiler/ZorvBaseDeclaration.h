#pragma once

#include "ZorvStatement.h"

// Abstract base of variable and static array declarations.
class ZorvBaseDeclaration : public ZorvStatement
{
public:
    using ZorvStatement::ZorvStatement;
};
