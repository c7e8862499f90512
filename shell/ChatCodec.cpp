/*
 * Turns typed addresses into 16-bit numbers and back, builds and recognises the four-byte receipts
 * that answer chat packets, and prepares payloads for display. An incoming payload goes through
 * isReceipt first. A receipt gives up its checksum, to be compared with checksum() of the payload
 * that was sent, while a message goes through payloadText and displayHtml and is answered by
 * makeReceipt if wantsReceipt agrees. The functions share no state.
 */
#include "ChatCodec.h"

#include "VyHalPacket.h"

#include <QRegularExpression>

bool ChatCodec::parseAddress(const QString &text, quint16 *address)
{
    const QString lower = text.toLower();
    if (lower == QLatin1String("all") || lower == QLatin1String("bcst")) {
        *address = Broadcast;
        return true;
    }
    bool ok = false;
    // Decimal wins over hexadecimal: "12" gives 12, while "12h" fails here and gives 0x12, which
    // is 18, below. On failure *address keeps its old value.
    uint value = text.toUInt(&ok, 10);
    if (ok && value < 0x10000) {
        *address = quint16(value);
        return true;
    }
    QString hex = text;
    hex.remove(QStringLiteral("0x"));
    hex.remove(QLatin1Char('h'));
    value = hex.toUInt(&ok, 16);
    if (ok && value < 0x10000) {
        *address = quint16(value);
        return true;
    }
    return false;
}

QString ChatCodec::addressText(quint16 address)
{
    if (address == Broadcast)
        return QStringLiteral("bcst");
    return QString::number(address, 16).toUpper().rightJustified(4, QLatin1Char('0')) + QLatin1Char('h');
}

quint16 ChatCodec::checksum(const QByteArray &payload)
{
    return qChecksum(payload.constData(), uint(payload.size()));
}

QByteArray ChatCodec::receiptPayload(const QByteArray &receivedPayload)
{
    const quint16 crc = checksum(receivedPayload);
    QByteArray receipt;
    receipt.append(char(0xFF));
    receipt.append(char(0xFE));
    receipt.append(char(crc & 0xFF));
    receipt.append(char(crc >> 8));
    return receipt;
}

bool ChatCodec::isReceipt(const QByteArray &payload)
{
    return payload.size() == 4 && quint8(payload.at(0)) == 0xFF && quint8(payload.at(1)) == 0xFE;
}

quint16 ChatCodec::receiptChecksum(const QByteArray &payload)
{
    // The 0xFF 0xFE marker is not tested here, and 0 is also a possible checksum, so call
    // isReceipt first. FF FE 34 12 gives 0x1234.
    if (payload.size() < 4)
        return 0;
    return quint16(quint8(payload.at(2)) | quint8(payload.at(3)) << 8);
}

bool ChatCodec::wantsReceipt(const VyHalPacket &received)
{
    // The payload is not looked at, so a receipt sent from the chat port also gives true.
    return received.srcPort() == ChatPort && received.destination() != Broadcast;
}

VyHalPacket ChatCodec::makeReceipt(const VyHalPacket &received)
{
    VyHalPacket receipt;
    receipt.setFrameControl(received.frameControl() & ~VyHalPacket::FcfEncrypted);
    receipt.setDestination(received.source());
    receipt.setSource(received.destination());
    receipt.setDstPort(received.srcPort());
    receipt.setSrcPort(received.dstPort());
    static const VyHalKey unused{};
    receipt.setPayload(receiptPayload(received.payload()), unused);
    return receipt;
}

QString ChatCodec::payloadText(const QByteArray &payload)
{
    const int end = payload.indexOf('\0');
    return QString::fromUtf8(end < 0 ? payload : payload.left(end));
}

QString ChatCodec::displayHtml(const QString &text)
{
    QString html = text.toHtmlEscaped();
    // Breaks go in after escaping, or the <br> tags would be escaped too.
    html.replace(QRegularExpression(QStringLiteral("(\r)?\n")), QStringLiteral("<br>"));

    static const QRegularExpression scheme(QStringLiteral("(http|https|ftp|file)\\:\\/\\/"));
    int from = 0;
    for (;;) {
        const QRegularExpressionMatch match = scheme.match(html, from);
        if (!match.hasMatch())
            break;
        const int start = match.capturedStart();
        int end = html.indexOf(QLatin1Char(' '), start);
        // A link also ends where a line break was put in.
        const int breakAt = html.indexOf(QLatin1String("<br>"), start);
        if (breakAt >= 0 && (end < 0 || breakAt < end))
            end = breakAt;
        if (end < 0)
            end = html.size();
        const QString link = html.mid(start, end - start);
        const QString anchor = QStringLiteral("<a href=\"%1\">%1</a>").arg(link);
        html.replace(start, end - start, anchor);
        // Searching resumes behind the anchor, because its href holds the same link and would
        // match again without end.
        from = start + anchor.size();
    }
    return html;
}
