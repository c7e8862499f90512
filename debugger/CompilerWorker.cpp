#include "CompilerWorker.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <algorithm>

namespace {
// How often a waiting run looks at the abort flag.
constexpr int AbortCheckMs = 50;
constexpr int KillWaitMs = 5000;
} // namespace

CompilerWorker::CompilerWorker() = default;

void CompilerWorker::compile(QStringList args, QByteArray input)
{
    if (args.isEmpty() || m_aborted.load()) {
        emit finished(false);
        return;
    }
    m_stderrBuffer.clear();
    m_stdoutData.clear();

    QProcess process;
    m_process = &process;
    connect(&process, &QProcess::readyReadStandardError, this, &CompilerWorker::readStderr);
    connect(&process, &QProcess::readyReadStandardOutput, this, &CompilerWorker::readStdout);
    process.setProgram(args.first());
    process.setArguments(args.mid(1));
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(StartTimeoutMs)) {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(KillWaitMs);
        }
        m_process = nullptr;
        emit finished(false);
        return;
    }

    // Standard input always ends after the given bytes: a tool that reads it
    // must see the end rather than wait for the run's time limit.
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();

    // Waits in short slices so that the owner's teardown need not sit out the
    // whole time limit; the read slots run as data arrives.
    const QDeadlineTimer deadline(m_runTimeoutMs.load());
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired() && !m_aborted.load())
        process.waitForFinished(int(std::min<qint64>(AbortCheckMs, std::max<qint64>(1, deadline.remainingTime()))));

    const bool ended = process.state() == QProcess::NotRunning;
    if (!ended) {
        process.kill();
        process.waitForFinished(KillWaitMs);
    }
    readStdout();
    readStderr();
    // A last message not ended by a newline is still a message.
    const QString rest = m_stderrBuffer.takeRest();
    if (!rest.isEmpty())
        emit output(rest);
    disconnect(&process, nullptr, this, nullptr);
    m_process = nullptr;

    const bool ok = ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok)
        emit data(m_stdoutData);
    emit finished(ok);
}

void CompilerWorker::readStderr()
{
    if (m_process)
        emitStderrLines(m_stderrBuffer.feed(m_process->readAllStandardError()));
}

void CompilerWorker::readStdout()
{
    if (m_process)
        m_stdoutData += m_process->readAllStandardOutput();
}

void CompilerWorker::emitStderrLines(const QStringList &lines)
{
    for (const QString &line : lines)
        emit output(line);
}
