// Placeholder: replaced when the real disassembler driver lands in the debugger library.
#ifndef ZORVDISASSEMBLER_H
#define ZORVDISASSEMBLER_H

#include <QByteArray>
#include <QObject>

class ZorvDisassembler : public QObject
{
    Q_OBJECT
public:
    explicit ZorvDisassembler(QObject *parent = nullptr) : QObject(parent) {}
    QByteArray document() const { return QByteArray(); }

signals:
    void finished(bool result);
    void information(QString message);
    void error(QString message);

public slots:
    void run(QString) {}
    void run(QByteArray) {}
};

#endif // ZORVDISASSEMBLER_H
