#pragma once

#include <ostream>
#include <vector>

namespace zorv {

// One hunk of the preprocessor's line map, one-based, in the manner of a
// unified diff: source lines originalLine .. originalLine + originalCount - 1
// became output lines outputLine .. outputLine + outputCount - 1.
struct LineMapEntry
{
    int originalLine = 0;
    int outputLine = 0;
    int originalCount = 0;
    int outputCount = 0;
};

using LineMap = std::vector<LineMapEntry>;

// The source line of preprocessed line `line`.
int mapLine(int line, const LineMap &lineMap);

// Each entry as "\n/* @@ -o,c +p,n @@ */", then one "\n".
void dumpLineMap(std::ostream &out, const LineMap &lineMap);

} // namespace zorv
