#pragma once

// The data fields of the message page hold bytes either as hexadecimal text
// or as Latin-1 text; these functions convert between the two and build and
// read the payloads of the device core and HAL requests.

#include <QByteArray>
#include <QString>

class MessageFieldCodec
{
public:
    // The field's Latin-1 bytes as lower-case hex digits without separators.
    static QString toHexText(const QString &text);
    // Hex-decoded (non-hex characters skipped), as Latin-1 up to the first zero byte.
    static QString toPlainText(const QString &hexText);
    // The bytes a field stands for when it is sent.
    static QByteArray fieldBytes(const QString &text, bool hex);
    // Bytes shown in a field: lower-case hex, or Latin-1 up to the first zero.
    static QString showBytes(const QByteArray &bytes, bool hex);
    // True when every byte is 9..13 or 32..126.
    static bool isPrintable(const QByteArray &bytes);

    static QByteArray mcPayload(quint8 command, quint16 parameter, const QByteArray &data);
    static QByteArray halPayload(quint8 operation, quint32 address, const QByteArray &data = QByteArray());

    static void appendU16(QByteArray &bytes, quint16 value);
    static void appendU32(QByteArray &bytes, quint32 value);
    // Little-endian reads; the caller checks the length.
    static quint16 readU16(const QByteArray &bytes, int at);
    static quint32 readU32(const QByteArray &bytes, int at);
};
