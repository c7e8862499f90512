// Stand-in for the compiler's diagnostics printer while the syntax tree is
// built on its own. Both definitions are weak: the real printer replaces
// them as soon as it is linked in.

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <vector>

namespace {
std::ostream *fallbackStream = nullptr;
}

__attribute__((weak)) void set_compiler_message_stream(std::ostream *stream)
{
    fallbackStream = stream;
}

__attribute__((weak)) void compiler_message(const char *tool, const char *kind, const char *, const char *format, ...)
{
    std::ostream &out = fallbackStream ? *fallbackStream : std::cerr;
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0 || !tool || !kind) {
        va_end(args);
        out.setstate(std::ios::badbit);
        return;
    }
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    out << tool << ": " << kind << ": " << text.data();
}
