#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QSharedMemory;

// Keeps one IDE per user: the first instance holds a one-byte shared-memory
// segment and a local server; a later instance finds the segment, sends one
// line of text to the server and ends. A segment or server name left behind
// by an instance that crashed is recognised (nobody answers on the server)
// and taken over.
class SingleAppHandler : public QObject
{
    Q_OBJECT
public:
    // A client that sends more than this without a line feed is dropped.
    static constexpr int MaxPendingText = 4096;
    // How long a later instance (and the stale check) waits for the server.
    static constexpr int ConnectTimeoutMs = 500;

    explicit SingleAppHandler(QObject *parent = nullptr);
    ~SingleAppHandler() override;

    // Digest of the application name (and, where users share a machine, the
    // user id) as 64 lower-case hexadecimal digits; names the semaphore, the
    // segment and the server.
    static QString instanceKey();

    bool isFirstInstance();
    void sendMessage(const QString &msg);

signals:
    void incomingMessage(QString msg);

private slots:
    void processConnection();
    void processDisconnected();
    void clientReadyRead();

private:
    static bool serverAnswers(const QString &name);

    QSharedMemory *m_memory = nullptr;
    QLocalServer *m_server = nullptr;
    QHash<QLocalSocket *, QString> m_buffers;
};
