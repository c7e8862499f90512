#pragma once

#include "tvar.h"

class QJsonValue;

// One source range of an image: the instructions [start, end) come from file
// idx between (fromLine, fromColumn) and (toLine, toColumn), the character at
// "to" not included; lines and columns count from 1.
struct DebugLocation
{
    tvar start = 0;
    tvar end = 0;
    tvar idx = 0;
    tvar fromLine = 0;
    tvar fromColumn = 0;
    tvar toLine = 0;
    tvar toColumn = 0;

    bool contains(tvar address) const { return start <= address && address < end; }
    tvar length() const { return end - start; }
    // Same file and the source ranges meet (line first, then column).
    bool overlaps(const DebugLocation &other) const;

    // A location object of the debug-locations extension; anything that is
    // not a whole number in the signed 32-bit range reads as 0.
    static DebugLocation fromJson(const QJsonValue &value);
};
