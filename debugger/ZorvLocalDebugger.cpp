/*
 * Launches the emulator as a child process, watches for its port to open, sorts its output into
 * log signals and ends it. start() resets the flags of the last run; a repeating timer then calls
 * pollListening() until the port is found or the child is gone. Each output stream passes through
 * its own line splitter and leaves as output() or error(). dbg_finished() drains both streams
 * before it judges the exit code and emits finished(). A failure that kept the emulator from
 * serving is also kept for failureText().
 */
#include "ZorvLocalDebugger.h"

#include "EmulatorProcess.h"
#include "ListeningPortProbe.h"
#include "Preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QSettings>

#include <algorithm>
#include <csignal>

namespace {
constexpr int ListenPollMs = 50;
constexpr int StartWaitMs = 5000;
constexpr int KillWaitMs = 5000;
// Teardown (window closing, object deleted) waits at most this long for the
// break before it kills the child.
constexpr int TeardownWaitMs = 5000;

// Prefixes are matched from the left: LogPrefix, then a category, then a level. The trailing
// spaces are part of each match, and removing a prefix by its size leaves the text without a
// leading blank.
const QString LogPrefix = QStringLiteral("asm ");
const QString HalCategory = QStringLiteral("hal ");
const QString NetCategory = QStringLiteral("net ");
const QString NoteLevel = QStringLiteral("note: ");
const QString ErrorLevel = QStringLiteral("error: ");
const QString WarningLevel = QStringLiteral("warning: ");
const QString CannotListenLine = QStringLiteral("asm net error: cannot listen on ");
const QString RunSummary = QStringLiteral("Return value: ");
} // namespace

ZorvLocalDebugger::ZorvLocalDebugger(QObject *parent)
    : QObject(parent)
    , m_process(new EmulatorProcess(this))
{
    connect(m_process, &QProcess::readyReadStandardOutput, this, &ZorvLocalDebugger::dbg_stdout);
    connect(m_process, &QProcess::readyReadStandardError, this, &ZorvLocalDebugger::dbg_stderr);
    connect(m_process, &QProcess::errorOccurred, this, &ZorvLocalDebugger::dbg_error);
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &ZorvLocalDebugger::dbg_finished);
    // applicationDirPath() needs an application object. Without one the program stays empty, and
    // prepareStart() refuses until setProgram() has been called.
    if (QCoreApplication::instance())
        m_program = QCoreApplication::applicationDirPath() + QDir::separator() + QStringLiteral("velmora-zdb");
    m_listenPoll.setInterval(ListenPollMs);
    connect(&m_listenPoll, &QTimer::timeout, this, &ZorvLocalDebugger::pollListening);
}

ZorvLocalDebugger::~ZorvLocalDebugger()
{
    m_listenPoll.stop();
    // Nothing reaches the owner while the object goes away.
    disconnect(m_process, nullptr, this, nullptr);
    // The owner's stop wait is capped here: the default 20000 ms becomes 5000 ms, while a setting
    // of 1000 ms stays 1000 ms.
    terminate(std::min(m_stopWaitMs, TeardownWaitMs));
    delete m_process;
    m_stdoutBuffer.clear();
    m_stderrBuffer.clear();
}

QProcess::ProcessState ZorvLocalDebugger::state() const
{
    return m_process->state();
}

qint64 ZorvLocalDebugger::processId() const
{
    return m_process->processId();
}

bool ZorvLocalDebugger::prepareStart()
{
    if (m_process->state() != QProcess::NotRunning) {
        // This does not go through fail(), because m_failureText belongs to the run that is still
        // under way.
        emit error(tr("cannot start the emulator process - already running"));
        return false;
    }
    if (m_program.isEmpty()) {
        fail(tr("emulator executable is missing"));
        return false;
    }
    m_stdoutBuffer.clear();
    m_stderrBuffer.clear();
    return true;
}

void ZorvLocalDebugger::start()
{
    if (!prepareStart())
        return;
    // The setting is read at each start, so a changed port applies from the next start, while
    // port() keeps telling the one this child was given.
    m_port = Preferences::EmulatorPort.read(QSettings());
    m_listening = false;
    m_cannotListen = false;
    m_failureText.clear();
    m_process->setProgram(m_program);
    m_process->setArguments({QStringLiteral("-e"), QStringLiteral("-l"), QStringLiteral("info"),
                             QStringLiteral("--no-core"), QStringLiteral("-p"), QString::number(m_port)});
    m_process->start(QIODevice::ReadWrite);
    // A start that fails at once leaves the process in NotRunning, and then there is nothing to
    // poll.
    if (m_process->state() != QProcess::NotRunning)
        m_listenPoll.start();
}

void ZorvLocalDebugger::stop()
{
    stop(false);
}

void ZorvLocalDebugger::stop(bool wait)
{
    if (!wait) {
        // A child that is still starting is awaited first, so that there is a process to signal.
        // The call does not wait for the end, which dbg_finished() reports later.
        if (m_process->state() == QProcess::Starting)
            m_process->waitForStarted(StartWaitMs);
        m_process->signalGroup(SIGQUIT);
        return;
    }
    terminate(m_stopWaitMs);
}

// Blocks the caller for up to three waits in a row: with the default stop wait 5000 + 20000 + 5000
// = 30000 ms.
void ZorvLocalDebugger::terminate(int waitMs)
{
    if (m_process->state() == QProcess::NotRunning)
        return;
    if (m_process->state() == QProcess::Starting)
        m_process->waitForStarted(StartWaitMs);
    m_process->signalGroup(SIGQUIT);
    // The state is checked again because the wait for the start may have ended in a failure.
    // SIGKILL cannot be caught, so it also ends a child that ignores the break.
    if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(waitMs)) {
        m_process->signalGroup(SIGKILL);
        m_process->waitForFinished(KillWaitMs);
    }
}

bool ZorvLocalDebugger::isListening()
{
    if (m_process->state() != QProcess::Running)
        return false;
    // Probes right away instead of waiting for the next timer tick. If the port is found,
    // listening() is emitted from inside this call.
    if (!m_listening)
        pollListening();
    return m_listening;
}

bool ZorvLocalDebugger::waitForListening(int timeoutMs)
{
    if (isListening())
        return true;
    if (m_process->state() == QProcess::NotRunning)
        return false;

    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &ZorvLocalDebugger::listening, &loop, &QEventLoop::quit);
    connect(m_process, &QProcess::stateChanged, &loop, [&loop](QProcess::ProcessState state) {
        if (state == QProcess::NotRunning)
            loop.quit();
    });
    timeout.start(timeoutMs);
    loop.exec();
    // The loop quits in the same way for success, a dead child and the time-out, so the answer is
    // worked out anew. This last probe also finds a port that opened just before the time ran out.
    return isListening();
}

void ZorvLocalDebugger::pollListening()
{
    // A child in Starting keeps the timer going, as it may listen soon; NotRunning ends the
    // polling.
    if (m_process->state() != QProcess::Running) {
        if (m_process->state() == QProcess::NotRunning)
            m_listenPoll.stop();
        return;
    }
    if (m_listening)
        return;
    // Where the socket tables cannot be read, a running child is all we know.
    const bool listens = ListeningPortProbe::isAvailable()
                             ? ListeningPortProbe::processListens(m_process->processId(), quint16(m_port))
                             : true;
    if (!listens)
        return;
    // Set before the signal, so a receiver that calls isListening() gets true without another
    // probe and listening() is not emitted a second time.
    m_listening = true;
    m_listenPoll.stop();
    emit listening();
}

// Strips the prefixes step by step: "asm hal note: ready" becomes "hal note: ready", then "note:
// ready", and ends as Information with "ready". "asm warning: low" gives Error with "low", any
// "asm net " line is Dropped with an empty text, and a line without "asm " passes whole as Error.
// `text` must not be null.
ZorvLocalDebugger::LineKind ZorvLocalDebugger::classifyStderrLine(const QString &line, QString *text)
{
    if (!line.startsWith(LogPrefix)) {
        *text = line;
        return LineKind::Error;
    }
    QString message = line.mid(LogPrefix.size());
    if (message.startsWith(NetCategory)) {
        text->clear();
        return LineKind::Dropped;
    }
    if (message.startsWith(HalCategory))
        message.remove(0, HalCategory.size());

    if (message.startsWith(NoteLevel)) {
        *text = message.mid(NoteLevel.size());
        return LineKind::Information;
    }
    if (message.startsWith(ErrorLevel))
        *text = message.mid(ErrorLevel.size());
    else if (message.startsWith(WarningLevel))
        *text = message.mid(WarningLevel.size());
    else
        *text = message;
    return LineKind::Error;
}

void ZorvLocalDebugger::handleStdoutLine(const QString &line)
{
    if (!line.isEmpty())
        emit output(line);
}

void ZorvLocalDebugger::handleStderrLine(const QString &line)
{
    if (line.isEmpty())
        return;
    // After a listening failure velmora-zdb still sums up the run it never
    // began ("Return value: null [crashed]"): the log says why it ended instead.
    if (line.startsWith(CannotListenLine))
        m_cannotListen = true;
    else if (m_cannotListen && line.startsWith(RunSummary))
        return;
    QString text;
    switch (classifyStderrLine(line, &text)) {
    case LineKind::Information: emit output(text); break;
    case LineKind::Error: emit error(text); break;
    case LineKind::Dropped: break;
    }
}

void ZorvLocalDebugger::dbg_stdout()
{
    const QStringList lines = m_stdoutBuffer.feed(m_process->readAllStandardOutput());
    for (const QString &line : lines)
        handleStdoutLine(line);
}

void ZorvLocalDebugger::dbg_stderr()
{
    const QStringList lines = m_stderrBuffer.feed(m_process->readAllStandardError());
    for (const QString &line : lines)
        handleStderrLine(line);
}

void ZorvLocalDebugger::fail(const QString &text)
{
    m_failureText = text;
    emit error(text);
}

void ZorvLocalDebugger::dbg_error(QProcess::ProcessError err)
{
    switch (err) {
    case QProcess::FailedToStart:
        // QProcess sends no finished() after FailedToStart, so dbg_finished() will not run to stop
        // the timer, and this object's finished() does not come either.
        m_listenPoll.stop();
        fail(tr("emulator process failed to start"));
        break;
    // QProcess counts death by a signal as a crash, so a child killed by terminate() during
    // stop(true) is reported here as well. dbg_finished() follows.
    case QProcess::Crashed: emit error(tr("emulator process has crashed")); break;
    case QProcess::ReadError: emit error(tr("emulator process could not be read from")); break;
    case QProcess::WriteError: emit error(tr("emulator process cannot be written to")); break;
    default: emit error(tr("emulator process produced an error (%1)").arg(int(err))); break;
    }
}

void ZorvLocalDebugger::dbg_finished(int code, QProcess::ExitStatus status)
{
    m_listenPoll.stop();
    // Saved before the reset, because the choice of failure text below depends on whether this run
    // ever listened.
    const bool wasListening = m_listening;
    m_listening = false;

    // What the child wrote last, also without a closing newline.
    dbg_stdout();
    dbg_stderr();
    // The rests are taken only after the pipes are drained; earlier, the start of a last line
    // could be parted from its end.
    handleStdoutLine(m_stdoutBuffer.takeRest());
    handleStderrLine(m_stderrBuffer.takeRest());

    if (status == QProcess::NormalExit && code == ExitCannotListen) {
        // velmora-zdb gives its reason as a network line, which the log drops.
        m_cannotListen = true;
        fail(tr("emulator cannot listen on 127.0.0.1:%1 - the port is in use or not available; choose another "
                "port under Edit → Preferences → Emulator")
                 .arg(m_port));
    } else if (!wasListening && m_failureText.isEmpty()) {
        // An earlier, more exact reason is kept. This text goes out with no error() signal and is
        // found through failureText().
        m_failureText = tr("emulator process ended before it listened (exit code %1)").arg(code);
    }

    // The result speaks of the exit alone: a child that ends with code 0 before it listened still
    // gives finished(true, 0), while failureText() holds a reason.
    if (status == QProcess::NormalExit && code == 0)
        emit finished(true, 0);
    else
        emit finished(false, code);
}
