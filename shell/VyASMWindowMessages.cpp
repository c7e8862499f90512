// Main window: the message page (script text, device core and HAL consoles).
#include "VyASMWindow.h"

#include "Bsp.h"
#include "MessageFieldCodec.h"
#include "QMaterialIcon.h"
#include "QNumberInput.h"
#include "QStatusLabel.h"
#include "VyASMWindowForm.h"
#include "VyDeviceProtocol.h"
#include "VyHalAbstractMessenger.h"
#include "VyHalPacket.h"
#include <QTextEdit>
#include "ZorvProjectWindow.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QStatusBar>

#include <algorithm>

using namespace VyDevice;

namespace {

// First payload byte of a HAL request. The device's reply carries it again, and showHalReply picks
// the layout to expect from it.
enum : quint8 { HalGet = 0, HalSet = 1, HalRead = 2, HalWrite = 3, HalTransceive = 4 };

// Sorts by character code, not by number or language: PA10 comes before PA2, and capitals come
// before small letters.
QStringList sortedNames(const std::vector<std::string> &names)
{
    QStringList list;
    for (const std::string &name : names)
        list << QString::fromUtf8(name.c_str());
    std::sort(list.begin(), list.end());
    return list;
}

// Replaces the whole payload. A caller that wants to add bytes passes the present payload with the
// new bytes behind it.
void setPayloadPlain(VyHalPacket &packet, const QByteArray &payload)
{
    static const VyHalKey unused{};
    packet.setPayload(payload, unused);
}

} // namespace

void VyASMWindow::setupMessagePage()
{
    QMaterialIcon::instance()->setButtonIcon(QStringLiteral("send"), ui->msgMcSendButton);
    ui->msgMcHexRadio->setChecked(true);
    ui->msgHalHexRadio->setChecked(true);
    // Called directly because setChecked emits toggled only when the state changes; a radio button
    // already checked by the form would otherwise leave its field without the hex validator.
    on_msgMcHexRadio_toggled(true);
    on_msgHalHexRadio_toggled(true);
    ui->msgMcCommandInput->setRange(1, 255);
    ui->msgMcParamInput->setRange(0, 65535);
    // The full unsigned 32-bit range, which does not fit a 32-bit int; hence the LL constant.
    ui->msgHalValueInput->setRange(0, 4294967295LL);
    // Stays off until updateHalPeripherals finds a board model with at least one peripheral.
    ui->msgHalGroup->setEnabled(false);
}

// ---- Field conversion ----

namespace {
// Rewrites the text before the validator is changed, so that the hex validator meets text that is
// already hex. A null validator lifts the restriction for plain text. The same validator object
// serves the text, core and HAL fields.
void convertField(QLineEdit *field, bool toHex, QValidator *validator)
{
    if (toHex) {
        field->setText(MessageFieldCodec::toHexText(field->text()));
        field->setValidator(validator);
    } else {
        field->setText(MessageFieldCodec::toPlainText(field->text()));
        field->setValidator(nullptr);
    }
}
} // namespace

// With no entry selected the index is -1, which counts as plain text.
void VyASMWindow::on_msgZorvTypeCombo_currentIndexChanged(int idx)
{
    convertField(ui->msgZorvTxDataEdit, idx == 0, hexValidator);
}

// The signal comes for switching on as well as off, so this one slot converts in both directions.
void VyASMWindow::on_msgMcHexRadio_toggled(bool on)
{
    convertField(ui->msgMcDataInput, on, hexValidator);
}

void VyASMWindow::on_msgHalHexRadio_toggled(bool on)
{
    convertField(ui->msgHalDataEdit, on, hexValidator);
}

// ---- Requests ----

namespace {
// Every request on this page starts here; only the port differs between text, core and HAL.
void fillHeader(VyHalPacket &packet, quint8 port, quint16 deviceAddress, quint16 relayAddress)
{
    packet.setFrameControl(0);
    packet.setDestination(deviceAddress);
    // A relay address equal to the device address is replaced by Broadcast. With device 5 and
    // relay 5 the source is Broadcast; with device 5 and relay 2 it is 2.
    packet.setSource(relayAddress == deviceAddress ? Broadcast : relayAddress);
    packet.setDstPort(port);
    packet.setSrcPort(HostPort);
}
} // namespace

// Common exit of all send slots. True means that the messenger took the packet, not that the
// device has answered; replies are displayed by showMcReply and showHalReply. Each refusal is
// logged here, so callers can ignore the result.
bool VyASMWindow::sendMessagePacket(VyHalPacket &packet)
{
    if (!messenger) {
        logError(tr("Cannot send message - no device"));
        return false;
    }
    // Tested before sending, so that a console packet does not go out in the middle of an exchange
    // that is still running.
    if (exchange.busy()) {
        logError(tr("Cannot send message - device busy"));
        return false;
    }
    if (!messenger->send(packet)) {
        logError(tr("Cannot send message - device not connected"));
        return false;
    }
    statusBar()->showMessage(tr("Message sent"), 5000);
    logInfo(tr("Packet sent to MC port %1").arg(packet.dstPort()));
    return true;
}

// Sends the bytes of the field as they are, without the command or address head that the core and
// HAL packets carry.
void VyASMWindow::on_msgZorvSendButton_clicked()
{
    VyHalPacket packet;
    fillHeader(packet, TextPort, deviceAddress, relayAddress);
    const bool hex = ui->msgZorvTypeCombo->currentIndex() == 0;
    setPayloadPlain(packet, MessageFieldCodec::fieldBytes(ui->msgZorvTxDataEdit->text(), hex));
    sendMessagePacket(packet);
}

// Builds only the head, command and parameter, with empty data. The caller appends the data bytes,
// if there are any.
void VyASMWindow::makeMcPacket(VyHalPacket &packet)
{
    fillHeader(packet, ControlPort, deviceAddress, relayAddress);
    setPayloadPlain(packet, MessageFieldCodec::mcPayload(quint8(ui->msgMcCommandInput->value() & 0xFF),
                                                         quint16(ui->msgMcParamInput->value()), QByteArray()));
}

void VyASMWindow::on_msgMcSendButton_clicked()
{
    VyHalPacket packet;
    makeMcPacket(packet);
    const QByteArray data =
        MessageFieldCodec::fieldBytes(ui->msgMcDataInput->text(), ui->msgMcHexRadio->isChecked());
    // The data follows the head directly; an empty field leaves the head alone as a complete
    // packet.
    setPayloadPlain(packet, packet.payload() + data);
    sendMessagePacket(packet);
}

// Builds the head shared by all HAL operations: the operation and a 32-bit address. Set, write and
// transceive append their bytes to it.
void VyASMWindow::makeHalPacket(VyHalPacket &packet, quint8 operation)
{
    fillHeader(packet, HalPort, deviceAddress, relayAddress);
    quint32 address = 0;
    const zorv::Bsp *bsp = ui->projectPage->bspModel;
    if (bsp) {
        const std::string peripheral = ui->msgHalPeriphCombo->currentText().toUtf8().toStdString();
        const std::string reg = ui->msgHalRegisterCombo->currentText().toUtf8().toStdString();
        bool found = false;
        const int32_t offset = bsp->registerOffset(peripheral, reg, &found);
        // The offset is joined to the base with OR, which equals a sum only where the two share no
        // set bits: 0x48000000 and 0x14 give 0x48000014. An unknown register leaves the base
        // address alone; without a board model the address stays 0.
        address = bsp->halAddress() | (found ? quint32(offset) : 0u);
    }
    setPayloadPlain(packet, MessageFieldCodec::halPayload(operation, address));
}

// Only write and transceive need data. The other buttons pass through unchanged, so that every HAL
// slot can begin with the same call.
bool VyASMWindow::checkHalData(QObject *button)
{
    if ((button == ui->msgHalWriteButton || button == ui->msgHalTransceiveButton) &&
        ui->msgHalDataEdit->text().isEmpty()) {
        logError(tr("Cannot send HAL data - data field is empty"));
        return false;
    }
    return true;
}

void VyASMWindow::on_msgHalGetButton_clicked()
{
    if (!checkHalData(ui->msgHalGetButton))
        return;
    VyHalPacket packet;
    makeHalPacket(packet, HalGet);
    // Emptied before sending, so that a number seen in the field afterwards is not an old one
    // mistaken for the answer. It is emptied even if sending then fails.
    ui->msgHalValueInput->clear();
    sendMessagePacket(packet);
}

void VyASMWindow::on_msgHalSetButton_clicked()
{
    if (!checkHalData(ui->msgHalSetButton))
        return;
    VyHalPacket packet;
    makeHalPacket(packet, HalSet);
    QByteArray payload = packet.payload();
    // The value goes behind operation and address as exactly four bytes; the mask keeps the low 32
    // bits of the wider number the input returns.
    MessageFieldCodec::appendU32(payload, quint32(ui->msgHalValueInput->value() & 0xFFFFFFFFLL));
    setPayloadPlain(packet, payload);
    sendMessagePacket(packet);
}

// The request holds no length: operation and address are all that is sent, and the size of the
// reply tells how much was read.
void VyASMWindow::on_msgHalReadButton_clicked()
{
    if (!checkHalData(ui->msgHalReadButton))
        return;
    VyHalPacket packet;
    makeHalPacket(packet, HalRead);
    sendMessagePacket(packet);
}

namespace {
// Takes the notation from the radio button at the moment of sending; convertField keeps the text
// in step with it.
QByteArray halData(Ui::VyASMWindow *ui)
{
    return MessageFieldCodec::fieldBytes(ui->msgHalDataEdit->text(), ui->msgHalHexRadio->isChecked());
}
} // namespace

void VyASMWindow::on_msgHalWriteButton_clicked()
{
    if (!checkHalData(ui->msgHalWriteButton))
        return;
    VyHalPacket packet;
    makeHalPacket(packet, HalWrite);
    setPayloadPlain(packet, packet.payload() + halData(ui));
    sendMessagePacket(packet);
}

// Same packet layout as a write, but the reply is treated like that of a read and lands in the
// data field.
void VyASMWindow::on_msgHalTransceiveButton_clicked()
{
    if (!checkHalData(ui->msgHalTransceiveButton))
        return;
    VyHalPacket packet;
    makeHalPacket(packet, HalTransceive);
    setPayloadPlain(packet, packet.payload() + halData(ui));
    sendMessagePacket(packet);
}

// ---- Peripherals of the board support package ----

void VyASMWindow::updateHalPeripherals()
{
    ui->msgHalPeriphCombo->clear();
    // Cleared separately, because emptying the peripheral list reports index -1, and the slot for
    // it returns before touching the registers.
    ui->msgHalRegisterCombo->clear();
    const zorv::Bsp *bsp = ui->projectPage->bspModel;
    if (!bsp) {
        ui->msgHalGroup->setEnabled(false);
        return;
    }
    // Adding to an empty combo box selects its first entry, which runs the slot below and fills
    // the register list as well.
    ui->msgHalPeriphCombo->addItems(sortedNames(bsp->peripheralNames()));
    ui->msgHalGroup->setEnabled(ui->msgHalPeriphCombo->count() > 0);
}

void VyASMWindow::on_msgHalPeriphCombo_currentIndexChanged(int index)
{
    // Clearing the list reports -1; there is no peripheral to look up then.
    if (index < 0 || ui->msgHalPeriphCombo->currentText().isEmpty())
        return;
    const zorv::Bsp *bsp = ui->projectPage->bspModel;
    ui->msgHalRegisterCombo->clear();
    if (!bsp)
        return;
    const std::string peripheral = ui->msgHalPeriphCombo->itemText(index).toUtf8().toStdString();
    ui->msgHalRegisterCombo->addItems(sortedNames(bsp->registerNames(peripheral)));
}

// ---- Replies ----

void VyASMWindow::showMessageNotification()
{
    // A user already on the message page sees the reply itself. Otherwise the mark stays until
    // pagesel_clicked opens that page and clears it.
    if (ui->stackedWidget->currentIndex() != MainPage::Messages)
        messageStatus->setStatus(QStringLiteral("mark_email_unread"), QMaterialIcon::Success, tr("New message"));
}

// Expects the layout that makeMcPacket sends: command in byte 0, parameter in bytes 1 and 2, data
// from byte 3. A payload of 5 bytes thus shows 2 data bytes, one of 3 empties the data field, and
// anything shorter is dropped without a message.
void VyASMWindow::showMcReply(const VyHalPacket &packet)
{
    const QByteArray payload = packet.payload();
    if (payload.size() < 3)
        return;
    // The cast matters where char is signed: byte 0xF0 would otherwise arrive as -16 instead of
    // 240.
    ui->msgMcCommandInput->setValue(quint8(payload.at(0)), QNumberInput::Dec);
    ui->msgMcParamInput->setValue(MessageFieldCodec::readU16(payload, 1), QNumberInput::Dec);
    ui->msgMcDataInput->setText(MessageFieldCodec::showBytes(payload.mid(3), ui->msgMcHexRadio->isChecked()));
    logInfo(tr("Received reply from the MC core"));
    statusBar()->showMessage(tr("Reply received"), 5000);
    showMessageNotification();
}

// The head is 5 bytes, one for the operation and four for the address; what may follow depends on
// the operation. Returning early from a case skips the common log line and the notification at the
// end.
void VyASMWindow::showHalReply(const VyHalPacket &packet)
{
    const QByteArray payload = packet.payload();
    const int n = payload.size();
    if (n < 5) {
        logError(tr("Invalid HAL packet - too short"));
        return;
    }
    const quint8 operation = quint8(payload.at(0));
    const quint32 address = MessageFieldCodec::readU32(payload, 1);
    const bool hex = ui->msgHalHexRadio->isChecked();
    switch (operation) {
    case HalGet:
        // Five bytes of head and one 32-bit register value.
        if (n != 9) {
            logError(tr("Invalid HAL GET packet - wrong size"));
            return;
        }
        ui->msgHalValueInput->setValue(MessageFieldCodec::readU32(payload, 5), hex ? QNumberInput::Hex : QNumberInput::Dec);
        break;
    case HalSet:
    case HalWrite:
        // A success carries a 32-bit result behind the head, 9 bytes in all; any other size is
        // reported as an error.
        if (n != 9) {
            const QString text = tr("HAL SET/WRITE returned an error");
            logError(text);
            statusBar()->showMessage(text, 10000);
            return;
        } else {
            const quint32 result = MessageFieldCodec::readU32(payload, 5);
            // Decimal and eight hex digits: 255 is logged as 255 (0x000000ff).
            logInfo(QStringLiteral("%1 (0x%2)").arg(result).arg(result, 8, 16, QLatin1Char('0')));
        }
        break;
    case HalRead:
    case HalTransceive:
        // A bare head means that nothing was read. The old data is cleared so that it does not
        // pass for the answer, and the reply is still logged below.
        if (n == 5) {
            logError(operation == HalRead ? tr("HAL READ did not return any data")
                                          : tr("HAL SEND&RECV did not return any data"));
            ui->msgHalDataEdit->clear();
        } else {
            ui->msgHalDataEdit->setText(MessageFieldCodec::showBytes(payload.mid(5), hex));
        }
        break;
    default:
        break;
    }
    logInfo(tr("Received MC/HAL reply from the device with the address 0x%1").arg(address, 8, 16, QLatin1Char('0')));
    statusBar()->showMessage(tr("Reply received"), 5000);
    showMessageNotification();
}

// Collects text from the device instead of logging each packet, so that a flood costs one log
// update per batch. One byte outside tab to carriage return and space to tilde, such as 0x1B,
// turns the whole packet into hex.
void VyASMWindow::queueDeviceText(const QByteArray &payload)
{
    bool printable = true;
    for (char c : payload) {
        const uchar byte = uchar(c);
        if (!((byte >= 9 && byte <= 13) || (byte >= 32 && byte <= 126))) {
            printable = false;
            break;
        }
    }
    // One line per packet, its line breaks and tabs shown as blanks.
    const QString text = printable ? QString::fromLatin1(payload) : QString::fromLatin1(payload.toHex());
    deviceText.add((QStringLiteral("PLC: ") + text).simplified());
    // Only the latest packet is kept in raw form; the receive field shows one packet, not the
    // batch.
    lastDeviceText = payload;
    lastDeviceTextPrintable = printable;
    // A running timer is left alone. Restarting it with each packet would put the batch off for as
    // long as text keeps coming.
    if (!deviceTextTimer.isActive())
        deviceTextTimer.start();
}

// Also called by appendLogLine ahead of its own line, not just when the time is up; stopping the
// timer first prevents a second, empty run.
void VyASMWindow::showDeviceTextBatch()
{
    deviceTextTimer.stop();
    if (deviceText.isEmpty())
        return;
    // Taking the batch empties the queue, so the next packet starts a new one.
    const DeviceTextBatch::Batch batch = deviceText.take();
    QStringList lines;
    // The note stands above the lines that were kept.
    if (batch.skipped > 0)
        lines << tr("Lines of device text not shown: %1").arg(batch.skipped);
    lines += batch.lines;
    appendLogLines(lines, QMaterialIcon::instance()->color(QMaterialIcon::Success));
    showDeviceText(lastDeviceText, lastDeviceTextPrintable);
    ui->actionLog->setChecked(true);
}

// The log has the same bytes in small hex letters and with blanks merged; this field gets them in
// capitals or unmerged.
void VyASMWindow::showDeviceText(const QByteArray &payload, bool printable)
{
    ui->msgZorvRxDataEdit->setText(printable ? MessageFieldCodec::showBytes(payload, false)
                                             : QString::fromLatin1(payload.toHex().toUpper()));
}
