#include "EmulatorProcess.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

#ifdef __linux__
#include <sys/prctl.h>
#endif

EmulatorProcess::EmulatorProcess(QObject *parent)
    : QProcess(parent)
    , m_parentPid(::getpid())
{
}

bool EmulatorProcess::signalGroup(int signalNumber)
{
    if (state() == QProcess::NotRunning)
        return false;
    const auto pid = pid_t(processId());
    if (pid <= 0)
        return false;
    if (::getpgid(pid) == pid && ::kill(-pid, signalNumber) == 0)
        return true;
    return ::kill(pid, signalNumber) == 0;
}

// Runs in the child between fork and exec: async-signal-safe calls only.
void EmulatorProcess::setupChildProcess()
{
    ::setpgid(0, 0);
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGHUP);
    // The IDE may have ended before the line above took effect.
    if (::getppid() != m_parentPid)
        ::_exit(127);
#endif
}
