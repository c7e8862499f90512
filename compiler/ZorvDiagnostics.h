#pragma once

#include <ostream>
#include <string>
#include <vector>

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

// A plain line for standard error that is not a diagnostic (it neither
// carries the tool's prefix nor counts as an error).
void compiler_note(const char *text);

// Diagnostics held back instead of printed: a Build compiles each function
// as soon as it is parsed, but shows what it found in the order of a parse,
// then a macro and include pass, then a compile pass over the whole script.
struct CompilerMessageCapture
{
    struct Message {
        std::string text;
        bool error = false;
        bool note = false;      // for standard error (compiler_note)
        bool badStream = false; // the message would have put the stream into its bad state
    };
    std::vector<Message> messages;
    unsigned long errors = 0;

    // Prints the messages as they would have been printed, counts their
    // errors, and empties the capture.
    void replay();
    void clear()
    {
        messages.clear();
        errors = 0;
    }
};

// While set, compiler_message and compiler_note go to this capture.
extern CompilerMessageCapture *compiler_message_capture;

// Sets the capture for the guard's lifetime and restores the one before.
class CompilerMessageCaptureScope
{
public:
    explicit CompilerMessageCaptureScope(CompilerMessageCapture *capture)
        : m_previous(compiler_message_capture)
    {
        compiler_message_capture = capture;
    }
    ~CompilerMessageCaptureScope() { compiler_message_capture = m_previous; }
    CompilerMessageCaptureScope(const CompilerMessageCaptureScope &) = delete;
    CompilerMessageCaptureScope &operator=(const CompilerMessageCaptureScope &) = delete;

private:
    CompilerMessageCapture *m_previous;
};

namespace zorv {

// Colour sequences that go with the two kinds.
constexpr const char *kColourError = "\033[31m";
constexpr const char *kColourWarning = "\033[33m";

} // namespace zorv
