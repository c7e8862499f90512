/*
 * Reads source ranges from JSON and compares them by position, line before column.
 */
#include "DebugLocation.h"

#include "JsonRead.h"

#include <QJsonObject>

namespace {

bool notAfter(tvar lineA, tvar columnA, tvar lineB, tvar columnB)
{
    return lineA < lineB || (lineA == lineB && columnA <= columnB);
}

} // namespace

// Two ranges meet when neither starts after the other ends. Equal positions count: a range ending
// at 3:5 meets one starting at 3:5, but not one starting at 3:6.
bool DebugLocation::overlaps(const DebugLocation &other) const
{
    return idx == other.idx && notAfter(fromLine, fromColumn, other.toLine, other.toColumn)
        && notAfter(other.fromLine, other.fromColumn, toLine, toColumn);
}

// A missing or wrongly typed "from" or "to" becomes an empty object, whose absent members then
// read as 0, so no separate error path is needed.
DebugLocation DebugLocation::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const QJsonObject from = object.value(QLatin1String("from")).toObject();
    const QJsonObject to = object.value(QLatin1String("to")).toObject();
    DebugLocation loc;
    loc.start = tvar(JsonRead::int32(object.value(QLatin1String("start"))));
    loc.end = tvar(JsonRead::int32(object.value(QLatin1String("end"))));
    loc.idx = tvar(JsonRead::int32(object.value(QLatin1String("idx"))));
    loc.fromLine = tvar(JsonRead::int32(from.value(QLatin1String("line"))));
    loc.fromColumn = tvar(JsonRead::int32(from.value(QLatin1String("column"))));
    loc.toLine = tvar(JsonRead::int32(to.value(QLatin1String("line"))));
    loc.toColumn = tvar(JsonRead::int32(to.value(QLatin1String("column"))));
    return loc;
}
