/*
 * Runs socat to link two pseudo terminals through a temporary directory, and gives tests raw
 * access to an end of the line. The PtyPair constructor resolves both links to the real terminals;
 * when a step fails it leaves the paths empty and sets failure(), so callers look at that first.
 * PtyPeer then opens one such path and moves bytes through it while Qt's event loop keeps running.
 */
#include "PtyPair.h"

#include "TestSupport.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (socat.isEmpty()) {
        m_failure = QStringLiteral("socat is not installed");
        return;
    }
    const QString a = m_dir.filePath(QStringLiteral("device"));
    const QString b = m_dir.filePath(QStringLiteral("peer"));
    m_socat.start(socat, {QStringLiteral("pty,raw,echo=0,link=") + a, QStringLiteral("pty,raw,echo=0,link=") + b});
    if (!m_socat.waitForStarted(5000)) {
        m_failure = QStringLiteral("socat did not start");
        return;
    }
    // A started socat may not have made its links yet, and canonicalFilePath() gives an empty
    // string for a file that does not exist, so both are awaited first.
    const bool ready = waitUntil([&] { return QFileInfo::exists(a) && QFileInfo::exists(b); }, 5000);
    if (!ready) {
        m_failure = QStringLiteral("socat made no pty pair");
        return;
    }
    // The ptys themselves, as a user would name the line.
    m_devicePath = QFileInfo(a).canonicalFilePath();
    m_peerPath = QFileInfo(b).canonicalFilePath();
}

PtyPair::~PtyPair()
{
    stop();
}

void PtyPair::stop()
{
    if (m_socat.state() != QProcess::NotRunning) {
        m_socat.terminate();
        if (!m_socat.waitForFinished(3000)) {
            m_socat.kill();
            m_socat.waitForFinished(3000);
        }
    }
}

PtyPeer::PtyPeer(const QString &path)
{
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_fd >= 0) {
        termios tio;
        if (tcgetattr(m_fd, &tio) == 0) {
            cfmakeraw(&tio);
            tcsetattr(m_fd, TCSANOW, &tio);
        }
    }
}

PtyPeer::~PtyPeer()
{
    close();
}

void PtyPeer::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// When the line is full the non-blocking write fails, and the event loop runs so that a reader in
// this thread can drain it. On false, part of the bytes may already have gone out.
bool PtyPeer::write(const QByteArray &bytes)
{
    int done = 0;
    QDeadlineTimer deadline(5000);
    while (m_fd >= 0 && done < bytes.size() && !deadline.hasExpired()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += int(n);
        else
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done == bytes.size();
}

// Takes up to 512 bytes at a time, so the result can be longer than count.
QByteArray PtyPeer::read(int count, int ms)
{
    QByteArray got;
    QDeadlineTimer deadline(ms);
    while (m_fd >= 0 && got.size() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        pollfd pfd{m_fd, POLLIN, 0};
        if (::poll(&pfd, 1, 10) > 0 && (pfd.revents & POLLIN)) {
            char buffer[512];
            const ssize_t n = ::read(m_fd, buffer, sizeof(buffer));
            if (n > 0)
                got.append(buffer, int(n));
        }
    }
    return got;
}
