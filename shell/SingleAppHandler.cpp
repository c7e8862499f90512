#include "SingleAppHandler.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSharedMemory>
#include <QSystemSemaphore>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

SingleAppHandler::SingleAppHandler(QObject *parent)
    : QObject(parent)
{
}

SingleAppHandler::~SingleAppHandler()
{
    if (m_server) {
        const QList<QLocalSocket *> clients = m_buffers.keys();
        for (QLocalSocket *client : clients) {
            client->disconnect(this);
            client->close();
            client->deleteLater();
        }
        m_buffers.clear();
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_memory) {
        m_memory->detach();
        delete m_memory;
        m_memory = nullptr;
    }
}

QString SingleAppHandler::instanceKey()
{
    QByteArray name = QCoreApplication::applicationName().toUtf8();
#ifdef Q_OS_UNIX
    // One desktop may hold several users; each gets an IDE of their own.
    name += ':' + QByteArray::number(qulonglong(::getuid()));
#endif
    return QString::fromLatin1(QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex());
}

bool SingleAppHandler::serverAnswers(const QString &name)
{
    QLocalSocket probe;
    probe.connectToServer(name, QIODevice::ReadWrite);
    const bool answered = probe.waitForConnected(ConnectTimeoutMs);
    probe.abort();
    return answered;
}

bool SingleAppHandler::isFirstInstance()
{
    const QString key = instanceKey();
    QSystemSemaphore semaphore(key + QStringLiteral("_semaphore"), 1, QSystemSemaphore::Open);
    semaphore.acquire();

    m_memory = new QSharedMemory(key);
    if (m_memory->attach(QSharedMemory::ReadWrite)) {
        if (serverAnswers(key)) {
            semaphore.release();
            return false;
        }
        // Left by an instance that ended without cleaning up: detaching the
        // last attachment removes the segment, so it can be made anew.
        m_memory->detach();
    }
    m_memory->create(1, QSharedMemory::ReadWrite);

    // Listening before the semaphore is released: a start that comes next
    // finds the server answering and never takes this one for stale.
    m_server = new QLocalServer(this);
    connect(m_server, &QLocalServer::newConnection, this, &SingleAppHandler::processConnection);
    // Only reached when no server answers, so a name left over is stale.
    QLocalServer::removeServer(key);
    m_server->listen(key);
    semaphore.release();
    return true;
}

void SingleAppHandler::sendMessage(const QString &msg)
{
    QLocalSocket socket;
    socket.connectToServer(instanceKey(), QIODevice::ReadWrite);
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return;
    socket.write((msg + QLatin1Char('\n')).toUtf8());
    socket.flush();
    socket.waitForBytesWritten(ConnectTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(ConnectTimeoutMs);
}

void SingleAppHandler::processConnection()
{
    while (m_server->hasPendingConnections()) {
        QLocalSocket *client = m_server->nextPendingConnection();
        connect(client, &QLocalSocket::disconnected, this, &SingleAppHandler::processDisconnected);
        connect(client, &QLocalSocket::readyRead, this, &SingleAppHandler::clientReadyRead);
        m_buffers.insert(client, QString());
        // Bytes may have arrived before the connection was taken.
        if (client->bytesAvailable() > 0)
            QMetaObject::invokeMethod(this, "clientReadyRead", Qt::QueuedConnection);
    }
}

void SingleAppHandler::clientReadyRead()
{
    // Called from a socket's signal, or queued for every client after a new connection.
    QList<QLocalSocket *> clients;
    if (auto *sender = qobject_cast<QLocalSocket *>(this->sender()))
        clients << sender;
    else if (this->sender() == nullptr)
        clients = m_buffers.keys();
    for (QLocalSocket *client : clients) {
        if (!m_buffers.contains(client) || client->bytesAvailable() <= 0)
            continue;
        const QByteArray bytes = client->readAll();
        QString &buffer = m_buffers[client];
        buffer += QString::fromUtf8(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size()))));
        while (buffer.contains(QLatin1String("\n\n")))
            buffer.replace(QLatin1String("\n\n"), QLatin1String("\n"));
        for (;;) {
            // Empty lines vanish, also one that opens the text.
            while (buffer.startsWith(QLatin1Char('\n')))
                buffer.remove(0, 1);
            const int end = buffer.indexOf(QLatin1Char('\n'));
            if (end <= 0)
                break;
            const QString message = buffer.left(end);
            buffer = buffer.mid(end + 1);
            emit incomingMessage(message);
            if (!m_buffers.contains(client))
                break; // the receiver dropped the connection
        }
        if (m_buffers.contains(client) && m_buffers.value(client).size() > MaxPendingText) {
            // A peer that never ends its line must not grow the buffer forever.
            m_buffers.remove(client);
            client->disconnect(this);
            client->abort();
            client->deleteLater();
        }
    }
}

void SingleAppHandler::processDisconnected()
{
    auto *client = qobject_cast<QLocalSocket *>(sender());
    if (!client)
        return;
    // Read what came with the close before the buffer goes.
    if (client->bytesAvailable() > 0)
        clientReadyRead();
    m_buffers.remove(client);
    client->deleteLater();
}
