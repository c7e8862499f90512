#pragma once

#include <cstddef>

// Storage of syntax nodes. A script parses into many thousands of small
// nodes that mostly die together with their tree; taking them from shared
// blocks, each freed node kept for the next one of its size, costs far less
// than a heap allocation apiece and drops the heap's per-block overhead.
// The blocks go back to the heap whenever no node is left alive. Sanitizer
// builds use the heap directly, so that it still sees every node.
class ZorvNodePool
{
public:
    static void *allocate(std::size_t size);
    static void release(void *node, std::size_t size);
};
