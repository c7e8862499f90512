/*
 * Collects maker and product texts of attached USB devices through libusb, keyed by serial number.
 * usbLibraryReady must run first and its result goes into usbDeviceStrings, which returns an empty
 * table when it is false. Each matching device is opened, asked for up to three strings through
 * usbGetDescriptorString, and closed before the next one.
 */
#include "UsbDeviceStrings.h"

#include <QTextCodec>
#include <QtDebug>

#include <libusb.h>

namespace {
constexpr quint16 DeviceVendorId = 0x0483;
constexpr quint16 DeviceProductId = 0xA26A;
} // namespace

QString usbGetDescriptorString(libusb_device_handle *handle, quint8 index, int *error, const char *wrongTypeText)
{
    unsigned char buffer[255] = {};
    const int result = libusb_control_transfer(handle, LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_DESCRIPTOR,
                                               quint16((LIBUSB_DT_STRING << 8) | index), 0, buffer,
                                               sizeof(buffer), 1000);
    if (result < 0) {
        if (error)
            *error = result;
        return QString();
    }
    if (error)
        *error = 0;
    // The first byte is the descriptor's own length; the smaller of it and the received count
    // bounds the text. "AB" in UTF-16 gives 6: two header bytes and four of text. Below 4, not
    // even one UTF-16 unit fits.
    const int n = qMin(result, int(buffer[0]));
    if (n <= 3)
        return QString();

    // In UTF-16LE this byte is the high half of the first unit, zero for Latin text, so a non-zero
    // value is taken as a sign of one byte per character.
    if (buffer[3] != 0) // 8-bit text
        return QString::fromLatin1(reinterpret_cast<const char *>(buffer + 2), n - 2);

    if (buffer[1] == LIBUSB_DT_STRING) {
        const QByteArray utf16(reinterpret_cast<const char *>(buffer + 2), n - 2);
        if (QTextCodec *codec = QTextCodec::codecForName("UTF-16LE"))
            return codec->toUnicode(utf16);
        qCritical("Cannot get codec for UTF-16LE - using lossy conversion");
        QString text;
        for (int i = 0; i + 1 < utf16.size(); i += 2)
            text += utf16.at(i + 1) == 0 ? QChar(quint8(utf16.at(i))) : QChar('?');
        return text;
    }

    qCritical("%s", wrongTypeText);
    if (error)
        *error = -2;
    return QString();
}

bool usbLibraryReady()
{
    // The static local runs libusb_init on the first call only; a failure is remembered too and
    // not retried.
    static const bool ready = libusb_init(nullptr) == 0;
    return ready;
}

QHash<QString, UsbDeviceText> usbDeviceStrings(bool ready)
{
    QHash<QString, UsbDeviceText> table;
    if (!ready)
        return table;

    libusb_device **list = nullptr;
    const ssize_t count = libusb_get_device_list(nullptr, &list);
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor;
        if (libusb_get_device_descriptor(list[i], &descriptor) != 0)
            continue;
        if (descriptor.idVendor != DeviceVendorId && descriptor.idProduct != DeviceProductId)
            continue;
        libusb_device_handle *handle = nullptr;
        if (libusb_open(list[i], &handle) != 0)
            continue;

        int error = 0;
        const QString manufacturer = usbGetDescriptorString(handle, descriptor.iManufacturer, &error);
        QString product;
        QString serial;
        if (error == 0)
            product = usbGetDescriptorString(handle, descriptor.iProduct, &error);
        if (error == 0)
            serial = usbGetDescriptorString(handle, descriptor.iSerialNumber, &error);
        // One failed read leaves the whole device out, while an empty text counts as success.
        // Devices reporting the same serial share a key, and the last one wins.
        if (error == 0)
            table.insert(serial, UsbDeviceText{manufacturer, product});
        libusb_close(handle);
    }
    if (list)
        libusb_free_device_list(list, 1);
    return table;
}
