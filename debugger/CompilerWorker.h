#pragma once

#include "StreamLineSplitter.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

#include <atomic>

// Runs one command-line tool to completion in the thread it lives in: feeds
// it bytes on standard input, collects its standard output and reports each
// standard-error line as it arrives. Owned and driven by CompilerController.
class CompilerWorker : public QObject
{
    Q_OBJECT

public:
    static constexpr int StartTimeoutMs = 2000;
    static constexpr int DefaultRunTimeoutMs = 30000;

    CompilerWorker();

    // Both may be called from any thread.
    void setRunTimeout(int ms) { m_runTimeoutMs.store(ms); }
    // Ends the current run (the tool is killed) and refuses later ones; for
    // the owner's teardown.
    void abort() { m_aborted.store(true); }

signals:
    void finished(bool result);
    void output(QString line);
    void data(QByteArray dat);

public slots:
    void compile(QStringList args, QByteArray input);

private slots:
    void readStderr();
    void readStdout();

private:
    void emitStderrLines(const QStringList &lines);

    QProcess *m_process = nullptr; // the tool of the run under way
    StreamLineSplitter m_stderrBuffer;
    QByteArray m_stdoutData;
    std::atomic<int> m_runTimeoutMs{DefaultRunTimeoutMs};
    std::atomic<bool> m_aborted{false};
};
