#pragma once

#include "Preferences.h"
#include "StreamLineSplitter.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

class EmulatorProcess;

// Runs velmora-zdb as the local emulator ("-e -l info --no-core -p PORT", the
// port from the setting "RemoteTCP/EMUPort") in a process group of its own,
// turns its output into information and error lines for the log, tells when
// it listens on its port, and stops it with a console break (SIGQUIT to its
// group). No emulator outlives this object.
class ZorvLocalDebugger : public QObject
{
    Q_OBJECT

public:
    static constexpr int StopWaitMs = 20000;
    // velmora-zdb's exit code when it cannot listen on its port.
    static constexpr int ExitCannotListen = 7;

    enum class LineKind { Dropped, Information, Error };

    explicit ZorvLocalDebugger(QObject *parent = nullptr);
    ~ZorvLocalDebugger() override;

    // velmora-zdb beside the application's executable unless set.
    QString program() const { return m_program; }
    void setProgram(const QString &program) { m_program = program; }

    // How long stop(true) and teardown wait for the break to end the child
    // before killing it.
    int stopWait() const { return m_stopWaitMs; }
    void setStopWait(int ms) { m_stopWaitMs = ms; }

    QProcess::ProcessState state() const;
    qint64 processId() const;
    // The port of the current (or last) start.
    int port() const { return m_port; }

    // True once the running child listens on its port: only then may a
    // client connect. A child that merely runs is not ready yet.
    bool isListening();
    // Runs the event loop until the child listens (true), ends or fails to
    // start, or the time is up (false).
    bool waitForListening(int timeoutMs);

    // Why the last start did not lead to a serving emulator; empty when it did
    // or nothing failed yet.
    QString failureText() const { return m_failureText; }
    // True when the last start ended because the port could not be listened
    // on; the error line saying so has been sent.
    bool cannotListen() const { return m_cannotListen; }

    // The effect of one standard-error line of velmora-zdb, and the text to
    // log for it.
    static LineKind classifyStderrLine(const QString &line, QString *text);

signals:
    void finished(bool result, int code);
    void output(QString message);
    void error(QString message);
    // Once per start, when the child is found listening.
    void listening();

public slots:
    void start();
    void stop(bool wait);
    void stop();

private slots:
    void dbg_stdout();
    void dbg_stderr();
    void dbg_error(QProcess::ProcessError err);
    void dbg_finished(int code, QProcess::ExitStatus status);
    void pollListening();

private:
    bool prepareStart();
    void handleStdoutLine(const QString &line);
    void handleStderrLine(const QString &line);
    void fail(const QString &text);
    // Break, bounded wait, then kill: the child is gone afterwards.
    void terminate(int waitMs);

    QString m_program;
    EmulatorProcess *m_process;
    StreamLineSplitter m_stdoutBuffer;
    StreamLineSplitter m_stderrBuffer;
    QTimer m_listenPoll;
    int m_port = Preferences::EmulatorPort.fallback;
    bool m_listening = false;
    bool m_cannotListen = false;
    QString m_failureText;
    int m_stopWaitMs = StopWaitMs;
};
