#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

// Lays out a firmware package as the updater reads it: magic, board id, name
// length, the Base64 name padded to four bytes, the image.
inline QByteArray le32Bytes(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, reinterpret_cast<uchar *>(bytes.data()));
    return bytes;
}

inline QByteArray buildPackage(quint32 board, const QByteArray &name, const QByteArray &image,
                               quint32 magic = 0x424210F0)
{
    const QByteArray text = name.isNull() ? QByteArray() : name.toBase64();
    QByteArray bytes = le32Bytes(magic) + le32Bytes(board) + le32Bytes(quint32(text.size())) + text;
    while (bytes.size() % 4)
        bytes.append('\0');
    return bytes + image;
}

// An image whose bytes are not all alike, so a misplaced block shows.
inline QByteArray patternImage(int size)
{
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 7 + i / 251) & 0xFF);
    return image;
}

// A flash of flashSize bytes that holds the image and nothing else: the rest
// is erased.
inline QByteArray imageAlone(const QByteArray &image, int flashSize)
{
    return image + QByteArray(flashSize - image.size(), char(0xFF));
}

// Writes bytes to a file (replacing it); returns the path.
inline QString writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}
