// Main window: chat with other hosts on peer port 2.
#include "VyASMWindow.h"

#include "ChatAdvancedForm.h"
#include "ChatCodec.h"
#include "DialogHook.h"
#include "QChatLabel.h"
#include "QFoldWidget.h"
#include "QToolLineEdit.h"
#include "TailLimit.h"
#include "VyASMWindowForm.h"
#include "VyHalAbstractMessenger.h"
#include "VyHalPacket.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextStream>
#include <QToolButton>

#include <algorithm>

namespace {

// The conversation keeps its newest bubbles: far more than a day's chat,
// while a peer that never stops costs no more with every message.
constexpr TailLimit ChatLimit{2000, 0};

// Turns a raw key into the value type that setPayload and decrypt take. The parameter is really a
// pointer, so the compiler does not check its length: a caller must hand over at least eight
// bytes, as packetKey does.
VyHalKey keyOf(const uchar key[8])
{
    VyHalKey result;
    std::copy(key, key + 8, result.begin());
    return result;
}
} // namespace

// Checks the input, builds one packet, sends it and then shows it as an outgoing bubble. Every
// early return leaves the text in the edit, so the user can correct it and send again; only a
// successful send clears it.
void VyASMWindow::on_chatSendTool_clicked()
{
    const QString text = ui->chatMsgEdit->text();
    if (text.isEmpty() || !messenger)
        return;

    const bool advanced = ui->chatAdvancedGroup->isChecked();
    QByteArray payload = text.toUtf8();
    bool hex = false;
    if (advanced && chatAdvancedForm->msgHexCheck->isChecked()) {
        // fromHex skips characters that are not hex digits: "41 42" gives two bytes, and the
        // result is empty only when the text holds no hex digit at all.
        payload = QByteArray::fromHex(text.toLatin1());
        if (payload.isEmpty()) {
            statusBar()->showMessage(tr("Cannot convert message from hex"), 10000);
            return;
        }
        hex = true;
    }

    const QString addressText = ui->chatAddressEdit->text();
    quint16 address = 0;
    if (!ChatCodec::parseAddress(addressText, &address)) {
        DialogHook::warning(this, tr("Chat"), tr("Address %1 is invalid").arg(addressText));
        return;
    }

    quint8 sourcePort = ChatCodec::ChatPort;
    quint8 destinationPort = ChatCodec::ChatPort;
    if (advanced) {
        // The mask keeps the low four bits, so a port lies in 0 to 15; a value of 18 would become
        // 2.
        sourcePort = quint8(chatAdvancedForm->msgSrcPort->value() & 0xF);
        destinationPort = quint8(chatAdvancedForm->msgDestPort->value() & 0xF);
    }

    VyHalPacket packet;
    packet.setFrameControl(0);
    packet.setEncrypted(ui->chatCryptTool->isChecked());
    packet.setDstPort(destinationPort);
    packet.setSrcPort(sourcePort);
    packet.setDestination(address);
    packet.setSource(relayAddress);
    const VyHalKey key = keyOf(packetKey);
    if (!packet.setPayload(payload, key)) {
        DialogHook::warning(this, tr("Chat"), tr("Message is too big to be encrypted"));
        return;
    }
    if (!messenger || !messenger->send(packet)) {
        DialogHook::warning(this, tr("Chat"), tr("Cannot send\n%1").arg(text));
        return;
    }
    // The bubble is filled from the packet itself, so the payload has to be readable again before
    // it is shown.
    packet.decrypt(key);
    receiveChatMessage(packet, true, hex);
    ui->chatMsgEdit->clear();
}

// Serves both directions: an outgoing bubble carries the destination, an incoming one the source.
// The hex flag counts for outgoing messages only, where a fixed label replaces the text while the
// bubble still gets the raw bytes.
void VyASMWindow::receiveChatMessage(const VyHalPacket &packet, bool outgoing, bool hex)
{
    auto *bubble = new QChatLabel(ui->chatBrowser);
    if (outgoing) {
        const QString text = hex ? tr("Binary data") : ChatCodec::payloadText(packet.payload());
        bubble->setMessage(packet.destination(), packet.dstPort(), text, true, packet.payload());
    } else {
        bubble->setMessage(packet.source(), packet.srcPort(), ChatCodec::payloadText(packet.payload()), false);
        if (packet.srcPort() == ChatCodec::ChatPort)
            sendChatReceipt(packet);
    }
    auto *item = new QListWidgetItem(ui->chatBrowser);
    // The view does not size a row to its widget, so the item needs the bubble's size as its hint.
    item->setSizeHint(QSize(bubble->minimumWidth() + 20, bubble->minimumHeight()));
    ui->chatBrowser->setItemWidget(item, bubble);
    // The view deletes the bubble of a removed item.
    for (int dropped = ChatLimit.excess(ui->chatBrowser->count()); dropped > 0; --dropped)
        delete ui->chatBrowser->takeItem(0);
}

// The result of the send is ignored: a receipt that cannot be sent is not reported to the user.
void VyASMWindow::sendChatReceipt(const VyHalPacket &packet)
{
    if (!messenger || !ChatCodec::wantsReceipt(packet))
        return;
    messenger->send(ChatCodec::makeReceipt(packet));
}

// Tells receipts from messages: the result is true for any receipt, even one that fits no bubble.
// The search runs from the oldest bubble and stops at the first that accepts the sender's address
// and checksum, so one receipt settles at most one message.
bool VyASMWindow::checkChatReceipt(const VyHalPacket &packet)
{
    const QByteArray payload = packet.payload();
    if (!ChatCodec::isReceipt(payload))
        return false;
    const quint16 checksum = ChatCodec::receiptChecksum(payload);
    for (int i = 0; i < ui->chatBrowser->count(); ++i) {
        auto *bubble = qobject_cast<QChatLabel *>(ui->chatBrowser->itemWidget(ui->chatBrowser->item(i)));
        if (bubble && bubble->matchReceipt(packet.source(), checksum))
            break;
    }
    return true;
}

// Prepares an answer to the newest bubble, whichever direction it went; an empty conversation
// gives "all".
void VyASMWindow::on_chatAddressTool_clicked()
{
    QListWidget *list = ui->chatBrowser;
    QChatLabel *last = nullptr;
    if (list->count() > 0)
        last = qobject_cast<QChatLabel *>(list->itemWidget(list->item(list->count() - 1)));
    ui->chatAddressEdit->setText(last ? ChatCodec::addressText(last->address()) : QStringLiteral("all"));
}

void VyASMWindow::on_chatClearTool_clicked()
{
    ui->chatBrowser->clear();
}

// Writes the bubbles oldest first. Those already dropped by ChatLimit or cleared by the user are
// not in the result.
QString VyASMWindow::buildChatHtml(QListWidget *list) const
{
    QString html = QStringLiteral("<html>\n<head/><body>");
    for (int i = 0; i < list->count(); ++i) {
        auto *bubble = qobject_cast<QChatLabel *>(list->itemWidget(list->item(i)));
        if (!bubble)
            continue;
        html += QStringLiteral("<p><i><b>") + bubble->time().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
                QStringLiteral("</b></i><br>") + bubble->htmlText() + QStringLiteral("</p>");
    }
    html += QStringLiteral("</body></html>");
    return html;
}

void VyASMWindow::on_chatSaveTool_clicked()
{
    const QString directory = settings.value(QStringLiteral("Chat/Directory"), QDir::homePath()).toString();
    QString fileName =
        DialogHook::getSaveFileName(this, tr("Save Chat"), directory, tr("HTML files (*.html *.htm)"));
    if (fileName.isEmpty())
        return;
    // Stored before the file is opened, so the next dialog starts in this directory even when the
    // save fails.
    settings.setValue(QStringLiteral("Chat/Directory"), QFileInfo(fileName).absolutePath());
    // "talk" becomes "talk.html" and "talk.txt" becomes "talk.txt.html", while "talk.HTM" stays as
    // it is.
    if (!fileName.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) &&
        !fileName.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".html");

    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        statusBar()->showMessage(tr("Cannot save to %1: %2").arg(QFileInfo(fileName).fileName(), file.errorString()),
                                 10000);
        return;
    }
    file.write(buildChatHtml(ui->chatBrowser).toUtf8());
    file.close();
    statusBar()->showMessage(tr("Saved to %1").arg(fileName), 10000);
}
