#pragma once

#include <QCoreApplication>
#include <QMap>
#include <QString>

// The GPIO pin map of a connected device, read from its auxiliary text:
// entries separated by ";", each a pin and a label separated by "/", where
// the pin is one name (PA0) or a range (PB0-7) that numbers its labels on
// from the label's own number (D4 gives D4, D5, ...).
class VyGPIOPinMap
{
    // The table's texts belong to the main window's translation context.
    Q_DECLARE_TR_FUNCTIONS(VyASMWindow)

public:
    // Longest pin range taken from one entry; a longer one is shown as an
    // entry that could not be read.
    static constexpr int MaxRangePins = 64;

    // Rebuilds `map` (label to pin name) from the text and returns the
    // "GPIO Mapping" table for the device information view. Everything the
    // device sent is escaped before it goes into the table.
    static QString build(const QString &auxText, QMap<QString, QString> *map);
};
