#pragma once

#include "SlipBuffer.h"
#include "VyHalAbstractMessenger.h"
#include "VyHalDeviceInfo.h"

#include <QTcpSocket>

// Device packets as SLIP frames with the 8-bit sum over a TCP connection,
// in this system to the emulator of velmora-zdb. The device string is
// "host:port".
class VyHalTCPMessenger : public VyHalAbstractMessenger
{
    Q_OBJECT

public:
    explicit VyHalTCPMessenger(QObject *parent = nullptr);
    ~VyHalTCPMessenger() override;

    // The local emulator, unless "RemoteTCP/EMUEnabled" is off.
    static QList<VyHalDeviceInfo> availableDevices();

    // Only starts connecting; connected() follows once the socket connects.
    bool open(const QVariant &device) override;
    bool isOpen() const override;
    void close() override;
    QString device() const override;
    int kind() const override { return VY_HAL_TCP; }
    QString transport() const override { return QStringLiteral("network"); }
    int error() const override;
    QString errorString() const override;
    int pollInterval() const override { return 0; }
    void setPollInterval(int) override {}
    bool waitForPacket(int ms) override;
    qint64 inputReceived() override;

    // The socket buffers at most this much; beyond it the peer waits (TCP's
    // own flow control), so a device that sends faster than the window
    // handles its packets is slowed down, never piled up in memory.
    static constexpr qint64 ReadBufferSize = 64 * 1024;

public slots:
    bool send(const VyHalPacket &pkt) override;

private slots:
    void readData();
    void com_error(QAbstractSocket::SocketError error);
    void com_connected();
    void com_disconnected();

private:
    void scheduleRead();
    // Reads and hands on at most ReadStep bytes, and asks for the next step
    // while more waits: a posted event is served after whatever else the
    // event loop has to do (input, paints, timers) in this turn.
    void readStep();
    // Closes the socket and tells the disconnection once everything it
    // received has been read.
    void endWhenRead();

    QTcpSocket m_socket;
    SlipBuffer m_slip;
    bool m_readScheduled = false;
    bool m_closeWhenRead = false;
    bool m_disconnectWhenRead = false;
};
