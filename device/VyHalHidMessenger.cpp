/*
 * Carries device packets over a HID proxy, one packet per report. While the link is open, incoming
 * reports go through hid_in into the base class queue, and send wraps a serialised packet into a
 * report of fixed size. The proxy pointer is the shared state: it is null before open, after close
 * and after a disconnect.
 */
#include "VyHalHidMessenger.h"

#include "HIDProxyDesktop.h"

#include <QPointer>

VyHalHidMessenger::VyHalHidMessenger(QObject *parent)
    : VyHalAbstractMessenger(parent)
{
}

VyHalHidMessenger::~VyHalHidMessenger()
{
    close();
}

QList<VyHalDeviceInfo> VyHalHidMessenger::availableDevices()
{
    QList<VyHalDeviceInfo> list;
    const QList<HIDDeviceInfo> devices =
        HIDProxyDesktop::devices(VendorId, ProductId, QStringLiteral("ZORV-(.*)"));
    for (const HIDDeviceInfo &entry : devices) {
        VyHalDeviceInfo info;
        // Builds the id that open() takes, such as "0483:a26a:S/N" for a device that reports no
        // serial number.
        info.device = QStringLiteral("%1:%2:")
                          .arg(entry.vendorId & 0xFFFF, 4, 16, QLatin1Char('0'))
                          .arg(entry.productId & 0xFFFF, 4, 16, QLatin1Char('0'))
            + (entry.serialNumber.isEmpty() ? QStringLiteral("S/N") : entry.serialNumber);
        info.manufacturer = entry.manufacturer;
        info.product = entry.product;
        info.serialNumber = entry.serialNumber;
        list.append(info);
    }
    return list;
}

bool VyHalHidMessenger::open(const QVariant &device)
{
    close();
    m_proxy = new HIDProxyDesktop(this);
    if (!m_proxy->setDevice(device.toString())) {
        m_proxy->deleteLater();
        m_proxy = nullptr;
        return false;
    }
    connect(m_proxy, &HIDProxy::processInRequest, this, &VyHalHidMessenger::hid_in);
    connect(m_proxy, &HIDProxy::disconnected, this, &VyHalHidMessenger::hid_disconnected);
    emit connected();
    return true;
}

bool VyHalHidMessenger::isOpen() const
{
    return m_proxy && m_proxy->isOpen();
}

void VyHalHidMessenger::close()
{
    if (!m_proxy)
        return;
    // Cut the connections first, so that closing the proxy on request cannot reach
    // hid_disconnected and be announced as a lost device.
    disconnect(m_proxy, nullptr, this, nullptr);
    m_proxy->close();
    m_proxy->deleteLater();
    m_proxy = nullptr;
}

QString VyHalHidMessenger::device() const
{
    return isOpen() ? m_proxy->device() : tr("Not opened");
}

int VyHalHidMessenger::error() const
{
    return isOpen() ? 0 : -1;
}

QString VyHalHidMessenger::errorString() const
{
    return isOpen() ? QString() : tr("Not opened");
}

int VyHalHidMessenger::pollInterval() const
{
    return m_proxy ? m_proxy->pollInterval() : -1;
}

void VyHalHidMessenger::setPollInterval(int ms)
{
    if (m_proxy)
        m_proxy->setPollInterval(ms);
}

bool VyHalHidMessenger::waitForPacket(int ms)
{
    if (!m_proxy)
        return false;
    return waitForSignals(ms, m_proxy, SIGNAL(disconnected()), m_proxy, SIGNAL(processInRequest(QByteArray)));
}

bool VyHalHidMessenger::send(const VyHalPacket &pkt)
{
    if (!isOpen())
        return false;
    const QByteArray bytes = pkt.serialize();
    // The limit is 62 bytes: a 6-byte header and 56 payload bytes fit, a 57th is refused.
    if (bytes.size() > MaxPacketSize)
        return false;
    QByteArray report(ReportBodySize, '\0');
    report[0] = char(bytes.size());
    report.replace(1, bytes.size(), bytes);
    return m_proxy->writeReport(report, ReportId);
}

qint64 VyHalHidMessenger::inputReceived()
{
    if (m_proxy)
        m_proxy->readWaitingInput(WaitingReports);
    return inputHandled();
}

void VyHalHidMessenger::hid_in(QByteArray data)
{
    // Handlers of the signals receivePacket emits may delete this messenger; the guarded pointer
    // then turns null and the count below is skipped.
    const QPointer<VyHalHidMessenger> alive(this);
    if (isOpen() && data.size() >= 2 && quint8(data.at(0)) == ReportId) {
        // The first two bytes are report id and length. The stated length is capped by what came:
        // 200 in a 64-byte report yields 62 bytes.
        const int length = qMin(int(quint8(data.at(1))), data.size() - 2);
        receivePacket(data.mid(2, length));
    }
    if (alive)
        countHandled(1);
}

void VyHalHidMessenger::hid_disconnected()
{
    if (m_proxy) {
        disconnect(m_proxy, nullptr, this, nullptr);
        // The proxy is the sender of the signal being handled, so its deletion waits for the event
        // loop. The pointer is cleared before disconnected() goes out, so handlers already see the
        // messenger as closed.
        m_proxy->deleteLater();
        m_proxy = nullptr;
    }
    emit disconnected();
}
