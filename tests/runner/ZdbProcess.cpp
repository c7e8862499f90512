/*
 * Runs the debugger binary through fork and exec, and polls for its exit so that a hung child
 * cannot block a test forever. A positive m_pid means a child that has not been reaped yet;
 * waitExit() and stop() set it to -1 once they collect the status, and later calls return the
 * stored exit code. Standard error goes to a file rather than a pipe, so the child cannot stall on
 * a full pipe and errorOutput() can read it at any time.
 */
#include "ZdbProcess.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
std::string tempDirectory()
{
    const char *dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

// Images written for the child processes, removed when the test process ends.
struct TempFiles {
    std::vector<std::string> paths;
    ~TempFiles()
    {
        for (const std::string &path : paths)
            unlink(path.c_str());
    }
};
TempFiles tempFiles;
} // namespace

ZdbProcess::~ZdbProcess()
{
    // The child is ended before its error file is removed.
    if (m_pid > 0)
        stop(SIGKILL, 2000);
    if (!m_errorPath.empty())
        unlink(m_errorPath.c_str());
}

std::string ZdbProcess::binary() { return std::string(ZORV_BIN_DIR) + "/velmora-zdb"; }

std::string ZdbProcess::writeTempFile(const std::string &name, const std::vector<unsigned char> &bytes)
{
    const std::string path = tempDirectory() + "/" + name + "." + std::to_string(getpid());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    // Writing the same name again reuses the path, so it is listed for removal just once.
    if (std::find(tempFiles.paths.begin(), tempFiles.paths.end(), path) == tempFiles.paths.end())
        tempFiles.paths.push_back(path);
    return path;
}

bool ZdbProcess::start(const std::vector<std::string> &arguments)
{
    // The counter keeps error files apart when one test process starts several children.
    static int counter = 0;
    m_errorPath = tempDirectory() + "/zdb-stderr." + std::to_string(getpid()) + "." + std::to_string(++counter);
    const int errorFd = open(m_errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (errorFd < 0)
        return false;
    std::vector<std::string> argv{binary()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    m_pid = fork();
    if (m_pid == 0) {
        const int nullFd = open("/dev/null", O_RDWR);
        dup2(nullFd, 0);
        dup2(nullFd, 1);
        dup2(errorFd, 2);
        std::vector<char *> raw;
        for (std::string &a : argv)
            raw.push_back(a.data());
        raw.push_back(nullptr);
        execv(raw[0], raw.data());
        // Reached only if execv failed. _exit skips static destructors; a normal exit would run
        // the one of tempFiles in the child and delete files the parent still needs.
        _exit(127);
    }
    close(errorFd);
    return m_pid > 0;
}

int ZdbProcess::waitExit(int timeoutMs)
{
    if (m_pid <= 0)
        return m_exitCode;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            // A child ended by a signal has no exit code and is recorded as -1.
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return m_exitCode;
        }
        // On timeout m_pid stays set, which tells stop() that the child is still there.
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int ZdbProcess::stop(int signal, int timeoutMs)
{
    if (m_pid <= 0)
        return m_exitCode;
    kill(m_pid, signal);
    const int code = waitExit(timeoutMs);
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        int status = 0;
        // This wait has no time limit, but SIGKILL cannot be caught or ignored; it reaps the child
        // so that no zombie remains.
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        m_exitCode = -1;
    }
    return code;
}

std::string ZdbProcess::errorOutput() const
{
    std::ifstream in(m_errorPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
