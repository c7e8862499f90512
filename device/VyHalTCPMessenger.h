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

public slots:
    bool send(const VyHalPacket &pkt) override;

private slots:
    void readData();
    void com_error(QAbstractSocket::SocketError error);
    void com_connected();

private:
    QTcpSocket m_socket;
    SlipBuffer m_slip;
};
