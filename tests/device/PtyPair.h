#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Two connected pseudo terminals made by socat: what is written to one end
// is read from the other. Stands in for a serial line to a device.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    // Empty when socat is missing or did not come up.
    QString failure() const { return m_failure; }
    QString devicePath() const { return m_devicePath; } // the messenger's end
    QString peerPath() const { return m_peerPath; }     // the test peer's end
    // Ends socat: both lines go dead, as when a device is unplugged.
    void stop();

private:
    QTemporaryDir m_dir;
    QProcess m_socat;
    QString m_devicePath;
    QString m_peerPath;
    QString m_failure;
};

// The test peer's end of the line: a raw, non-blocking file descriptor.
class PtyPeer
{
public:
    explicit PtyPeer(const QString &path);
    ~PtyPeer();
    PtyPeer(const PtyPeer &) = delete;
    PtyPeer &operator=(const PtyPeer &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    bool write(const QByteArray &bytes);
    // Reads, while the event loop keeps running, until count bytes arrived
    // or ms passed; returns what arrived.
    QByteArray read(int count, int ms = 5000);
    void close();

private:
    int m_fd = -1;
};
