#pragma once

#include "VyHalAbstractMessenger.h"
#include "VyHalDeviceInfo.h"

#include <QByteArray>
#include <QList>

class HIDProxyDesktop;

// Device packets in USB HID reports: one packet per report with report id 1,
// the body being [length][serialised packet][zeros] (63 bytes), so a packet
// carries at most 56 payload bytes. The device string is the HID proxy's id
// "vvvv:pppp:serial".
class VyHalHidMessenger : public VyHalAbstractMessenger
{
    Q_OBJECT

public:
    static constexpr int VendorId = 0x0483;
    static constexpr int ProductId = 0xA26A;
    static constexpr int ReportId = 1;
    static constexpr int ReportBodySize = 63;
    static constexpr int MaxPacketSize = ReportBodySize - 1;

    explicit VyHalHidMessenger(QObject *parent = nullptr);
    ~VyHalHidMessenger() override;

    // The attached devices of this link (product "ZORV-" and anything).
    static QList<VyHalDeviceInfo> availableDevices();

    bool open(const QVariant &device) override;
    bool isOpen() const override;
    void close() override;
    QString device() const override;
    int kind() const override { return VY_HAL_HID; }
    QString transport() const override { return QStringLiteral("usb"); }
    int error() const override;
    QString errorString() const override;
    int pollInterval() const override;
    void setPollInterval(int ms) override;
    bool waitForPacket(int ms) override;
    // In reports. The poll reads one report per interval; the reports the
    // system holds beyond that are read (and handed on) now, to be counted.
    qint64 inputReceived() override;

    // The most reports read at once beyond the poll: the kernel's queue of a
    // HID device holds no more.
    static constexpr int WaitingReports = 64;

public slots:
    bool send(const VyHalPacket &pkt) override;

private slots:
    void hid_in(QByteArray data);
    void hid_disconnected();

private:
    HIDProxyDesktop *m_proxy = nullptr;
};
