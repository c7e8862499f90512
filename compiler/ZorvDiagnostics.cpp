/*
 * Formats compiler messages and either prints them at once or stores them in the current capture
 * for later. Both ways build the text through writeMessage, so a captured message reads like a
 * printed one. The stream, colour switch, error count and capture are process-wide, and captured
 * errors reach the global count only on replay. Notes have no prefix and go to std::cerr even when
 * the message stream is redirected.
 */
#include "ZorvDiagnostics.h"

#include <string>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <vector>

std::ostream *compiler_message_stream = &std::cerr;
int compiler_message_colour = 0;
unsigned long compiler_error_count = 0;
CompilerMessageCapture *compiler_message_capture = nullptr;

namespace {

// Writes a piece of the message; a null piece is written as nothing and
// marks the stream bad.
bool writePiece(std::ostream &out, const char *text)
{
    // Once badbit is set, later insertions write nothing, so a null tool loses the whole message.
    if (!text) {
        out.setstate(std::ios::badbit);
        return false;
    }
    out << text;
    return true;
}

// Writes one message to `out`; false when it puts the stream into its bad
// state.
bool writeMessage(std::ostream &out, const char *tool, const char *kind, const char *colour, const char *format,
                  va_list args)
{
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
        return false;
    }
    va_list measure;
    // vsnprintf uses up the argument list it is given, so measuring works on a copy and args stays
    // fresh for the second call.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        out.setstate(std::ios::badbit);
        return false;
    }
    // The measured length leaves out the closing NUL: "%s\n" with "ab" measures 3 and needs 4
    // bytes.
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    // Up to the first NUL byte, as a C string would end.
    out.write(buffer.data(), static_cast<std::streamsize>(std::strlen(buffer.data())));
    out.flush();
    return !out.bad();
}

} // namespace

void compiler_message(const char *tool, const char *kind, const char *colour, const char *format, ...)
{
    // Only the exact kind "error" counts. Null is tested first because building a std::string from
    // it is undefined.
    const bool error = kind && std::string(kind) == "error";
    va_list args;
    va_start(args, format);
    if (CompilerMessageCapture *capture = compiler_message_capture) {
        std::ostringstream text;
        CompilerMessageCapture::Message message;
        message.badStream = !writeMessage(text, tool, kind, colour, format, args);
        message.text = text.str();
        message.error = error;
        capture->messages.push_back(std::move(message));
        if (error)
            ++capture->errors;
    } else {
        if (error)
            ++compiler_error_count;
        writeMessage(*compiler_message_stream, tool, kind, colour, format, args);
    }
    va_end(args);
}

void compiler_note(const char *text)
{
    if (CompilerMessageCapture *capture = compiler_message_capture) {
        CompilerMessageCapture::Message message;
        message.text = text ? text : "";
        message.note = true;
        capture->messages.push_back(std::move(message));
        return;
    }
    if (text)
        std::cerr << text;
}

void CompilerMessageCapture::replay()
{
    for (const Message &message : messages) {
        if (message.note) {
            std::cerr << message.text;
            continue;
        }
        if (message.error)
            ++compiler_error_count;
        // Written directly, since compiler_message would store the text again while a capture is
        // set.
        std::ostream &out = *compiler_message_stream;
        out << message.text;
        out.flush();
        // Set after the text, which a stream already in its bad state would not take.
        if (message.badStream)
            out.setstate(std::ios::badbit);
    }
    clear();
}

void set_compiler_message_stream(std::ostream *stream)
{
    // The stream is not owned here and must stay alive for as long as it is set.
    compiler_message_stream = stream ? stream : &std::cerr;
}
