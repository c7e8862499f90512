// Placeholder: replaced when the real local emulator driver lands in the debugger library.
#ifndef ZORVLOCALDEBUGGER_H
#define ZORVLOCALDEBUGGER_H

#include <QObject>

class ZorvLocalDebugger : public QObject
{
    Q_OBJECT
public:
    explicit ZorvLocalDebugger(QObject *parent = nullptr) : QObject(parent) {}

signals:
    void finished(bool result, int code);
    void output(QString message);
    void error(QString message);

public slots:
    void start() {}
    void stop(bool) {}
    void stop() {}
};

#endif // ZORVLOCALDEBUGGER_H
