#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

class CompilerWorker;

// Runs one external command-line tool at a time without blocking the thread
// it lives on: the controller owns a worker thread in which a CompilerWorker
// runs the child process synchronously. args[0] is the program, the rest its
// arguments. After finished(true), stdoutData() holds the tool's standard
// output; output() reports its standard-error lines while it runs.
class CompilerController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString target READ target WRITE setTarget)

public:
    explicit CompilerController(QObject *parent = nullptr);
    // Ends a run under way (its tool is killed) and waits for the thread.
    ~CompilerController() override;

    QByteArray input() const { return m_input; }
    void setInput(const QByteArray &input) { m_input = input; }
    QByteArray stdoutData() const { return m_stdoutData; }

    QString target() const { return m_target; }
    void setTarget(const QString &target) { m_target = target; }

    // Time a run may take before its tool is killed; 30000 ms unless set.
    void setRunTimeout(int ms);

    Q_INVOKABLE bool isRunning() const;

signals:
    void compile(QStringList args, QByteArray input);
    void finished(bool result);
    void output(QString line);

public slots:
    void start(QStringList args);

private slots:
    void worker_finished(bool result);
    void worker_output(QString line);
    void worker_stdout(QByteArray data);

private:
    QThread m_thread;
    CompilerWorker *m_worker = nullptr; // lives in m_thread, deleted when it ends
    QString m_target;
    QByteArray m_input;
    QByteArray m_stdoutData;
};
