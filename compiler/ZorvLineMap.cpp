/*
 * Translates preprocessed line numbers back to source lines and prints the hunks used for that.
 */
#include "ZorvLineMap.h"

namespace zorv {

int mapLine(int line, const LineMap &lineMap)
{
    // Searching from the back finds the last hunk starting at or before the line, which needs
    // entries in ascending outputLine order.
    for (auto entry = lineMap.rbegin(); entry != lineMap.rend(); ++entry) {
        if (entry->outputLine > line)
            continue;
        // Every line inside a hunk maps to the hunk's first source line.
        if (entry->outputCount != 0 && line < entry->outputLine + entry->outputCount)
            return entry->originalLine;
        return line + entry->originalLine + entry->originalCount - entry->outputLine - entry->outputCount;
    }
    return line;
}

void dumpLineMap(std::ostream &out, const LineMap &lineMap)
{
    for (const LineMapEntry &entry : lineMap)
        out << "\n/* @@ -" << entry.originalLine << ',' << entry.originalCount << " +" << entry.outputLine
            << ',' << entry.outputCount << " @@ */";
    out << "\n";
}

} // namespace zorv
