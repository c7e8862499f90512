/*
 * Starts a program with its standard streams tied to files or pipes and lets a test signal it,
 * feed it, watch its output and collect its exit code. The constructor forks; the other methods
 * work on the stored process id and pipe ends, where -1 means there is none. Waiting is done by
 * polling until a deadline: /proc for signal handlers and blocked calls, the output file for text,
 * waitpid for the exit. finish() gives up the process id, so signals have to be sent before it.
 */
#include "SignalledProcess.h"

#include "ChildProcess.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// Tests the condition before looking at the clock, so it is tried at least once even with a
// timeout of 0.
template <typename Predicate>
bool waitUntil(Predicate done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace

SignalledProcess::SignalledProcess(const std::string &program, const std::vector<std::string> &args,
                                   const std::string &input, const std::string &directory, SignalledStreams streams)
    : m_outPath(directory + "/child.out"), m_errPath(directory + "/child.err")
{
    const std::string inPath = directory + "/child.in";
    int inputPipe[2] = {-1, -1};
    int errorPipe[2] = {-1, -1};
    // Close-on-exec keeps the raw pipe descriptors out of the new program, while the copies dup2
    // makes on 0, 1 and 2 stay open. Without it the child would hold the write end of its own
    // input and never see end of file.
    if (streams.inputHeldOpen && pipe2(inputPipe, O_CLOEXEC) != 0)
        return;
    if (streams.errorsPiped && pipe2(errorPipe, O_CLOEXEC) != 0)
        return;
    if (!streams.inputHeldOpen)
        std::ofstream(inPath, std::ios::binary) << input;
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);

    m_pid = fork();
    if (m_pid == 0) {
        // A process group of its own keeps signals aimed at the test runner's group, such as
        // Ctrl-C, from reaching the child.
        setpgid(0, 0);
        const int in = streams.inputHeldOpen ? inputPipe[0] : open(inPath.c_str(), O_RDONLY);
        const int out = open(m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err =
            streams.errorsPiped ? errorPipe[1] : open(m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the test process; finish() then reports 127.
        _exit(127);
    }
    if (streams.inputHeldOpen) {
        close(inputPipe[0]);
        m_inputPipe = inputPipe[1];
        if (!input.empty() && write(m_inputPipe, input.data(), input.size()) != ssize_t(input.size()))
            close(std::exchange(m_inputPipe, -1));
    }
    if (streams.errorsPiped) {
        // If the parent kept its copy of the write end open, reading would not reach end of file
        // and drainErrors() would run into its timeout.
        close(errorPipe[1]);
        m_errorPipe = errorPipe[0];
    }
}

SignalledProcess::~SignalledProcess()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    for (int fd : {m_inputPipe, m_errorPipe}) {
        if (fd >= 0)
            close(fd);
    }
}

bool SignalledProcess::signal(int signalNumber, int timeoutMs)
{
    if (m_pid <= 0 || !waitUntil([&] { return catchesSignal(m_pid, signalNumber); }, timeoutMs))
        return false;
    return kill(m_pid, signalNumber) == 0;
}

bool SignalledProcess::writeInput(const std::string &text)
{
    return m_inputPipe >= 0 && write(m_inputPipe, text.data(), text.size()) == ssize_t(text.size());
}

bool SignalledProcess::waitUntilWritingIsHeldUp(int timeoutMs)
{
    if (m_pid <= 0 || m_errorPipe < 0)
        return false;
    // /proc/<pid>/syscall starts with the number of the call the process
    // waits in.
    const std::string syscallPath = "/proc/" + std::to_string(m_pid) + "/syscall";
    return waitUntil(
        [&] {
            // For a running process the file holds a word instead of a number; the extraction then
            // fails and the polling goes on.
            std::ifstream current(syscallPath);
            long number = -1;
            return (current >> number) && number == SYS_write;
        },
        timeoutMs);
}

bool SignalledProcess::drainErrors(int timeoutMs)
{
    if (m_errorPipe < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd readable{m_errorPipe, POLLIN, 0};
        if (poll(&readable, 1, 50) <= 0)
            continue;
        char buffer[65536];
        const ssize_t n = read(m_errorPipe, buffer, sizeof buffer);
        if (n > 0) {
            m_drainedErrors.append(buffer, size_t(n));
        } else if (n == 0 || errno != EINTR) {
            // End of file, or a read error other than an interruption, ends the draining. Storing
            // -1 keeps the destructor from closing the descriptor again.
            close(std::exchange(m_errorPipe, -1));
            return true;
        }
    }
    return false;
}

bool SignalledProcess::waitForOutput(const std::string &part, size_t times, int timeoutMs)
{
    return waitUntil(
        [&] {
            const std::string text = out();
            size_t found = 0;
            // The search resumes one character after each match, so overlapping matches count:
            // "aa" is found twice in "aaa".
            for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
                ++found;
            return found >= times;
        },
        timeoutMs);
}

int SignalledProcess::finish(int timeoutMs)
{
    if (m_pid <= 0)
        return -1;
    int status = 0;
    const bool ended = waitUntil([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, timeoutMs);
    if (!ended) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
    }
    // The system may reuse a reaped id, so it is forgotten; a second finish() returns -1 and the
    // destructor kills nothing.
    m_pid = -1;
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string SignalledProcess::out() const
{
    return readAll(m_outPath);
}

std::string SignalledProcess::err() const
{
    return m_drainedErrors.empty() ? readAll(m_errPath) : m_drainedErrors;
}
