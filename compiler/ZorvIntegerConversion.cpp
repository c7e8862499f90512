// Conversion of integer and character constant texts into ZorvInteger values.

#include "ZorvInteger.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

bool ZorvInteger::parseCharacter(const std::string &text)
{
    if (text.size() < 3 || text.front() != '\'' || text.back() != '\'')
        return false;

    switch (text.size()) {
    case 3:
        // The byte is taken as signed, as a plain char would be.
        value = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(text[1])));
        return valid = true;
    case 4:
        switch (text[2]) {
        case '0': value = 0; return valid = true;
        case 'a': value = 7; return valid = true;
        case 'b': value = 8; return valid = true;
        case 'f': value = 12; return valid = true;
        case 'n': value = 10; return valid = true;
        case 'r': value = 13; return valid = true;
        case 't': value = 9; return valid = true;
        case 'v': value = 11; return valid = true;
        default:
            printError("%s: unknown escape sequence %s\n\n", locationString().c_str(), text.c_str());
            return false;
        }
    case 6: {
        // '\xHH': leading hexadecimal digits count, the rest is ignored.
        const std::string digits = text.substr(3, 2);
        const char *begin = digits.c_str();
        while (std::isspace(static_cast<unsigned char>(*begin)))
            ++begin;
        char *end = nullptr;
        const long code = std::strtol(begin, &end, 16);
        if (end == begin) {
            printError("%s: invalid character code %s (%s)\n\n", locationString().c_str(), text.c_str(), "stoi");
            return false;
        }
        value = static_cast<uint32_t>(code);
        return valid = true;
    }
    default:
        return false;
    }
}

bool ZorvInteger::parseInteger(const std::string &text, int base)
{
    if (base == 0 && parseCharacter(text))
        return valid = true;

    const char *begin = text.c_str();
    char *end = nullptr;
    errno = 0;
    const unsigned long long converted = std::strtoull(begin, &end, base);
    const bool overflow = errno == ERANGE;

    // strtoull negates a minus-signed number modulo 2^64; the value must fit
    // 32 bits as a magnitude, and is then negated modulo 2^32.
    const char *first = begin;
    while (std::isspace(static_cast<unsigned char>(*first)))
        ++first;
    const bool negative = *first == '-';
    const unsigned long long magnitude = negative ? 0ULL - converted : converted;

    if (end == begin || overflow || magnitude > 0xFFFFFFFFULL) {
        printError("%s: Cannot convert %s to integer (%s)\n\n", locationString().c_str(), text.c_str(), "stoul");
        return false;
    }
    value = negative ? 0U - static_cast<uint32_t>(magnitude) : static_cast<uint32_t>(magnitude);
    return valid = true;
}
