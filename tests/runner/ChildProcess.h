#pragma once

// Runs velmora-zdb as a real child process with bounded waits: standard
// input from a byte string, standard output and error captured. The child
// is always ended before run() returns.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct ChildResult {
    int exitCode = -1;  // -1 when the child did not exit normally
    int termSignal = 0; // the signal that ended it, if one did
    bool timedOut = false;
    std::string out;
    std::string err;
};

struct ChildOptions {
    std::string input;
    int timeoutMs = 10000;
    // When >= 0: send this signal once, after the delay and as soon as the
    // child has installed its handler for it (seen in /proc), so neither a
    // slow start nor a second signal during the exit lets the default action
    // end it. A child that never installs the handler gets no signal.
    int signalNumber = -1;
    int signalAfterMs = 300;
    // When not empty: signal only once the child wrote this to standard error.
    std::string signalFrom;
};

// Whether the process has a handler installed for the signal (SigCgt in
// /proc/<pid>/status).
inline bool catchesSignal(pid_t pid, int signalNumber)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (n <= 0)
        return false;
    buffer[n] = '\0';
    const char *line = std::strstr(buffer, "\nSigCgt:");
    if (!line)
        return false;
    const unsigned long long caught = std::strtoull(line + 8, nullptr, 16);
    return (caught >> (signalNumber - 1)) & 1;
}

inline ChildOptions withInput(std::string input)
{
    ChildOptions options;
    options.input = std::move(input);
    return options;
}

inline ChildResult runChild(const std::string &program, const std::vector<std::string> &args,
                            const ChildOptions &options = ChildOptions())
{
    ChildResult result;
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0)
        return result;
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    fcntl(in[1], F_SETFL, O_NONBLOCK);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto signalTime = start + std::chrono::milliseconds(options.signalAfterMs);
    bool signalled = false;
    size_t written = 0;
    int stdinFd = in[1];
    if (options.input.empty()) {
        close(stdinFd);
        stdinFd = -1;
    }
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        const auto now = Clock::now();
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
        if (elapsed > options.timeoutMs) {
            result.timedOut = true;
            break;
        }
        if (options.signalNumber >= 0 && !signalled && now >= signalTime &&
            (options.signalFrom.empty() || result.err.find(options.signalFrom) != std::string::npos) &&
            catchesSignal(pid, options.signalNumber)) {
            kill(pid, options.signalNumber);
            signalled = true;
        }
        pollfd fds[3];
        int count = 0;
        if (outOpen) fds[count++] = {out[0], POLLIN, 0};
        if (errOpen) fds[count++] = {err[0], POLLIN, 0};
        if (stdinFd >= 0) fds[count++] = {stdinFd, POLLOUT, 0};
        if (poll(fds, nfds_t(count), 50) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < count; ++i) {
            if (!fds[i].revents)
                continue;
            if (fds[i].fd == stdinFd) {
                const ssize_t n = write(stdinFd, options.input.data() + written, options.input.size() - written);
                if (n > 0)
                    written += size_t(n);
                if (n < 0 || written == options.input.size()) {
                    close(stdinFd);
                    stdinFd = -1;
                }
                continue;
            }
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            std::string &target = fds[i].fd == out[0] ? result.out : result.err;
            if (n > 0) {
                target.append(buffer, size_t(n));
            } else {
                (fds[i].fd == out[0] ? outOpen : errOpen) = false;
            }
        }
    }
    if (stdinFd >= 0)
        close(stdinFd);
    close(out[0]);
    close(err[0]);
    if (result.timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    // bounded: after the pipes closed the child is ending; SIGKILL otherwise
    for (int i = 0; i < 200; ++i) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (i == 100)
            kill(pid, SIGKILL);
        usleep(10000);
    }
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.termSignal = WTERMSIG(status);
    return result;
}
