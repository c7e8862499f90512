#pragma once

#include "TestSupport.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTcpServer>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace childproc {

inline QString velmoraProgram()
{
    return QStringLiteral(ZORV_BIN_DIR "/velmora-zdb");
}

// A child process takes longer to start and answer than work in the test's
// own process: the bound of a wait on one.
const int ChildWaitMs = 10000;

// No process with this id exists any more (a zombie still counts as one).
inline bool processGone(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
}

// Gone, or ended and waiting for a parent that no longer exists to reap it.
inline bool processEnded(qint64 pid)
{
    if (processGone(pid))
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return processGone(pid);
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) == "Z";
}

inline quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Writes a /bin/sh script and makes it executable; returns its path.
inline QString writeScript(const QString &path, const QByteArray &body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace childproc
