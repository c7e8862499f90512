/*
 * Moves device packets over a TCP socket. Outgoing packets are SLIP-encoded and flushed at once;
 * incoming bytes wait in the socket until a queued readStep() feeds a limited piece to the
 * decoder, whose complete frames go on to receivePacket(). An error or a disconnect does not act
 * straight away: it sets a flag, and endWhenRead() closes the socket or emits disconnected() only
 * when nothing is left to read. close() clears both flags and so gives up unread input.
 */
#include "VyHalTCPMessenger.h"

#include "Preferences.h"

#include <QHostAddress>
#include <QPointer>
#include <QSettings>

#include <sys/ioctl.h>

VyHalTCPMessenger::VyHalTCPMessenger(QObject *parent)
    : VyHalAbstractMessenger(parent)
    , m_socket(this)
    , m_slip(this)
{
    m_slip.setCrc8(true);
    m_socket.setReadBufferSize(ReadBufferSize);
    // Queued, so that the slot does not run inside the call that closes the socket, such as
    // close().
    connect(&m_socket, &QTcpSocket::disconnected, this, &VyHalTCPMessenger::com_disconnected, Qt::QueuedConnection);
    connect(&m_socket, &QTcpSocket::connected, this, &VyHalTCPMessenger::com_connected);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &VyHalTCPMessenger::com_error);
    connect(&m_socket, &QTcpSocket::readyRead, this, &VyHalTCPMessenger::readData);
    connect(&m_slip, &SlipBuffer::pktReady, this, &VyHalTCPMessenger::receivePacket);
    connect(&m_slip, &SlipBuffer::frameTooLong, this, &VyHalTCPMessenger::oversizedFrame);
}

VyHalTCPMessenger::~VyHalTCPMessenger()
{
    // Disconnect first: close() can make the socket emit signals, and no slot of this
    // half-destroyed object may run then.
    m_socket.disconnect(this);
    m_slip.disconnect(this);
    close();
}

QList<VyHalDeviceInfo> VyHalTCPMessenger::availableDevices()
{
    QSettings settings;
    if (!Preferences::EmulatorEnabled.read(settings))
        return {};
    const int port = Preferences::EmulatorPort.read(settings);
    return {VyHalDeviceInfo{QStringLiteral("127.0.0.1:") + QString::number(port), tr("ZORV-Platform"),
                            tr("Emulator"), QStringLiteral("EMU-0000000000")}};
}

bool VyHalTCPMessenger::open(const QVariant &device)
{
    close();
    if (!device.canConvert<QString>())
        return false;
    const QString text = device.toString();
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    const quint16 port = quint16(text.mid(colon + 1).toUInt());
    const QString host = text.left(colon);

    m_slip.reset();
    m_closeWhenRead = m_disconnectWhenRead = false;
    m_socket.connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    return true;
}

bool VyHalTCPMessenger::isOpen() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

void VyHalTCPMessenger::close()
{
    // Closing drops what was not read yet.
    m_closeWhenRead = m_disconnectWhenRead = false;
    m_socket.close();
}

QString VyHalTCPMessenger::device() const
{
    return m_socket.peerAddress().toString() + QLatin1Char(':') + QString::number(m_socket.peerPort());
}

int VyHalTCPMessenger::error() const
{
    return m_socket.error();
}

QString VyHalTCPMessenger::errorString() const
{
    return m_socket.errorString();
}

bool VyHalTCPMessenger::waitForPacket(int ms)
{
    // Watches the decoder rather than readyRead, since one read may bring only part of a frame.
    return waitForSignals(ms, &m_socket, SIGNAL(errorOccurred(QAbstractSocket::SocketError)), &m_slip,
                          SIGNAL(pktReady(QByteArray)));
}

// True means that flush() could pass data to the system, not that the peer received the packet.
bool VyHalTCPMessenger::send(const VyHalPacket &pkt)
{
    if (!isOpen())
        return false;
    const QByteArray frame = m_slip.encode(pkt.serialize());
    if (m_socket.write(frame) == 0)
        return false;
    return m_socket.flush();
}

qint64 VyHalTCPMessenger::inputReceived()
{
    // What the socket holds, and what the system holds for it beyond that.
    int system = 0;
    if (m_socket.socketDescriptor() < 0 || ioctl(int(m_socket.socketDescriptor()), FIONREAD, &system) != 0)
        system = 0;
    // Bytes moving from the system to the socket leave the sum unchanged: 300 handled, 40 buffered
    // and 12 in the system give 352.
    return inputHandled() + m_socket.bytesAvailable() + system;
}

void VyHalTCPMessenger::readData()
{
    // Read in steps, one per turn of the event loop.
    scheduleRead();
}

void VyHalTCPMessenger::readStep()
{
    // Cleared before reading, so that new data or endWhenRead() can post the next step.
    m_readScheduled = false;
    const QByteArray data = m_socket.read(ReadStep);
    if (!data.isEmpty()) {
        // decode() delivers packets synchronously, and a receiver may delete this messenger; after
        // that no member may be touched.
        const QPointer<VyHalTCPMessenger> alive(this);
        m_slip.decode(data);
        if (!alive)
            return;
        countHandled(data.size());
    }
    endWhenRead();
}

void VyHalTCPMessenger::scheduleRead()
{
    if (m_readScheduled)
        return;
    m_readScheduled = true;
    QMetaObject::invokeMethod(this, &VyHalTCPMessenger::readStep, Qt::QueuedConnection);
}

void VyHalTCPMessenger::endWhenRead()
{
    // The flags stay set while bytes remain; the step posted here comes back to this check.
    if (m_socket.bytesAvailable() > 0) {
        scheduleRead();
        return;
    }
    if (m_closeWhenRead) {
        m_closeWhenRead = false;
        m_socket.close();
    }
    if (m_disconnectWhenRead) {
        // Cleared before emitting, and the signal comes last, because a receiver may reopen or
        // delete the messenger.
        m_disconnectWhenRead = false;
        emit disconnected();
    }
}

void VyHalTCPMessenger::com_error(QAbstractSocket::SocketError error)
{
    if (error == QAbstractSocket::DatagramTooLargeError || error == QAbstractSocket::TemporaryError)
        return;
    // Replies the device sent before the error are still read.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_closeWhenRead = true;
            endWhenRead();
        },
        Qt::QueuedConnection);
}

void VyHalTCPMessenger::com_disconnected()
{
    m_disconnectWhenRead = true;
    endWhenRead();
}

void VyHalTCPMessenger::com_connected()
{
    // Greeting bytes outside any frame; the peer's decoder skips them.
    m_socket.write("\x0C\x0C", 2);
    m_socket.flush();
    emit connected();
}
