/*
 * Turns JSON numbers into 32-bit integers, checking type, wholeness and range before the cast,
 * since casting an out-of-range double is undefined.
 */
#include "JsonRead.h"

#include <cmath>

namespace JsonRead {

int32_t int32(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || number < -2147483648.0
        || number > 2147483647.0)
        return 0;
    return int32_t(number);
}

uint32_t word(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || number < -4294967296.0
        || number > 4294967295.0)
        return 0;
    // The step through int64_t makes negatives wrap: -1 becomes 4294967295.
    return uint32_t(int64_t(number));
}

} // namespace JsonRead
