#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// velmora-zdb as a child process for the loopback tests: its standard error
// goes to a temporary file; the child is always ended by stop() or the
// destructor, with bounded waits.
class ZdbProcess
{
public:
    ZdbProcess() = default;
    ~ZdbProcess();
    ZdbProcess(const ZdbProcess &) = delete;
    ZdbProcess &operator=(const ZdbProcess &) = delete;

    bool start(const std::vector<std::string> &arguments);
    // Sends the signal and waits up to timeoutMs for the exit; kills after that.
    // Returns the exit code, or -1 when it had to be killed.
    int stop(int signal, int timeoutMs = 5000);
    // Waits up to timeoutMs for the child to end on its own; -1 on timeout.
    int waitExit(int timeoutMs);
    bool running() const { return m_pid > 0; }
    std::string errorOutput() const;

    static std::string binary();
    // Writes the bytes to a temporary file and returns its path.
    static std::string writeTempFile(const std::string &name, const std::vector<unsigned char> &bytes);

private:
    pid_t m_pid = -1;
    int m_exitCode = -1;
    std::string m_errorPath;
};
