#include "SignalledProcess.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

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
                                   const std::string &input, const std::string &directory)
    : m_outPath(directory + "/child.out"), m_errPath(directory + "/child.err")
{
    const std::string inPath = directory + "/child.in";
    std::ofstream(inPath, std::ios::binary) << input;
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);

    m_pid = fork();
    if (m_pid == 0) {
        setpgid(0, 0);
        const int in = open(inPath.c_str(), O_RDONLY);
        const int out = open(m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
}

SignalledProcess::~SignalledProcess()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

bool SignalledProcess::handlerInstalled(int signalNumber) const
{
    std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
            return (caught >> (signalNumber - 1)) & 1;
        }
    }
    return false;
}

bool SignalledProcess::signal(int signalNumber, int timeoutMs)
{
    if (m_pid <= 0 || !waitUntil([&] { return handlerInstalled(signalNumber); }, timeoutMs))
        return false;
    return kill(m_pid, signalNumber) == 0;
}

bool SignalledProcess::waitForOutput(const std::string &part, size_t times, int timeoutMs)
{
    return waitUntil(
        [&] {
            const std::string text = out();
            size_t found = 0;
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
    m_pid = -1;
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string SignalledProcess::out() const
{
    return readAll(m_outPath);
}

std::string SignalledProcess::err() const
{
    return readAll(m_errPath);
}
