#pragma once

#include "tvar.h"

#include <QProcess>
#include <QString>
#include <QTcpSocket>
#include <QVector>

// velmora-zdb's debug server on a loopback port, driven line by line the way
// the debug control drives a device: one single step, then the registers.
// Every wait is bounded; stop() and the destructor end the process.
class ZdbDebugServer
{
public:
    ZdbDebugServer() = default;
    ~ZdbDebugServer();

    // Starts the server on the image, connects, holds the script and puts
    // its program counter on main.
    bool start(const QString &program, const QString &image);
    bool step();
    // The seven registers, or an empty vector on failure.
    QVector<tvar> registers();
    void stop();
    QString errorText() const { return m_error; }

private:
    // Sends a command line and collects the reply lines up to the echo of its letter.
    bool command(char letter, QStringList *replies = nullptr);
    bool readLine(QByteArray *line);

    QProcess m_process;
    QTcpSocket m_socket;
    QString m_error;
};
