#pragma once

#include <QString>
#include <QtGlobal>

class QIODevice;

// The header of a firmware package (.dfu): magic, board id, the length of a
// Base64 board name, the name padded to four bytes, then the raw image up to
// the end of the file. All numbers are little-endian u32.
struct DfuPackage
{
    static constexpr quint32 Magic = 0x424210F0;
    static constexpr qint64 MinimumSize = 16;
    static constexpr int HeaderSize = 12;
    // Longer board names are cut: a name is a short label, not a payload.
    static constexpr quint32 MaxNameField = 4096;

    enum Result { Ok, TooShort, BadMagic };

    quint32 boardId = 0;
    quint32 nameLength = 0; // as the header says
    QString boardName;      // null when the package carries none
    qint64 imageOffset = 0;
    qint64 imageLength = 0;

    // Reads the header from the device's current position (the start of the
    // package). On Ok the device is positioned at the first image byte. The
    // name field is never read beyond what the file holds.
    static Result read(QIODevice *device, DfuPackage *package);
};
