/*
 * Exchanges packets as single datagrams with one remembered peer, and finds devices by a blocking
 * scan on a socket of its own. Datagrams reach receivePacket() through readStep(), which takes the
 * backlog first and then the socket, up to a fixed number per turn, and drops those of other
 * senders. The backlog is filled by inputReceived(), which has to take datagrams off the socket to
 * count them. The peer address, set by open() and cleared by close(), decides both what isOpen()
 * says and which datagrams are heard.
 */
#include "VyHalUDPMessenger.h"

#include "Preferences.h"
#include "VyDeviceProtocol.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QPointer>
#include <QSettings>

#include <algorithm>

namespace {

// The longest wait for the next datagram: if the last one comes 900 ms into the scan, the scan
// ends at about 1900 ms.
constexpr int ScanQuietMs = 1000;
// A peer that keeps sending must not hold the scan forever.
constexpr qint64 ScanLimitMs = 10000;
// The most datagrams taken into the backlog at once.
constexpr int BacklogLimit = 8192;

// One address for the whole process, created on first use and shared by scanDestination() and
// setScanDestination().
QHostAddress &scanDestinationStore()
{
    static QHostAddress destination(QHostAddress::Broadcast);
    return destination;
}

bool sameHost(const QHostAddress &a, const QHostAddress &b)
{
    return a.isEqual(b, QHostAddress::ConvertV4MappedToIPv4);
}

quint16 meshPort()
{
    return quint16(Preferences::MeshPort.read(QSettings()));
}

} // namespace

VyHalUDPMessenger::VyHalUDPMessenger(QObject *parent)
    : VyHalAbstractMessenger(parent)
    , m_socket(this)
{
    connect(&m_socket, &QUdpSocket::errorOccurred, this, &VyHalUDPMessenger::com_error);
    connect(&m_socket, &QUdpSocket::readyRead, this, &VyHalUDPMessenger::readData);
}

VyHalUDPMessenger::~VyHalUDPMessenger()
{
    // No slot of this object may run from the close() below.
    m_socket.disconnect(this);
    close();
}

QHostAddress VyHalUDPMessenger::scanDestination()
{
    return scanDestinationStore();
}

void VyHalUDPMessenger::setScanDestination(const QHostAddress &address)
{
    scanDestinationStore() = address;
}

QList<VyHalDeviceInfo> VyHalUDPMessenger::availableDevices()
{
    QList<VyHalDeviceInfo> list;
    if (!Preferences::UdpScan.read(QSettings()))
        return list;

    const QHostAddress destination = scanDestination();
    const bool broadcast = destination == QHostAddress(QHostAddress::Broadcast);

    VyHalPacket request;
    request.setDstPort(VyDevice::ControlPort);
    request.setSrcPort(VyDevice::HostPort);
    static const VyHalKey noKey{};
    request.setPayload(QByteArray("\x01\x06\x00", 3), noKey);

    // The scan socket lives only for the scan.
    QUdpSocket socket;
    // Sending from an unbound socket makes the system pick a local port; the replies are awaited
    // on that port.
    if (socket.writeDatagram(request.serialize(), destination, meshPort()) < 0)
        return list;

    QList<QHostAddress> answered;
    QElapsedTimer elapsed;
    elapsed.start();
    // The limit is checked only before a wait, so a wait begun at 9999 ms can still last until
    // 10999 ms.
    while (elapsed.elapsed() < ScanLimitMs && socket.waitForReadyRead(ScanQuietMs)) {
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram();
            const QHostAddress sender = datagram.senderAddress();
            // A scan aimed at one host takes replies from that host only.
            if (!broadcast && !sameHost(sender, destination))
                continue;
            const QByteArray data = datagram.data();
            VyHalPacket reply;
            if (!reply.parse(data.constData(), data.size()) || reply.srcPort() != VyDevice::ControlPort)
                continue;
            const QByteArray payload = reply.payload();
            // A valid reply repeats the three request bytes and carries at least one more; what
            // follows them is Latin-1 text for the list entry, so 01 06 00 41 42 yields "AB".
            if (payload.size() <= 3 || quint8(payload.at(0)) != 1 || payload.at(1) != 6 || payload.at(2) != 0)
                continue;
            // Compared by host without the port: a second reply from the same address adds no
            // entry.
            const bool seen = std::any_of(answered.cbegin(), answered.cend(),
                                          [&](const QHostAddress &a) { return sameHost(a, sender); });
            if (seen)
                continue;
            answered.append(sender);
            QHostAddress shown = sender;
            bool isV4 = false;
            // A mapped IPv4 address is listed in its dotted form, because open() splits the string
            // at the first colon and an IPv6 form has colons of its own.
            const quint32 v4 = sender.toIPv4Address(&isV4);
            if (isV4)
                shown = QHostAddress(v4);
            list.append(VyHalDeviceInfo{shown.toString() + QLatin1Char(':') + QString::number(datagram.senderPort()),
                                        tr("Unknown"), tr("Unknown"), QString::fromLatin1(payload.mid(3))});
        }
    }
    socket.close();
    return list;
}

bool VyHalUDPMessenger::open(const QVariant &device)
{
    close();
    if (!device.canConvert<QString>())
        return false;
    const QString text = device.toString();
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    // Takes a numeric address only; no name lookup is done here.
    m_remoteAddress = QHostAddress(text.left(colon));
    m_remotePort = quint16(text.mid(colon + 1).toUInt());
    return m_socket.bind(QHostAddress::Any, meshPort());
}

bool VyHalUDPMessenger::isOpen() const
{
    return !m_remoteAddress.isNull();
}

void VyHalUDPMessenger::close()
{
    m_socket.close();
    m_backlog.clear();
    m_remoteAddress = QHostAddress();
}

QString VyHalUDPMessenger::device() const
{
    return m_remoteAddress.toString() + QLatin1Char(':') + QString::number(m_remotePort);
}

int VyHalUDPMessenger::error() const
{
    return m_socket.error();
}

QString VyHalUDPMessenger::errorString() const
{
    return m_socket.errorString();
}

bool VyHalUDPMessenger::waitForPacket(int ms)
{
    return waitForSignals(ms, &m_socket, SIGNAL(errorOccurred(QAbstractSocket::SocketError)), &m_socket,
                          SIGNAL(readyRead()));
}

bool VyHalUDPMessenger::send(const VyHalPacket &pkt)
{
    const QByteArray datagram = pkt.serialize();
    // A failed write returns -1, which never equals the size, so true means the system accepted
    // the whole datagram.
    return m_socket.writeDatagram(datagram, m_remoteAddress, m_remotePort) == datagram.size();
}

qint64 VyHalUDPMessenger::inputReceived()
{
    // At the limit the remaining datagrams stay in the system and are not counted yet.
    while (m_backlog.size() < BacklogLimit && m_socket.hasPendingDatagrams())
        m_backlog.append(m_socket.receiveDatagram());
    // Taken from the socket, they are announced by nobody else.
    if (!m_backlog.isEmpty())
        scheduleRead();
    return inputHandled() + m_backlog.size();
}

void VyHalUDPMessenger::readData()
{
    // The first step at once: the socket announces more datagrams only once
    // one was taken. The rest in steps, one per turn of the event loop.
    if (!m_readScheduled)
        readStep();
}

void VyHalUDPMessenger::scheduleRead()
{
    if (m_readScheduled)
        return;
    m_readScheduled = true;
    QMetaObject::invokeMethod(this, &VyHalUDPMessenger::readStep, Qt::QueuedConnection);
}

void VyHalUDPMessenger::readStep()
{
    m_readScheduled = false;
    // receivePacket() may lead to the deletion of this messenger, so this is checked before any
    // member is used again.
    const QPointer<VyHalUDPMessenger> alive(this);
    // With 600 datagrams waiting, three turns take 256, 256 and 88.
    for (int read = 0; read < ReadDatagrams; ++read) {
        QNetworkDatagram datagram;
        // The backlog holds the older datagrams, so taking it first keeps the order of arrival.
        if (!m_backlog.isEmpty())
            datagram = m_backlog.takeFirst();
        else if (m_socket.hasPendingDatagrams())
            datagram = m_socket.receiveDatagram();
        else
            break;
        // Only the device this messenger was opened for is heard.
        if (isOpen() && sameHost(datagram.senderAddress(), m_remoteAddress) &&
            datagram.senderPort() == m_remotePort)
            receivePacket(datagram.data());
        if (!alive)
            return;
        // Datagrams dropped by the sender check count as well, since inputReceived() counted them
        // while they waited.
        countHandled(1);
    }
    if (!m_backlog.isEmpty() || m_socket.hasPendingDatagrams())
        scheduleRead();
}

void VyHalUDPMessenger::com_error(QAbstractSocket::SocketError error)
{
    if (error == QAbstractSocket::DatagramTooLargeError || error == QAbstractSocket::TemporaryError)
        return;
    // Queued, so that the socket is not closed inside its own error signal; with the socket as
    // context the call is dropped if the socket is gone.
    QMetaObject::invokeMethod(
        &m_socket, [socket = &m_socket] { socket->close(); }, Qt::QueuedConnection);
}
