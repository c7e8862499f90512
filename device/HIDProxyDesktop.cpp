/*
 * Reaches one USB device through two libraries: hidapi carries input, output and feature reports,
 * libusb the descriptors and bulk transfers. setDevice() opens the hidapi handle and starts the
 * polling that ends in rawRead(). The libusb handle is opened on the first descriptor or bulk
 * call, by finding the device with the same vendor, product and serial number again, and stays
 * open until the device is closed. Both libraries are set up once for the process, and
 * exitLibraries() belongs after the last proxy has closed its device.
 */
#include "HIDProxyDesktop.h"

#include "UsbDeviceStrings.h"

#include <QRegularExpression>

#include <hidapi.h>
#include <libusb.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex s_libraryMutex;
bool s_librariesReady = false;
libusb_context *s_usbContext = nullptr;

constexpr int SerialRoom = 128;

QString fromWide(const wchar_t *text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

// A pattern that must match the whole text; empty matches anything.
QRegularExpression wholePattern(const QString &pattern)
{
    const QString body = pattern.isEmpty() ? QStringLiteral(".*") : pattern;
    return QRegularExpression(QRegularExpression::anchoredPattern(body));
}

// A pattern that is not a valid expression matches nothing, so a mistyped filter lists no device
// instead of all.
bool matchesWhole(const QRegularExpression &pattern, const QString &text)
{
    return pattern.isValid() && pattern.match(text).hasMatch();
}

// Product 0x1f becomes "001f", in lower-case digits. The serial is appended after both arg()
// calls, so a percent sign in it is not taken for a place marker.
QString makeId(int vendorId, int productId, const QString &serial)
{
    return QStringLiteral("%1:%2:")
               .arg(vendorId & 0xFFFF, 4, 16, QLatin1Char('0'))
               .arg(productId & 0xFFFF, 4, 16, QLatin1Char('0'))
        + serial;
}

} // namespace

HIDProxyDesktop::HIDProxyDesktop(QObject *parent)
    : HIDProxy(parent)
{
    initLibraries();
}

// Repeats the steps of close() without its signal. They must run here because the base destructor
// can no longer reach these handles.
HIDProxyDesktop::~HIDProxyDesktop()
{
    stopPolling();
    closeUsbDevice();
    if (m_handle) {
        hid_close(m_handle);
        m_handle = nullptr;
    }
}

void HIDProxyDesktop::initLibraries()
{
    std::lock_guard<std::mutex> lock(s_libraryMutex);
    if (s_librariesReady)
        return;
    // Set before the outcome is known: a failed libusb start is not tried again, and with a null
    // context the HID side works on while the bulk side refuses.
    s_librariesReady = true;
    hid_init();
    if (libusb_init(&s_usbContext) != 0)
        s_usbContext = nullptr;
}

// Open libusb handles must be closed first, as libusb_exit() requires. A later initLibraries()
// starts both libraries afresh.
void HIDProxyDesktop::exitLibraries()
{
    std::lock_guard<std::mutex> lock(s_libraryMutex);
    if (!s_librariesReady)
        return;
    hid_exit();
    if (s_usbContext)
        libusb_exit(s_usbContext);
    s_usbContext = nullptr;
    s_librariesReady = false;
}

libusb_context *HIDProxyDesktop::usbContext()
{
    std::lock_guard<std::mutex> lock(s_libraryMutex);
    return s_usbContext;
}

QList<HIDDeviceInfo> HIDProxyDesktop::devices(int vendorId, int productId, const QString &productPattern)
{
    initLibraries();
    const QRegularExpression product = wholePattern(productPattern);
    QList<HIDDeviceInfo> list;
    // hidapi takes 0 as any id, so -1 is turned into 0. An asked id of 0 would also let everything
    // through, hence the exact comparison in the loop. A device with several HID interfaces can be
    // listed more than once.
    hid_device_info *all = hid_enumerate(quint16(qMax(0, vendorId)), quint16(qMax(0, productId)));
    for (const hid_device_info *entry = all; entry; entry = entry->next) {
        if (vendorId >= 0 && entry->vendor_id != vendorId)
            continue;
        if (productId >= 0 && entry->product_id != productId)
            continue;
        HIDDeviceInfo info;
        info.vendorId = entry->vendor_id;
        info.productId = entry->product_id;
        info.manufacturer = fromWide(entry->manufacturer_string);
        info.product = fromWide(entry->product_string);
        info.serialNumber = fromWide(entry->serial_number);
        if (!matchesWhole(product, info.product))
            continue;
        list.append(info);
    }
    hid_free_enumeration(all);
    return list;
}

QStringList HIDProxyDesktop::listIds(int vendorId, int productId, const QString &manufacturer,
                                     const QString &product) const
{
    const QRegularExpression manufacturerPattern = wholePattern(manufacturer);
    const QRegularExpression productPattern = wholePattern(product);
    QStringList ids;
    hid_device_info *all = hid_enumerate(quint16(qMax(0, vendorId)), quint16(qMax(0, productId)));
    for (const hid_device_info *entry = all; entry; entry = entry->next) {
        if (vendorId >= 0 && entry->vendor_id != vendorId)
            continue;
        if (!matchesWhole(manufacturerPattern, fromWide(entry->manufacturer_string)))
            continue;
        if (productId >= 0 && entry->product_id != productId)
            continue;
        if (!matchesWhole(productPattern, fromWide(entry->product_string)))
            continue;
        QString serial = fromWide(entry->serial_number);
        if (serial.isEmpty())
            serial = QStringLiteral("S/N");
        ids.append(makeId(entry->vendor_id, entry->product_id, serial));
    }
    hid_free_enumeration(all);
    return ids;
}

QStringList HIDProxyDesktop::enumerate(int vendorId, int productId, const QString &product)
{
    return listIds(vendorId, productId, QString(), product);
}

QStringList HIDProxyDesktop::enumerate(const QString &manufacturer, const QString &product)
{
    return listIds(-1, -1, manufacturer, product);
}

QString HIDProxyDesktop::serialNumber() const
{
    if (!m_handle)
        return QString();
    wchar_t serial[SerialRoom + 1] = {};
    // Asks the open device itself; if that fails, the serial that setDevice() was given stands in,
    // so device() still returns a full id.
    if (hid_get_serial_number_string(m_handle, serial, SerialRoom) != 0)
        return m_openedSerial;
    serial[SerialRoom] = 0;
    return QString::fromWCharArray(serial);
}

// The id is rebuilt rather than kept, so its hex digits are lower case even when setDevice() was
// given capitals.
QString HIDProxyDesktop::device() const
{
    if (!m_handle)
        return QString();
    return makeId(m_vendorId, m_productId, serialNumber());
}

// The old device is closed before the id is looked at, so an empty, malformed or unknown id leaves
// none open. An empty id therefore serves as a plain close that returns false.
bool HIDProxyDesktop::setDevice(const QString &id)
{
    if (isOpen())
        close();
    if (id.isEmpty())
        return false;

    // The third group takes the rest of the text, colons and line breaks included: "12ab:0001:A:B"
    // gives the serial "A:B".
    static const QRegularExpression idPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9A-F]{4,4})\\:([0-9A-F]{4,4})\\:(.+)")),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = idPattern.match(id);
    if (!match.hasMatch())
        return false;

    const quint16 vendorId = quint16(match.captured(1).toUInt(nullptr, 16));
    const quint16 productId = quint16(match.captured(2).toUInt(nullptr, 16));
    const QString serial = match.captured(3);
    const std::wstring wideSerial = serial.toStdWString();

    initLibraries();
    hid_device *handle = hid_open(vendorId, productId, wideSerial.c_str());
    if (!handle)
        return false;

    m_handle = handle;
    m_vendorId = vendorId;
    m_productId = productId;
    m_openedSerial = serial;
    // Drops the last device's report, so inputData() returns nothing until this one has been read.
    m_inputCount = 0;
    // Without this hid_read() would block the thread that runs the poll timer until a report came.
    hid_set_nonblocking(m_handle, 1);
    if (pollInterval() != 0)
        startPolling();
    emit deviceChanged(id);
    return true;
}

// The timers and the queue are stopped first, so no poll or queued write meets a closed handle. A
// second call finds no handle and emits nothing, which lets the base class close after a loss
// without checking.
void HIDProxyDesktop::close()
{
    stopReplyWatch();
    discardQueue();
    stopPolling();
    closeUsbDevice();
    if (m_handle) {
        hid_close(m_handle);
        m_handle = nullptr;
        emit deviceChanged(QString());
    }
}

int HIDProxyDesktop::rawRead()
{
    if (!m_handle)
        return -1;
    // One byte more than the data, for the id byte of a numbered report: 63 + 1 fills m_input
    // exactly.
    const int asked = reportSize() + 1;
    const int result = hid_read(m_handle, m_input, size_t(asked));
    // A count above what was asked is never trusted past the buffer.
    m_inputCount = result > 0 ? qMin(result, asked) : 0;
    // Negative means the device is lost, which the base class answers by closing; 0 means no
    // report waits.
    return result > 0 ? m_inputCount : result;
}

bool HIDProxyDesktop::rawWrite(int length)
{
    if (!m_handle)
        return false;
    length = qBound(0, length, int(sizeof(m_output)));
    const int written = hid_write(m_handle, m_output, size_t(length));
    return written >= length;
}

bool HIDProxyDesktop::rawSendFeature(const char *data, int length)
{
    if (!m_handle || !data || length <= 0)
        return false;
    const int sent = hid_send_feature_report(m_handle, reinterpret_cast<const unsigned char *>(data),
                                             size_t(length));
    return sent == length;
}

bool HIDProxyDesktop::readReport(int size, QByteArray *out, int reportId)
{
    if (out)
        out->clear();
    if (!m_handle)
        return false;

    // For size 8 nine bytes are asked; when nine come back, out gets the eight after the id. A
    // result of just the id byte still returns true, with out empty.
    const int asked = qBound(0, size, MaxReportSize) + 1;
    unsigned char buffer[MaxReportSize + 1] = {};
    buffer[0] = quint8(readReportId(reportId));
    const int result = (m_quirks & QUIRK_INPUT_VS_FEATURE)
                           ? hid_get_input_report(m_handle, buffer, size_t(asked))
                           : hid_get_feature_report(m_handle, buffer, size_t(asked));
    if (result < 0)
        return false;
    const int count = qMin(result, asked);
    if (out && count > 1)
        *out = QByteArray(reinterpret_cast<const char *>(buffer + 1), count - 1);
    return true;
}

// The libusb side ------------------------------------------------------------

bool HIDProxyDesktop::openUsbDevice()
{
    libusb_context *context = usbContext();
    if (!m_handle || !context)
        return false;
    const QString serial = serialNumber();

    libusb_device **list = nullptr;
    const ssize_t count = libusb_get_device_list(context, &list);
    if (count <= 0) {
        if (list)
            libusb_free_device_list(list, 1);
        return false;
    }

    // Several devices may carry the same vendor and product ids, so each candidate is opened to
    // compare its serial number with that of the HID handle.
    for (ssize_t i = 0; i < count && !m_usbHandle; ++i) {
        libusb_device_descriptor descriptor;
        if (libusb_get_device_descriptor(list[i], &descriptor) != 0)
            continue;
        if (descriptor.idVendor != m_vendorId || descriptor.idProduct != m_productId)
            continue;
        libusb_device_handle *handle = nullptr;
        if (libusb_open(list[i], &handle) != 0 || !handle)
            continue;
        int error = 0;
        const QString deviceSerial = usbGetDescriptorString(handle, descriptor.iSerialNumber, &error,
                                                            "getDescriptorString: invalid return type");
        if (error != 0 || deviceSerial != serial) {
            libusb_close(handle);
            continue;
        }
        libusb_config_descriptor *config = nullptr;
        // Takes the configuration at index 0. If it cannot be read the search ends, since the
        // matching device has been found.
        if (libusb_get_config_descriptor(list[i], 0, &config) != 0 || !config) {
            libusb_close(handle);
            break;
        }
        m_usbHandle = handle;
        m_config = config;
    }
    // Drops the list's references; the open handle holds its own, so its device stays valid.
    libusb_free_device_list(list, 1);
    return m_usbHandle != nullptr;
}

bool HIDProxyDesktop::ensureUsbDevice()
{
    return m_usbHandle || openUsbDevice();
}

void HIDProxyDesktop::closeUsbDevice()
{
    if (m_usbHandle) {
        libusb_free_config_descriptor(m_config);
        m_config = nullptr;
        libusb_close(m_usbHandle);
        m_usbHandle = nullptr;
    }
}

// All zeros come back on failure, but also from a device that declares its class per interface, so
// isAvailable() is false for both.
HIDProxy::UsbClass HIDProxyDesktop::deviceClass()
{
    UsbClass result;
    if (!m_handle || !ensureUsbDevice())
        return result;
    libusb_device_descriptor descriptor;
    if (libusb_get_device_descriptor(libusb_get_device(m_usbHandle), &descriptor) != 0)
        return result;
    result.classCode = descriptor.bDeviceClass;
    result.subClass = descriptor.bDeviceSubClass;
    result.protocol = descriptor.bDeviceProtocol;
    return result;
}

int HIDProxyDesktop::interfaceCount()
{
    if (!m_handle || !ensureUsbDevice() || !m_config)
        return 0;
    return m_config->bNumInterfaces;
}

HIDProxy::UsbClass HIDProxyDesktop::interfaceInfo(int index)
{
    UsbClass result;
    // interfaceCount() also opens the libusb side, so a passed check means m_config is there to
    // index.
    if (index < 0 || index >= interfaceCount())
        return result;
    const libusb_interface &interface = m_config->interface[index];
    if (interface.num_altsetting < 1 || !interface.altsetting)
        return result;
    result.classCode = interface.altsetting[0].bInterfaceClass;
    result.subClass = interface.altsetting[0].bInterfaceSubClass;
    result.protocol = interface.altsetting[0].bInterfaceProtocol;
    return result;
}

int HIDProxyDesktop::endpointCount(int index)
{
    if (index < 0 || index >= interfaceCount())
        return 0;
    const libusb_interface &interface = m_config->interface[index];
    if (interface.num_altsetting < 1 || !interface.altsetting)
        return 0;
    return interface.altsetting[0].bNumEndpoints;
}

// Opens nothing itself: callers run ensureUsbDevice() first. The first match in the interface's
// first alternate setting wins, and without one the outputs stay as they were.
bool HIDProxyDesktop::findBulkEndpoint(int interface, bool in, quint8 *address, int *maxPacketSize) const
{
    if (!m_config || interface < 0 || interface >= m_config->bNumInterfaces)
        return false;
    const libusb_interface &entry = m_config->interface[interface];
    if (entry.num_altsetting < 1 || !entry.altsetting)
        return false;
    const libusb_interface_descriptor &setting = entry.altsetting[0];
    for (int i = 0; i < setting.bNumEndpoints && setting.endpoint; ++i) {
        const libusb_endpoint_descriptor &endpoint = setting.endpoint[i];
        // The low two bits hold the transfer type and the top address bit the direction:
        // attributes 0x02 with address 0x81 is a bulk endpoint for reading.
        const bool isBulk = (endpoint.bmAttributes & 3) == LIBUSB_TRANSFER_TYPE_BULK;
        const bool isIn = (endpoint.bEndpointAddress & LIBUSB_ENDPOINT_IN) != 0;
        if (isBulk && isIn == in) {
            *address = endpoint.bEndpointAddress;
            *maxPacketSize = endpoint.wMaxPacketSize;
            return true;
        }
    }
    return false;
}

bool HIDProxyDesktop::bulkWrite(int interface, const QByteArray &data, int timeoutMs)
{
    if (!m_handle || !ensureUsbDevice())
        return false;
    quint8 endpoint = 0;
    int maxPacketSize = 0;
    if (!findBulkEndpoint(interface, false, &endpoint, &maxPacketSize))
        return false;

    // A failed claim is not fatal: the interface may already be ours.
    const bool claimed = libusb_claim_interface(m_usbHandle, interface) == 0;
    std::vector<unsigned char> buffer(data.begin(), data.end());
    int transferred = 0;
    // A timeout of 0, or a negative one raised to 0, makes libusb wait without limit.
    const int result = libusb_bulk_transfer(m_usbHandle, endpoint, buffer.data(), int(buffer.size()),
                                            &transferred, quint32(qMax(0, timeoutMs)));
    // With a packet size of 64, 128 bytes leave 128 % 64 = 0 and get an empty packet after them;
    // 100 bytes end in a short packet of 36 and need none.
    if (result == 0
        && ((maxPacketSize != 0 && transferred == maxPacketSize) || transferred % 64 == 0)) {
        // The device sees the end of the transfer only after a short packet.
        int none = 0;
        unsigned char empty = 0;
        libusb_bulk_transfer(m_usbHandle, endpoint, &empty, 0, &none, quint32(qMax(0, timeoutMs)));
    }
    if (claimed)
        libusb_release_interface(m_usbHandle, interface);
    return result == 0 && transferred == data.size();
}

QByteArray HIDProxyDesktop::bulkRead(int interface, int size, int timeoutMs, bool *ok)
{
    // ok tells a failed read from a successful one of no bytes, since both return an empty array.
    if (ok)
        *ok = false;
    if (!m_handle || size < 0 || !ensureUsbDevice())
        return QByteArray();
    quint8 endpoint = 0;
    int maxPacketSize = 0;
    if (!findBulkEndpoint(interface, true, &endpoint, &maxPacketSize))
        return QByteArray();

    const bool claimed = libusb_claim_interface(m_usbHandle, interface) == 0;
    QByteArray buffer(size, '\0');
    int transferred = 0;
    const int result = libusb_bulk_transfer(m_usbHandle, endpoint, reinterpret_cast<unsigned char *>(buffer.data()),
                                            size, &transferred, quint32(qMax(0, timeoutMs)));
    if (claimed)
        libusb_release_interface(m_usbHandle, interface);
    // A read that times out counts as failed, and bytes that arrived before the time-out are
    // dropped.
    if (result != 0 || transferred < 0)
        return QByteArray();
    buffer.truncate(qMin(transferred, size));
    if (ok)
        *ok = true;
    return buffer;
}
