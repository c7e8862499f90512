/*
 * Turns the small numbers in a device configuration record into display text. An entry's position
 * in its list is the number it is looked up by, so inserting or reordering entries changes what
 * existing records show. nameOrUnknown does the bounds check, so a raw field value can be passed
 * to it.
 */
#include "PlcConfigNames.h"

#include <QCoreApplication>

const QStringList mcuFamilyNames = {QStringLiteral("INV"), QStringLiteral("F0"), QStringLiteral("F1"),
                                    QStringLiteral("L0"), QStringLiteral("L1"), QStringLiteral("WB")};
const QStringList interfaceNames = {QStringLiteral("NONE"), QStringLiteral("USB"), QStringLiteral("UART")};
const QStringList languageNames = {QStringLiteral("NONE"), QStringLiteral("Zorv")};
const QStringList radioChipNames = {QStringLiteral("NONE"), QStringLiteral("CC1101"), QStringLiteral("SI4463"),
                                    QStringLiteral("BLE"), QStringLiteral("WIFI"), QStringLiteral("LAN")};
const QStringList radioSpeedNames = {QStringLiteral("1.2"), QStringLiteral("2.4"), QStringLiteral("4.8"),
                                     QStringLiteral("10"), QStringLiteral("38"), QStringLiteral("100"),
                                     QStringLiteral("250"), QStringLiteral("500")};
const QStringList radioPowerNames = {QStringLiteral("12dBm"), QStringLiteral("10dBm"), QStringLiteral("7dBm"),
                                     QStringLiteral("5dBm"), QStringLiteral("0dBm"), QStringLiteral("-6dbm"),
                                     QStringLiteral("-10dbm"), QStringLiteral("-15dbm"), QStringLiteral("-20dbm"),
                                     QStringLiteral("-30dbm")};

unsigned configRecordVersion(unsigned header)
{
    // The default headers of the two record versions show it: 0x14B1 gives 1 and 0x0492 gives 2.
    return header & 0x0F;
}

QString nameOrUnknown(const QStringList &names, int index)
{
    // The check comes first because at() must not get an index outside the list. With the six MCU
    // names, 5 gives "WB" and 6 gives "Unknown".
    if (index < 0 || index >= names.size())
        return QCoreApplication::translate("PlcConfigNames", "Unknown");
    return names.at(index);
}
