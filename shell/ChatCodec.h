#pragma once

// Chat messages and delivery receipts between hosts: address parsing, the
// receipt payload and its checksum, and the markup a message is shown with.

#include "VyDeviceProtocol.h"

#include <QByteArray>
#include <QString>

class VyHalPacket;

class ChatCodec
{
public:
    static constexpr quint16 Broadcast = VyDevice::Broadcast;
    // Hosts chat from and to their own port.
    static constexpr quint8 ChatPort = VyDevice::HostPort;

    // "all" and "bcst" (any case) are broadcast; then a decimal number; then
    // hexadecimal with every "0x" and "h" removed. False for anything else.
    static bool parseAddress(const QString &text, quint16 *address);
    // "bcst" for broadcast, else four upper-case hex digits and "h".
    static QString addressText(quint16 address);

    // The CRC-16 a receipt carries for a payload.
    static quint16 checksum(const QByteArray &payload);
    // 0xFF 0xFE and the little-endian checksum of the payload.
    static QByteArray receiptPayload(const QByteArray &receivedPayload);
    // True for every 4-byte payload that starts with 0xFF 0xFE.
    static bool isReceipt(const QByteArray &payload);
    static quint16 receiptChecksum(const QByteArray &payload);
    // The receipt that answers a received (deciphered) chat packet.
    static VyHalPacket makeReceipt(const VyHalPacket &received);
    // Whether a received packet is answered with a receipt at all.
    static bool wantsReceipt(const VyHalPacket &received);

    // A payload as text: UTF-8 up to its first NUL byte.
    static QString payloadText(const QByteArray &payload);
    // The message as rich text: markup in the text is escaped (it may come
    // from any host), line breaks become <br>, and links become anchors.
    static QString displayHtml(const QString &text);
};
