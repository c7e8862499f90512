/*
 * Number and white-space helpers built on strtoll and the find functions of std::string, keeping
 * no state of their own.
 */
#include "TextNumbers.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

int parse_int(const std::string &text, int base, bool &ok)
{
    const char *begin = text.c_str();
    char *end = nullptr;
    // strtoll reports overflow through errno but never clears it, so a stale ERANGE would reject a
    // good number.
    errno = 0;
    const long long value = std::strtoll(begin, &end, base);
    ok = end != begin && errno != ERANGE && value >= INT32_MIN && value <= INT32_MAX;
    return ok ? int(value) : 0;
}

std::string trim(const std::string &text)
{
    static const char *const space = " \t\n\r\v\f";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}
