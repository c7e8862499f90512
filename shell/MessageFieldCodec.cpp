/*
 * Converts between the text of a field and its bytes, and packs request payloads as one code byte,
 * a little-endian number and then the data. fieldBytes and showBytes are opposite directions under
 * the same hex flag, but text display stops at the first zero byte, so only hex shows what follows
 * it.
 */
#include "MessageFieldCodec.h"

namespace {
QString latin1UpToZero(const QByteArray &bytes)
{
    const int end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
}
} // namespace

QString MessageFieldCodec::toHexText(const QString &text)
{
    // Characters outside Latin-1 do not survive this conversion.
    return QString::fromLatin1(text.toLatin1().toHex());
}

QString MessageFieldCodec::toPlainText(const QString &hexText)
{
    return latin1UpToZero(QByteArray::fromHex(hexText.toLatin1()));
}

QByteArray MessageFieldCodec::fieldBytes(const QString &text, bool hex)
{
    return hex ? QByteArray::fromHex(text.toLatin1()) : text.toLatin1();
}

QString MessageFieldCodec::showBytes(const QByteArray &bytes, bool hex)
{
    return hex ? QString::fromLatin1(bytes.toHex()) : latin1UpToZero(bytes);
}

bool MessageFieldCodec::isPrintable(const QByteArray &bytes)
{
    // Empty input passes, as no byte fails the test.
    for (char c : bytes) {
        const quint8 b = quint8(c);
        if (!((b >= 9 && b <= 13) || (b >= 32 && b <= 126)))
            return false;
    }
    return true;
}

QByteArray MessageFieldCodec::mcPayload(quint8 command, quint16 parameter, const QByteArray &data)
{
    QByteArray payload(1, char(command));
    appendU16(payload, parameter);
    return payload + data;
}

QByteArray MessageFieldCodec::halPayload(quint8 operation, quint32 address, const QByteArray &data)
{
    QByteArray payload(1, char(operation));
    appendU32(payload, address);
    return payload + data;
}

void MessageFieldCodec::appendU16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

void MessageFieldCodec::appendU32(QByteArray &bytes, quint32 value)
{
    // The low byte goes first: 0x12345678 is stored as 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((value >> shift) & 0xFF));
}

quint16 MessageFieldCodec::readU16(const QByteArray &bytes, int at)
{
    return quint16(quint8(bytes.at(at)) | quint8(bytes.at(at + 1)) << 8);
}

quint32 MessageFieldCodec::readU32(const QByteArray &bytes, int at)
{
    // Each byte is widened to quint32 before shifting, since a top byte of 0x80 or more would not
    // fit a signed int.
    return quint32(quint8(bytes.at(at))) | quint32(quint8(bytes.at(at + 1))) << 8 |
           quint32(quint8(bytes.at(at + 2))) << 16 | quint32(quint8(bytes.at(at + 3))) << 24;
}
