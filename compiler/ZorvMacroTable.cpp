/*
 * Fills a table of macro names and value texts. The first entry for a name wins, so names entered
 * before addPredefinedMacros keep their values. The date and time texts need a locale, which is
 * looked for first; the other predefined values are fixed.
 */
#include "ZorvMacroTable.h"

#include <ctime>
#include <iomanip>
#include <locale>
#include <memory>
#include <sstream>

namespace zorv {

bool addMacro(MacroTable &table, const std::string &name, const std::string &value, std::string *message)
{
    // emplace would keep the old value as well; the separate test is there so that the clash can
    // be reported.
    if (table.count(name)) {
        if (message)
            *message = name + " redefined";
        return true;
    }
    table.emplace(name, value);
    return true;
}

namespace {

// The first of the preferred locales that this system can create.
std::unique_ptr<std::locale> dateLocale(std::ostream &notes)
{
    for (const char *name : {"en_US.utf8", "en_US.UTF-8", "C"}) {
        try {
            // The constructor throws for a name the system does not know; the failure is noted and
            // the next name is tried.
            return std::make_unique<std::locale>(name);
        } catch (const std::exception &e) {
            notes << "locale " << name << " unavailable - exception " << e.what() << "\n";
        }
    }
    return nullptr;
}

std::string formatNow(const std::locale &locale, const std::tm &now, const char *format)
{
    std::ostringstream text;
    // The month name from %b follows this locale, and the global locale stays untouched.
    text.imbue(locale);
    text << std::put_time(&now, format);
    return text.str();
}

} // namespace

void addPredefinedMacros(MacroTable &table, std::ostream &notes)
{
    const std::unique_ptr<std::locale> locale = dateLocale(notes);
    if (locale) {
        // The clock is read once for both macros, so the date and the time cannot fall on
        // different sides of midnight.
        const std::time_t seconds = std::time(nullptr);
        std::tm now{};
        localtime_r(&seconds, &now);
        // The quotes are part of the format because string values are stored with them. %d pads
        // the day to two digits.
        addMacro(table, "__DATE__", formatNow(*locale, now, "\"%b %d %Y\""));
        addMacro(table, "__TIME__", formatNow(*locale, now, "\"%H:%M:%S\""));
    } else {
        notes << "this system does not support locales - DATE/TIME macros will be unavailable";
    }
    addMacro(table, "__ZORV__", "1");
    addMacro(table, "__ZORV_VERSION", std::to_string(5));
    addMacro(table, "__VERSION__", "\"0.5\"");
    addMacro(table, "__ORDER_LITTLE_ENDIAN__", "0");
    addMacro(table, "__ORDER_BIG_ENDIAN__", "1");
    // Same text as __ORDER_LITTLE_ENDIAN__, so a comparison of the two in a source file holds.
    addMacro(table, "__BYTE_ORDER__", "0");
}

} // namespace zorv
