#pragma once

#include "UsbDeviceStrings.h"
#include "VyHalDeviceInfo.h"

#include <QHash>
#include <QList>
#include <QString>

// What the serial device list needs to know of one port of the system.
struct SerialPortRecord
{
    QString portName;
    bool hasProductId = false;
    quint16 productId = 0;
    QString serialNumber;
};

// The serial device list: ports of another USB product are left out, ports
// without a product id stay; names come from the USB texts by serial number.
QList<VyHalDeviceInfo> serialDeviceList(const QList<SerialPortRecord> &ports,
                                        const QHash<QString, UsbDeviceText> &usbTexts);
