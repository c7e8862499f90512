#pragma once

#include "ConsoleInput.h"

#include <iostream>
#include <ostream>

// The interactive console: the prompt with its commands, single steps and
// continued runs, and the step trace of the verbose mode. The free run of
// the non-verbose mode is the program's console mode; it hands over to
// breakIn() on Ctrl+C or Ctrl+Break.
class Console {
public:
    // Console texts go to `out`, the prompt "> " to `prompt`, commands come
    // from the input descriptor; the deadlock message goes to `errors`.
    Console(bool verbose, std::ostream &out, int input = 0, std::ostream &prompt = std::cout,
            std::ostream &errors = std::cerr);

    // The verbose console: heading and vector table, then the prompt; runs
    // until the console ends.
    void runVerbose();

    // The break-in procedure and what the prompt leads to. True when the
    // non-verbose free run goes on (after cont), false when the console ends.
    bool breakIn();

private:
    enum class Next { BreakIn, Step, Cont, TracedFreeRun, FreeRun, End };

    Next drive(Next next);
    Next breakInProcedure();
    Next promptLoop();
    Next run(bool cont);
    Next tracedFreeRun();
    void tracedStep();
    bool stopped() const;
    // Writes the prompt and reads one trimmed line; false at the end of input.
    bool promptLine(std::string &line);

    bool m_verbose;
    std::ostream &m_out;
    ConsoleInput m_input;
    std::ostream &m_prompt;
    std::ostream &m_errors;
    unsigned m_step = 0;
};

// The console for the program's console mode: one per process, reading
// standard input and writing the prompt to standard output.
Console &console_instance(bool verbose, std::ostream &out);

// The console mode with --verbose: starts at the prompt, traces every step.
void console_run_verbose(std::ostream &out);
