#include "ZorvDiagnostics.h"

#include <string>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

std::ostream *compiler_message_stream = &std::cerr;
int compiler_message_colour = 0;
unsigned long compiler_error_count = 0;

namespace {

// Writes a piece of the message; a null piece is written as nothing and
// marks the stream bad.
bool writePiece(std::ostream &out, const char *text)
{
    if (!text) {
        out.setstate(std::ios::badbit);
        return false;
    }
    out << text;
    return true;
}

} // namespace

void compiler_message(const char *tool, const char *kind, const char *colour, const char *format, ...)
{
    std::ostream &out = *compiler_message_stream;
    if (kind && std::string(kind) == "error")
        ++compiler_error_count;
    const bool coloured = compiler_message_colour != 0;

    if (coloured)
        out << "\033[1m";
    writePiece(out, tool);
    out << ": ";
    if (coloured) {
        out << "\033[0m";
        writePiece(out, colour);
    }
    writePiece(out, kind);
    out << ": ";
    if (coloured)
        out << "\033[0m";

    if (!format) {
        out.setstate(std::ios::badbit);
        return;
    }
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        va_end(args);
        out.setstate(std::ios::badbit);
        return;
    }
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    // Up to the first NUL byte, as a C string would end.
    out.write(buffer.data(), static_cast<std::streamsize>(std::strlen(buffer.data())));
    out.flush();
}

void set_compiler_message_stream(std::ostream *stream)
{
    compiler_message_stream = stream ? stream : &std::cerr;
}
