/*
 * Moves device packets over a serial port as SLIP frames. readyRead only posts a readStep(), which
 * reads a limited piece, lets the decoder emit finished frames to receivePacket(), and posts
 * itself again while bytes remain. A serious port error leads to closeWhenRead(), which keeps a
 * flag set until the buffered input has been decoded and then closes the port. Listeners learn of
 * any closing through disconnected(), which is tied to the port's aboutToClose signal.
 */
#include "VyHalUartMessenger.h"

#include "SerialPortListing.h"
#include "SerialPortSettings.h"
#include "UsbDeviceStrings.h"

#include <QPointer>
#include <QSerialPortInfo>
#include <QSettings>

#include <sys/ioctl.h>

VyHalUartMessenger::VyHalUartMessenger(QObject *parent)
    : VyHalAbstractMessenger(parent)
    , m_port(this)
    , m_slip(this)
{
    m_slip.setCrc8(true);
    m_port.setReadBufferSize(ReadBufferSize);
    // aboutToClose is emitted while the port is still open; the queued connection delivers it
    // after the closing call has gone on.
    connect(&m_port, &QSerialPort::aboutToClose, this, &VyHalUartMessenger::disconnected, Qt::QueuedConnection);
    connect(&m_port, &QSerialPort::errorOccurred, this, &VyHalUartMessenger::com_error);
    connect(&m_port, &QSerialPort::readyRead, this, &VyHalUartMessenger::readData);
    connect(&m_slip, &SlipBuffer::pktReady, this, &VyHalUartMessenger::receivePacket);
    connect(&m_slip, &SlipBuffer::frameTooLong, this, &VyHalUartMessenger::oversizedFrame);
}

VyHalUartMessenger::~VyHalUartMessenger()
{
    // Closing on destruction announces nothing.
    m_port.disconnect(this);
    m_slip.disconnect(this);
    close();
}

QList<VyHalDeviceInfo> VyHalUartMessenger::availableDevices()
{
    const QHash<QString, UsbDeviceText> usbTexts = usbDeviceStrings(usbLibraryReady());
    QList<SerialPortRecord> ports;
    const auto infos = QSerialPortInfo::availablePorts();
    // The flag goes along with the product id, because an id of 0 alone does not tell whether the
    // port has one.
    for (const QSerialPortInfo &info : infos)
        ports.append({info.portName(), info.hasProductIdentifier(), info.productIdentifier(), info.serialNumber()});
    return serialDeviceList(ports, usbTexts);
}

bool VyHalUartMessenger::open(const QVariant &device)
{
    close();
    if (!device.canConvert<QString>())
        return false;

    m_slip.reset();
    m_closeWhenRead = false;
    // Errors while opening are told by the return value; with the port's signals blocked they do
    // not reach com_error() and queue a close. connected() is emitted by the messenger itself and
    // is not affected.
    const bool wasBlocked = m_port.blockSignals(true);
    QSettings settings;
    const bool opened = SerialPortSettings::applySettings(device.toString(), &settings, QStringLiteral("Serial"),
                                                          &m_port);
    if (opened) {
        m_deviceName = device.toString();
        emit connected();
    }
    m_port.blockSignals(wasBlocked);
    if (opened) {
        // In SLIP an END byte finishes whatever the receiver has collected so far, so earlier line
        // noise is not joined to the next frame.
        const char greeting[2] = {char(SlipBuffer::End), char(SlipBuffer::End)};
        m_port.write(greeting, sizeof(greeting));
        m_port.flush();
    }
    return opened;
}

bool VyHalUartMessenger::isOpen() const
{
    return m_port.isOpen();
}

void VyHalUartMessenger::close()
{
    // Closing drops what was not read yet.
    m_closeWhenRead = false;
    // Closing a port that is not open would replace its last error with NotOpenError, and error()
    // would report that instead.
    if (m_port.isOpen())
        m_port.close();
}

QString VyHalUartMessenger::device() const
{
    return m_deviceName;
}

int VyHalUartMessenger::error() const
{
    return m_port.error();
}

QString VyHalUartMessenger::errorString() const
{
    return m_port.errorString();
}

bool VyHalUartMessenger::waitForPacket(int ms)
{
    // Waits for a decoded frame, not for readyRead, which may announce only a fragment.
    return waitForSignals(ms, &m_port, SIGNAL(errorOccurred(QSerialPort::SerialPortError)), &m_slip,
                          SIGNAL(pktReady(QByteArray)));
}

bool VyHalUartMessenger::send(const VyHalPacket &pkt)
{
    if (!m_port.isOpen())
        return false;
    const QByteArray frame = m_slip.encode(pkt.serialize());
    if (m_port.write(frame) == 0)
        return false;
    // flush() tells whether data could be written now, not whether the device has received it.
    return m_port.flush();
}

qint64 VyHalUartMessenger::inputReceived()
{
    // What the port holds, and what the system holds for it beyond that.
    int system = 0;
    // The handle is only valid while the port is open; otherwise, or when the query fails, the
    // system's share counts as 0.
    if (!m_port.isOpen() || ioctl(int(m_port.handle()), FIONREAD, &system) != 0)
        system = 0;
    return inputHandled() + m_port.bytesAvailable() + system;
}

void VyHalUartMessenger::readData()
{
    // Read in steps, one per turn of the event loop.
    scheduleRead();
}

void VyHalUartMessenger::scheduleRead()
{
    if (m_readScheduled)
        return;
    m_readScheduled = true;
    QMetaObject::invokeMethod(this, &VyHalUartMessenger::readStep, Qt::QueuedConnection);
}

void VyHalUartMessenger::readStep()
{
    m_readScheduled = false;
    // A posted step can still arrive after close(); it then finds no data.
    const QByteArray data = m_port.isOpen() ? m_port.read(ReadStep) : QByteArray();
    if (!data.isEmpty()) {
        // A packet receiver called from decode() may delete the messenger, and the decoder with
        // it.
        const QPointer<VyHalUartMessenger> alive(this);
        m_slip.decode(data);
        if (!alive)
            return;
        countHandled(data.size());
    }
    // Remaining input goes before a pending close, so replies that are already buffered are still
    // delivered.
    if (m_port.isOpen() && m_port.bytesAvailable() > 0)
        scheduleRead();
    else if (m_closeWhenRead)
        closeWhenRead();
}

void VyHalUartMessenger::closeWhenRead()
{
    // Set before the check, so that readStep() knows to come back here once the buffer is empty.
    m_closeWhenRead = true;
    if (m_port.isOpen() && m_port.bytesAvailable() > 0) {
        scheduleRead();
        return;
    }
    m_closeWhenRead = false;
    if (m_port.isOpen())
        m_port.close();
}

void VyHalUartMessenger::com_error(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError:
    case QSerialPort::WriteError:
    case QSerialPort::ReadError:
    case QSerialPort::ResourceError:
        // What the device sent before the error is still read.
        QMetaObject::invokeMethod(this, &VyHalUartMessenger::closeWhenRead, Qt::QueuedConnection);
        break;
    // Other errors, such as a timeout, leave the port open.
    default:
        break;
    }
}
