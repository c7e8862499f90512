#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One connectable device as a messenger's device list offers it.
struct VyHalDeviceInfo
{
    QString device;       // what the messenger's open() takes
    QString manufacturer; // shown to the user
    QString product;      // shown to the user
    QString serialNumber;
};

Q_DECLARE_METATYPE(VyHalDeviceInfo)
