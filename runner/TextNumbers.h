#pragma once

#include <string>

// Text and number helpers of velmora-zdb.

// The C library's reading of a signed integer: leading white space skipped,
// an optional sign, the longest number in the base (base 0: "0x"/"0X"
// hexadecimal, a leading 0 octal, else decimal), the rest ignored. No digit,
// or a value outside the signed 32-bit range: ok false and 0.
int parse_int(const std::string &text, int base, bool &ok);

// The text without leading and trailing white space (blank, tab, line feed,
// carriage return, vertical tab, form feed).
std::string trim(const std::string &text);
