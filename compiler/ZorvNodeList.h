#pragma once

#include <vector>

class ZorvNode;

// Heap lists of nodes as the parser builds them (argument lists, declaration
// lists, array members). The node that receives a list pointer owns the list
// object and every entry in it.
using ZorvNodeList = std::vector<ZorvNode *>;
using ZorvExpressionList = ZorvNodeList;
using ZorvDeclarationList = ZorvNodeList;
