/*
 * Runs velmora-zdb as a child process and talks to its debug server over a loopback socket with
 * blocking calls, for tests that step a real program. start() has to succeed first; step() and
 * registers() then go through command(), which sends one letter and reads lines with readLine()
 * until that letter comes back. A failure on this path leaves its text in m_error.
 */
#include "ZdbDebugServer.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QThread>

namespace {

constexpr int ReplyTimeoutMs = 5000;

// Listening on port 0 makes the system choose an unused port. The probe closes when it goes out of
// scope, which frees the number for the child to listen on; 0 means the listen failed.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

ZdbDebugServer::~ZdbDebugServer()
{
    stop();
}

bool ZdbDebugServer::start(const QString &program, const QString &image)
{
    const quint16 port = freeLoopbackPort();
    if (port == 0) {
        m_error = QStringLiteral("no free loopback port");
        return false;
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, {QStringLiteral("-g"), QStringLiteral("-p"), QString::number(port), image});
    if (!m_process.waitForStarted(ReplyTimeoutMs)) {
        m_error = m_process.errorString();
        return false;
    }
    // The server listens shortly after its start: try for a bounded time.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ReplyTimeoutMs && m_process.state() == QProcess::Running) {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        if (m_socket.waitForConnected(500))
            return command('C') && command('R');
        // Puts the socket back into the unconnected state that connectToHost needs for the next
        // try.
        m_socket.abort();
        QThread::msleep(50);
    }
    m_error = QStringLiteral("could not connect to the debug server on port %1").arg(port);
    return false;
}

bool ZdbDebugServer::readLine(QByteArray *line)
{
    QElapsedTimer clock;
    clock.start();
    while (!m_socket.canReadLine()) {
        // The time budget covers the whole line: after 4900 ms the next wait gets 100 ms, so bytes
        // trickling in without a line feed cannot prolong it.
        const qint64 left = ReplyTimeoutMs - clock.elapsed();
        if (left <= 0 || !m_socket.waitForReadyRead(int(left))) {
            m_error = QStringLiteral("no reply from the debug server");
            return false;
        }
    }
    *line = m_socket.readLine().trimmed();
    return true;
}

bool ZdbDebugServer::command(char letter, QStringList *replies)
{
    // A command is its letter, a blank (the argument text) and a line feed.
    const char text[] = {letter, ' ', '\n'};
    m_socket.write(text, sizeof text);
    if (!m_socket.waitForBytesWritten(ReplyTimeoutMs)) {
        m_error = QStringLiteral("cannot send to the debug server");
        return false;
    }
    for (int lines = 0; lines < 16; ++lines) {
        QByteArray line;
        if (!readLine(&line))
            return false;
        // The whole line is compared, not its first letter: a register line such as r1,2 also
        // starts with r and must be collected, while a bare r ends the reply.
        if (line == QByteArray(1, letter))
            return true;
        if (line.startsWith('Q')) {
            m_error = QStringLiteral("the script ended: ") + QString::fromLatin1(line);
            return false;
        }
        if (replies)
            replies->append(QString::fromLatin1(line));
    }
    m_error = QStringLiteral("too many reply lines");
    return false;
}

bool ZdbDebugServer::step()
{
    return command('S');
}

QVector<tvar> ZdbDebugServer::registers()
{
    QStringList replies;
    if (!command('r', &replies))
        return {};
    for (const QString &reply : replies) {
        if (!reply.startsWith(QLatin1Char('r')))
            continue;
        QVector<tvar> values;
        for (const QString &word : reply.mid(1).split(QLatin1Char(','))) {
            bool ok = false;
            // Base 0 goes by the prefix: 0x10 gives 16 and 10 gives 10.
            values.append(tvar(word.toUInt(&ok, 0)));
            if (!ok)
                return {};
        }
        return values;
    }
    m_error = QStringLiteral("no register line");
    return {};
}

void ZdbDebugServer::stop()
{
    m_socket.abort();
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(ReplyTimeoutMs);
    }
}
