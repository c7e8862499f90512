#pragma once

// Names shown for the fields of a device configuration record, and the two
// helpers that read them.

#include <QStringList>

extern const QStringList mcuFamilyNames;
extern const QStringList interfaceNames;
extern const QStringList languageNames;
extern const QStringList radioChipNames;
extern const QStringList radioSpeedNames;
extern const QStringList radioPowerNames;

// The record version: the low 4 bits of the Header word.
unsigned configRecordVersion(unsigned header);

// The item at index, or "Unknown" when the index is outside the list.
QString nameOrUnknown(const QStringList &names, int index);
