#pragma once

#include <ostream>

// The one printer of compiler errors and warnings. Every message goes to one
// process-wide stream (standard error unless a Build redirects it) as
// "zcc: error: <text>"; the format supplies the location and the line end.

extern std::ostream *compiler_message_stream;
extern int compiler_message_colour;
// Errors printed since the process started (or the count was reset); a
// compile that printed one has failed, whatever its passes returned.
extern unsigned long compiler_error_count;

// Prints one diagnostic. User text must only ever be an argument, never part
// of the format. A format that cannot be measured or a null tool/kind (or a
// null colour while colour is on) puts the stream into its bad state.
void compiler_message(const char *tool, const char *kind, const char *colour, const char *format, ...)
    __attribute__((format(printf, 4, 5)));

// Points the diagnostics at `stream`, or back at standard error when null.
void set_compiler_message_stream(std::ostream *stream);

namespace zorv {

// Colour sequences that go with the two kinds.
constexpr const char *kColourError = "\033[31m";
constexpr const char *kColourWarning = "\033[33m";

} // namespace zorv
