#pragma once

#include <vector>

namespace zorv {

// One branch of an open conditional block: the opening directive, an #elif
// or the #else.
struct IfBranch
{
    int line = 0;       // zero-based source line of the directive
    int outputLine = 0; // output lines written when the branch opened
    int skipped = 0;    // non-empty ordinary lines met in the branch
    bool active = false;
};

// One open #if/#ifdef/#ifndef block; the last branch is the current one.
struct IfBlock
{
    bool elseSeen = false;
    bool anyTaken = false;
    // False when the block sits inside a branch that is not taken: then none
    // of its branches is taken and its conditions are not evaluated.
    bool enclosingActive = true;
    std::vector<IfBranch> branches;

    bool currentActive() const { return enclosingActive && !branches.empty() && branches.back().active; }
};

} // namespace zorv
