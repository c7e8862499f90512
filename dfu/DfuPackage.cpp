/*
 * Parses the header in one forward pass and fills the caller's record only on Ok; the image itself
 * is not read, only its offset and length are noted.
 */
#include "DfuPackage.h"

#include <QIODevice>
#include <QtEndian>

DfuPackage::Result DfuPackage::read(QIODevice *device, DfuPackage *package)
{
    const qint64 size = device->size();
    if (size < MinimumSize)
        return TooShort;
    const QByteArray header = device->read(HeaderSize);
    if (header.size() != HeaderSize)
        return TooShort;
    const auto *bytes = reinterpret_cast<const uchar *>(header.constData());
    if (qFromLittleEndian<quint32>(bytes) != Magic)
        return BadMagic;

    DfuPackage p;
    p.boardId = qFromLittleEndian<quint32>(bytes + 4);
    p.nameLength = qFromLittleEndian<quint32>(bytes + 8);
    if (p.nameLength > 0) {
        // The length is untrusted: read only what the file holds.
        const qint64 available = qMax<qint64>(0, size - device->pos());
        // A name length of 10 gets 2 bytes of padding, so the field spans 12 bytes, or fewer when
        // the file ends sooner.
        const qint64 padding = (p.nameLength % 4) ? 4 - (p.nameLength % 4) : 0;
        const qint64 field = qMin<qint64>(qint64(p.nameLength) + padding, available);
        const qint64 nameBytes = qMin<qint64>(qMin<qint64>(p.nameLength, field), MaxNameField);
        const QByteArray text = device->read(nameBytes);
        // Skips the padding and any part of the name beyond the limit, so the position is the
        // start of the image.
        if (field > nameBytes)
            device->seek(device->pos() + (field - nameBytes));
        QByteArray decoded = QByteArray::fromBase64(text);
        // The name ends at the first zero byte of the decoded text.
        const int zero = decoded.indexOf('\0');
        if (zero >= 0)
            decoded.truncate(zero);
        p.boardName = QString::fromLatin1(decoded);
    }
    p.imageOffset = device->pos();
    p.imageLength = size - p.imageOffset;
    *package = p;
    return Ok;
}
