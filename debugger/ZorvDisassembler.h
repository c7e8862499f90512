#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class CompilerController;

// Turns a compiled image into its JSON disassembly document by running
// velmora-zdb ("-j -d") through a CompilerController, one run at a time.
// Every standard-error line of velmora-zdb is reported through error().
class ZorvDisassembler : public QObject
{
    Q_OBJECT

public:
    explicit ZorvDisassembler(QObject *parent = nullptr);
    // Ends a run under way.
    ~ZorvDisassembler() override;

    // Standard output of the last successful run; empty after a failed one.
    QByteArray document() const { return m_document; }

    // velmora-zdb beside the application's executable unless set.
    QString program() const { return m_program; }
    void setProgram(const QString &program) { m_program = program; }

    // Time one run may take; 30000 ms unless set.
    void setRunTimeout(int ms) { m_runTimeoutMs = ms; }

    bool isRunning() const { return m_controller != nullptr; }

signals:
    void finished(bool result);
    void information(QString message);
    void error(QString message);

public slots:
    void run(QString file);
    void run(QByteArray data);

private slots:
    void compileTool_finished(bool result);
    void compileTool_output(QString line);

private:
    void execute(const QStringList &arguments, const QByteArray &input);
    void warn(const QString &text);

    CompilerController *m_controller = nullptr; // the active run, null when idle
    QByteArray m_document;
    QString m_program;
    int m_runTimeoutMs;
};
