#pragma once

#include <ostream>
#include <string>
#include <vector>

// Small text helpers of the compiler's support code.
namespace zorv {

// A copy without leading and trailing blanks, tabs and line feeds (a carriage
// return stays).
std::string trim(const std::string &text);

// The text as a signed long in `base` (0: "0x" hex, leading "0" octal, else
// decimal). Leading white space and a sign are allowed, trailing characters
// ignored. No digit or a value outside the signed 32-bit range gives 0 and
// ok = false.
int toInt(const std::string &text, bool *ok = nullptr, int base = 10);

} // namespace zorv

// "[a, b]"; an empty list is "[]".
std::ostream &operator<<(std::ostream &out, const std::vector<std::string> &list);
