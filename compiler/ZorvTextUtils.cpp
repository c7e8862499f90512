/*
 * Trims strings, parses integers with an explicit success flag and prints string lists.
 */
#include "ZorvTextUtils.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace zorv {

std::string trim(const std::string &text)
{
    const char *blanks = " \t\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(blanks);
    // For " ab\n" first is 1 and last is 2, so the length is 2 - 1 + 1 = 2.
    return text.substr(first, last - first + 1);
}

int toInt(const std::string &text, bool *ok, int base)
{
    const char *begin = text.c_str();
    char *end = nullptr;
    // strtol reports overflow through errno and does not clear it on success, so an old value
    // would look like a failure.
    errno = 0;
    const long value = std::strtol(begin, &end, base);
    // The explicit range test matters where long is wider than 32 bits.
    const bool converted = end != begin && errno == 0 && value >= INT32_MIN && value <= INT32_MAX;
    if (ok)
        *ok = converted;
    return converted ? static_cast<int>(value) : 0;
}

} // namespace zorv

std::ostream &operator<<(std::ostream &out, const std::vector<std::string> &list)
{
    out << '[';
    for (size_t i = 0; i < list.size(); ++i) {
        if (i)
            out << ", ";
        out << list[i];
    }
    return out << ']';
}
