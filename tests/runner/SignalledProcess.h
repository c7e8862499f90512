#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// velmora-zdb as a child process that a test sends console signals to.
// Signals are sent only once the child has installed its handler for them
// (seen in /proc), so a slow start cannot let the default action kill it.
// Standard input comes from a file; standard output and error go to files.
// Every wait is bounded; the destructor kills a child that is still there.
class SignalledProcess {
public:
    SignalledProcess(const std::string &program, const std::vector<std::string> &args, const std::string &input,
                     const std::string &directory);
    ~SignalledProcess();
    SignalledProcess(const SignalledProcess &) = delete;
    SignalledProcess &operator=(const SignalledProcess &) = delete;

    // Waits (bounded) for the handler, then sends the signal; false when the
    // handler never appeared.
    bool signal(int signalNumber, int timeoutMs = 10000);
    // Waits (bounded) until standard output holds `part` `times` times.
    bool waitForOutput(const std::string &part, size_t times = 1, int timeoutMs = 10000);
    // Waits (bounded) for the exit; the exit code, or -1 (killed, timed out).
    int finish(int timeoutMs = 10000);

    std::string out() const;
    std::string err() const;

private:
    bool handlerInstalled(int signalNumber) const;

    pid_t m_pid = -1;
    std::string m_outPath, m_errPath;
};
