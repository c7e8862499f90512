/*
 * Turns port records into device list entries in the order given, filtering by product id and then
 * looking up the names by serial number.
 */
#include "SerialPortListing.h"

#include <QCoreApplication>

namespace {
constexpr quint16 DeviceProductId = 0xA26A;
}

QList<VyHalDeviceInfo> serialDeviceList(const QList<SerialPortRecord> &ports,
                                        const QHash<QString, UsbDeviceText> &usbTexts)
{
    QList<VyHalDeviceInfo> list;
    for (const SerialPortRecord &port : ports) {
        // productId counts only when hasProductId is set; otherwise its 0 would wrongly rule the
        // port out.
        if (port.hasProductId && port.productId != DeviceProductId)
            continue;
        VyHalDeviceInfo entry;
        entry.device = port.portName;
        const auto found = usbTexts.constFind(port.serialNumber);
        if (found != usbTexts.constEnd()) {
            entry.manufacturer = found->manufacturer;
            entry.product = found->product;
        } else {
            // Translations are looked up under this context, so changing its name would lose the
            // translated text.
            entry.manufacturer = QCoreApplication::translate("VyHalUartMessenger", "Unknown Manufacturer");
            entry.product = QStringLiteral("----");
        }
        entry.serialNumber = port.serialNumber;
        list.append(entry);
    }
    return list;
}
