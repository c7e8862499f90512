#pragma once

#include "VyHalAbstractMessenger.h"
#include "VyHalDeviceInfo.h"

#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QUdpSocket>

// Device packets as UDP datagrams, one serialised packet per datagram, to a
// device on the local network. The device string is "address:port".
class VyHalUDPMessenger : public VyHalAbstractMessenger
{
    Q_OBJECT

public:
    explicit VyHalUDPMessenger(QObject *parent = nullptr);
    ~VyHalUDPMessenger() override;

    // Devices that answer an identity request sent to the scan destination
    // on port "RemoteUDP/MeshPort"; empty, with nothing sent, unless
    // "RemoteUDP/Scan" is on. Blocks until 1000 ms pass without a datagram.
    static QList<VyHalDeviceInfo> availableDevices();

    // Where the scan request goes: the IPv4 broadcast address by default.
    static QHostAddress scanDestination();
    static void setScanDestination(const QHostAddress &address);

    bool open(const QVariant &device) override;
    bool isOpen() const override;
    void close() override;
    QString device() const override;
    int kind() const override { return VY_HAL_UDP; }
    QString transport() const override { return QStringLiteral("network"); }
    int error() const override;
    QString errorString() const override;
    int pollInterval() const override { return 0; }
    void setPollInterval(int) override {}
    bool waitForPacket(int ms) override;
    // In datagrams, of every sender: the ones the system holds are taken into
    // the messenger's own backlog to be counted.
    qint64 inputReceived() override;

    // The most datagrams read in one turn of the event loop.
    static constexpr int ReadDatagrams = 256;

    // The local port the socket is bound to (0 while unbound).
    quint16 localPort() const { return m_socket.localPort(); }

public slots:
    bool send(const VyHalPacket &pkt) override;

private slots:
    void readData();
    void com_error(QAbstractSocket::SocketError error);

private:
    void scheduleRead();
    // Reads at most ReadDatagrams datagrams, the backlog first, and asks for
    // the next step while more waits.
    void readStep();

    QHostAddress m_remoteAddress;
    quint16 m_remotePort = 0;
    QUdpSocket m_socket;
    QList<QNetworkDatagram> m_backlog;
    bool m_readScheduled = false;
};
