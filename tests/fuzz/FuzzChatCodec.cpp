// Fuzz target: a chat packet from any host: the payload as text and as the
// rich text the chat shows, receipt recognition and the receipt it gets,
// and addresses typed or pasted into the chat's address box.

#include "ChatCodec.h"
#include "QtFuzzSupport.h"
#include "VyHalPacket.h"

#include <QRegularExpression>

namespace {

// The markup displayHtml adds: line breaks and whole link anchors. Anything
// else that opens or closes a tag came from the sender.
void checkDisplayHtml(const QString &text)
{
    static const QRegularExpression ownMarkup(QStringLiteral("<br>|</a>|<a href=\"[^\"<>]*\">"));
    const QString html = ChatCodec::displayHtml(text);
    QString rest = html;
    rest.remove(ownMarkup);
    fuzz::require(!rest.contains(QLatin1Char('<')) && !rest.contains(QLatin1Char('>')));
    fuzz::require(html.count(QStringLiteral("<a href=")) == html.count(QStringLiteral("</a>")));
}

void checkAddress(const QString &text)
{
    quint16 address = 0;
    if (!ChatCodec::parseAddress(text, &address))
        return;
    // What the box shows for an address reads back as that address.
    quint16 again = 0;
    fuzz::require(ChatCodec::parseAddress(ChatCodec::addressText(address), &again) && again == address);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startQtApplication("fuzz_chat_codec");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray payload = fuzz::bytes(data, size);

    const QString text = ChatCodec::payloadText(payload);
    fuzz::require(!text.contains(QChar(0)));
    checkDisplayHtml(text);
    checkDisplayHtml(QString::fromUtf8(payload)); // NUL bytes included
    checkAddress(QString::fromUtf8(payload));

    if (ChatCodec::isReceipt(payload)) {
        fuzz::require(payload.size() == 4);
        ChatCodec::receiptChecksum(payload);
    }
    const QByteArray receipt = ChatCodec::receiptPayload(payload);
    fuzz::require(ChatCodec::isReceipt(receipt));
    fuzz::require(ChatCodec::receiptChecksum(receipt) == ChatCodec::checksum(payload));

    // The same bytes as a whole received packet.
    VyHalPacket packet;
    if (packet.parse(payload.constData(), payload.size()) && ChatCodec::wantsReceipt(packet)) {
        const VyHalPacket answer = ChatCodec::makeReceipt(packet);
        fuzz::require(answer.destination() == packet.source() && answer.dstPort() == packet.srcPort());
        fuzz::require(ChatCodec::isReceipt(answer.payload()));
        fuzz::require(ChatCodec::receiptChecksum(answer.payload()) == ChatCodec::checksum(packet.payload()));
    }
    return 0;
}
