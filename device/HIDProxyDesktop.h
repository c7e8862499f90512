#pragma once

#include "HIDProxy.h"

#include <QList>
#include <QString>

struct hid_device_;
struct libusb_config_descriptor;
struct libusb_context;
struct libusb_device_handle;

// One attached HID device as hidapi lists it.
struct HIDDeviceInfo
{
    int vendorId = 0;
    int productId = 0;
    QString manufacturer;
    QString product;
    QString serialNumber;
};

// The HID proxy over hidapi (reports) and libusb-1.0 (descriptors and bulk
// transfers on the same physical device).
class HIDProxyDesktop : public HIDProxy
{
    Q_OBJECT

public:
    explicit HIDProxyDesktop(QObject *parent = nullptr);
    ~HIDProxyDesktop() override;

    // Initialises hidapi and the shared libusb context once per process.
    static void initLibraries();
    static void exitLibraries();
    static libusb_context *usbContext();

    // One entry per device hidapi lists (a device with two HID interfaces
    // comes twice) with these ids (negative: any) and a product string that
    // matches the pattern as a whole (empty: any).
    static QList<HIDDeviceInfo> devices(int vendorId, int productId, const QString &productPattern);

    QStringList enumerate(int vendorId, int productId, const QString &product) override;
    QStringList enumerate(const QString &manufacturer, const QString &product) override;
    QString device() const override;
    bool setDevice(const QString &id) override;
    UsbClass deviceClass() override;
    int interfaceCount() override;
    UsbClass interfaceInfo(int index) override;
    int endpointCount(int index) override;
    bool isOpen() const override { return m_handle != nullptr; }
    int backendType() const override { return 1; }
    void close() override;
    int quirks() const override { return m_quirks; }
    void setQuirks(int quirks) override { m_quirks = quirks; }
    bool readReport(int size, QByteArray *out, int reportId = -1) override;
    bool bulkWrite(int interface, const QByteArray &data, int timeoutMs) override;
    QByteArray bulkRead(int interface, int size, int timeoutMs, bool *ok = nullptr) override;

protected:
    int rawRead() override;
    bool rawWrite(int length) override;
    bool rawSendFeature(const char *data, int length) override;

private:
    QStringList listIds(int vendorId, int productId, const QString &manufacturer,
                        const QString &product) const;
    QString serialNumber() const;
    bool openUsbDevice();
    bool ensureUsbDevice();
    void closeUsbDevice();
    // The first bulk endpoint of the interface's first alternate setting in
    // that direction; false when there is none.
    bool findBulkEndpoint(int interface, bool in, quint8 *address, int *maxPacketSize) const;

    hid_device_ *m_handle = nullptr;
    int m_quirks = 0;
    libusb_device_handle *m_usbHandle = nullptr;
    libusb_config_descriptor *m_config = nullptr;
    quint16 m_vendorId = 0;
    quint16 m_productId = 0;
    // The serial number the device was opened with, for when hidapi cannot
    // read it back.
    QString m_openedSerial;
};
