#pragma once

#include <map>
#include <ostream>
#include <string>

// The macro table of one compilation: name -> value text as written (numbers
// in the language's notation, strings with their double quotes). The code
// generator owns the table; the compile driver works on a copy of it.
namespace zorv {

using MacroTable = std::map<std::string, std::string>;

// Enters a macro. A name is entered once: a later entry keeps the first value
// and, when `message` is given, sets it to "<name> redefined". Always true.
bool addMacro(MacroTable &table, const std::string &name, const std::string &value,
              std::string *message = nullptr);

// Enters the predefined macros (__DATE__, __TIME__, __ZORV__, __ZORV_VERSION,
// __VERSION__ and the byte order names) in their fixed order. Locale problems
// are noted on `notes` (standard error in the compiler); without any usable
// locale __DATE__ and __TIME__ are left out.
void addPredefinedMacros(MacroTable &table, std::ostream &notes);

} // namespace zorv
