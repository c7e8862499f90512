#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// velmora-zdb as a child process that a test sends console signals to.
// Signals are sent only once the child has installed its handler for them
// (seen in /proc), so a slow start cannot let the default action kill it.
// Standard input comes from a file, or from a pipe the test holds open;
// standard output goes to a file, standard error to a file or to a pipe
// that nobody reads until drainErrors(). Every wait is bounded; the
// destructor kills a child that is still there.
struct SignalledStreams {
    bool inputHeldOpen = false; // `input` is written to the pipe, which stays open
    bool errorsPiped = false;   // once the pipe is full, the child's writes wait
};

class SignalledProcess {
public:
    SignalledProcess(const std::string &program, const std::vector<std::string> &args, const std::string &input,
                     const std::string &directory, SignalledStreams streams = SignalledStreams());
    ~SignalledProcess();
    SignalledProcess(const SignalledProcess &) = delete;
    SignalledProcess &operator=(const SignalledProcess &) = delete;

    // Waits (bounded) for the handler, then sends the signal; false when the
    // handler never appeared.
    bool signal(int signalNumber, int timeoutMs = 10000);
    // With the input held open: writes more of it.
    bool writeInput(const std::string &text);
    // Waits (bounded) until standard output holds `part` `times` times.
    bool waitForOutput(const std::string &part, size_t times = 1, int timeoutMs = 10000);
    // With piped errors: waits (bounded) until the child sits in a write
    // that the full pipe holds up.
    bool waitUntilWritingIsHeldUp(int timeoutMs = 10000);
    // With piped errors: reads the pipe until the child closes it (bounded).
    bool drainErrors(int timeoutMs = 10000);
    // Waits (bounded) for the exit; the exit code, or -1 (killed, timed out).
    int finish(int timeoutMs = 10000);

    std::string out() const;
    std::string err() const;

private:
    pid_t m_pid = -1;
    int m_inputPipe = -1;
    int m_errorPipe = -1;
    std::string m_outPath, m_errPath;
    std::string m_drainedErrors;
};
