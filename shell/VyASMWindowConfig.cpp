// Main window: device information, the device configuration record and the
// device system commands (clock, reboot, factory reset, USB mode).
#include "VyASMWindow.h"

#include "DialogHook.h"
#include "PlcConfigNames.h"
#include "PlcConfigV1.h"
#include "PlcConfigV2.h"
#include "VYPLCConfigV1Widget.h"
#include "VYPLCConfigV2Widget.h"
#include "VyASMWindowForm.h"
#include "VyDeviceProtocol.h"
#include "VyGPIOPinMap.h"
#include "VyHalAbstractMessenger.h"

#include <QAction>
#include <QDateTime>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace VyDevice;

namespace {

// Drives the device conversation by replies: each handler checks the operation state, stores what
// arrived and fills in the next request. A connection goes from address, capabilities, UUID,
// firmware and battery to the auxiliary text, then the configuration size and maximum, and last
// the record itself, which is parsed and shown in a widget for its version. An upload runs the
// other way: version query, erase, configuration chunks, then script chunks. The sequences share
// the exchange state, the capabilities, the configuration buffer and its size, the write offset
// and the VM run state. System and clock commands are sent from menu actions, and their replies
// come back to handlers here as well.
QByteArray bytesOf(const uchar *data, int length)
{
    return QByteArray(reinterpret_cast<const char *>(data), length);
}

} // namespace

// ---- Device information ----

void VyASMWindow::handleInfoReply(quint16 source, quint16 argument, const uchar *data, int length,
                                  NextRequest *next)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    // The operation state tells a reply that belongs to a running sequence from a stray one. A
    // stray reply must not queue a request, because that would start a second chain beside the
    // first.
    switch (argument) {
    case InfoAddress:
        if (operationState() == AddressQuery) {
            // Cleared because the capabilities case ORs its reply into this field; bits of the
            // device connected before would otherwise survive.
            capabilities = 0;
            if (length == 2) {
                deviceAddress = readU16(bytes);
                // On a direct connection both addresses are the same. On a relayed one
                // relayAddress belongs to the local device and must keep its value.
                if (!relayed)
                    relayAddress = deviceAddress;
                deviceInfoText += tr("Device address: %1<br>").arg(deviceAddressText(deviceAddress));
                statusAddress =
                    QLatin1Char(' ') + tr("Address") + QStringLiteral(": ") + deviceAddressText(deviceAddress);
            } else {
                deviceInfoText += tr("Device address: none");
                logError(tr("Device did not provide an address - guessing from the protocol"));
                // Without a usable answer the sender's address from the protocol stands in, and
                // the status line shows a question mark instead of a number.
                deviceAddress = source;
                if (!relayed)
                    relayAddress = source;
                statusAddress = QLatin1Char(' ') + tr("Address") + QStringLiteral(": ?");
            }
            showDeviceStatus();
            // The capabilities case picks its branch by state, so the state has to change before
            // that reply can arrive.
            exchange.moveTo(InfoQuery);
            next->send = true;
            next->command = CmdInfo;
            next->argument = InfoCapabilities;
        } else if (operationState() == RelayQuery) {
            // First half of a relayed connection: the local device's address goes to relayAddress.
            // The state stays RelayQuery, so the capabilities reply that follows is read as the
            // local device's and leads to the question for the remote address.
            capabilities = 0;
            if (length == 2) {
                relayAddress = readU16(bytes);
                deviceInfoText += tr("Device address: %1<br>").arg(deviceAddressText(relayAddress));
            } else {
                deviceInfoText += tr("Device address: none");
                logError(tr("Device did not provide an address - guessing from the protocol"));
                deviceAddress = source;
                // Without the local address the relay is given up. The sender becomes the device
                // itself, and the move to InfoQuery lets the same capabilities request continue as
                // an ordinary direct connection.
                relayed = false;
                relayAddress = Broadcast;
                exchange.moveTo(InfoQuery);
            }
            next->send = true;
            next->command = CmdInfo;
            next->argument = InfoCapabilities;
        } else {
            restorePollInterval();
        }
        return;

    case InfoCapabilities:
        if (operationState() == RelayQuery) {
            if (length != 4) {
                next->done = true;
                exchange.finish();
                progressHide();
                reportReadError(replyLengthError(CmdInfo, InfoCapabilities, length));
                return;
            }
            // Bit 0 of the first byte decides whether there is a radio. This reply describes the
            // local device, so it is not merged into the capabilities, which stay zero for the
            // remote device's own answer.
            if (!(data[0] & 0x01)) {
                DialogHook::warning(this, tr("Remote Access"),
                                    tr("Local device does not have a radio - remove access is not possible"));
                // Cleared before the connect action runs, so that the new attempt finds a direct
                // connection selected. No request is queued on this way out.
                relayed = false;
                if (messenger)
                    on_actionConnect_triggered();
                return;
            }
            QInputDialog dialog(this);
            dialog.setWindowTitle(tr("Remote Access"));
            dialog.setLabelText(tr("Remote address (or \"find\"):"));
            dialog.setTextEchoMode(QLineEdit::Normal);
            dialog.setTextValue(QStringLiteral("find"));
            // Cancelling is handled like a missing radio: the relay is dropped and, if a messenger
            // still exists, a direct connection is tried.
            if (DialogHook::exec(&dialog) != QDialog::Accepted) {
                DialogHook::warning(this, tr("Remote Access"), tr("Remove access canceled"));
                relayed = false;
                if (messenger)
                    on_actionConnect_triggered();
                return;
            }
            bool find = false;
            const quint16 address = parseRemoteAddress(dialog.textValue(), &find);
            // A search queues nothing through the reply record; the timer and the ping sent here
            // carry it on. The list is emptied first so that devices from an earlier search do not
            // show up again.
            if (find) {
                exchange.moveTo(RemoteScan);
                remoteDevices.clear();
                pingTimer.start();
                progressUpdate(tr("Querying remote devices..."), 0, 0);
                sendRemotePing();
                return;
            }
            // From here deviceAddress is the remote device and relayAddress the local one. The
            // capabilities are asked for a second time, and the InfoQuery state makes the next
            // answer count for the remote device.
            deviceAddress = address;
            exchange.moveTo(InfoQuery);
            next->send = true;
            next->command = CmdInfo;
            next->argument = InfoCapabilities;
        } else if (operationState() == InfoQuery) {
            if (length != 4) {
                // The query cannot go on; the window returns to idle.
                exchange.finish();
                progressHide();
                next->done = true;
                reportReadError(replyLengthError(CmdInfo, InfoCapabilities, length));
                return;
            }
            // The whole 32-bit word is kept; later steps test CapScripts in it to choose between
            // the paths with and without a script.
            capabilities |= readU32(bytes);
            deviceInfoText += tr("Device connection") + QStringLiteral(": ") +
                              connectionKindName(messenger ? messenger->kind() : -1) + QStringLiteral("<br>");
            deviceInfoText += tr("Device capabilities:<ul>");
            for (const QString &line : capabilityLines(capabilities))
                deviceInfoText += QStringLiteral("<li>") + line + QStringLiteral("</li>");
            deviceInfoText += QStringLiteral("</ul>");
            ui->actionUSB_ModeSwitch->setEnabled(capabilities & CapUsbModeSwitch);
            next->send = true;
            next->command = CmdInfo;
            next->argument = InfoUuid;
        } else {
            restorePollInterval();
        }
        return;

    case InfoUuid:
        if (operationState() != InfoQuery) {
            restorePollInterval();
            return;
        }
        // An empty UUID is no error: its line is left out of the text and the sequence goes on.
        if (length > 0)
            deviceInfoText += tr("Device UUID") + QStringLiteral(": ") + richEscape(uuidText(bytesOf(data, length))) +
                              QStringLiteral("<br>");
        next->send = true;
        next->command = CmdInfo;
        next->argument = InfoFirmware;
        return;

    case InfoFirmware:
        if (operationState() != InfoQuery) {
            restorePollInterval();
            return;
        }
        // The text comes from the device and is added to rich text, so it is escaped for display,
        // while firmwareText and the device kind derived from it use the unescaped form.
        firmwareText = QString::fromLatin1(bytesOf(data, length));
        deviceKind = deviceKindFromFirmware(firmwareText);
        deviceInfoText +=
            QStringLiteral("<br>") + tr("Firmware") + QStringLiteral(": ") + richEscape(firmwareText) + QStringLiteral("<br>");
        next->send = true;
        next->command = CmdInfo;
        next->argument = InfoBattery;
        return;

    case InfoBattery:
        // The value is taken before the state is tested, so a battery reply outside the connection
        // sequence still refreshes the status. A reply of another length changes nothing on
        // display and does not stop the sequence.
        if (length == 1) {
            // One value, replaced by every answer, however many arrive.
            statusBattery = QLatin1Char(' ') + tr("Battery") + QStringLiteral(": %1%").arg(int(qint8(data[0])));
            showDeviceStatus();
        }
        next->done = true;
        if (operationState() != InfoQuery)
            return;
        // Each connection collects its own pin text.
        auxData.clear();
        auxData.reserve(64);
        next->send = true;
        next->command = CmdAuxData;
        next->argument = 0;
        return;

    case InfoConfigSize:
        if (operationState() != InfoQuery) {
            restorePollInterval();
            return;
        }
        if (length != 4) {
            vmRunState = VmUnknown;
            exchange.finish();
            progressHide();
            next->done = true;
            updateDeviceActions();
            reportReadError(replyLengthError(CmdInfo, InfoConfigSize, length));
            return;
        }
        configSize = readU32(bytes);
        // Checked before the number is used, since the next case allocates a buffer of this size
        // and converts it to int.
        if (configSize > MaxConfigSize) {
            vmRunState = VmUnknown;
            exchange.finish();
            progressHide();
            next->done = true;
            updateDeviceActions();
            reportReadError(tr("The device announces a configuration of %1 bytes; at most %2 bytes are read")
                                .arg(configSize)
                                .arg(MaxConfigSize));
            // Cleared only now because the message above still needs the announced number; no
            // later step may work with a refused size.
            configSize = 0;
            return;
        }
        next->send = true;
        next->command = CmdInfo;
        next->argument = InfoConfigMaximum;
        return;

    case InfoConfigMaximum: {
        if (operationState() != InfoQuery) {
            restorePollInterval();
            return;
        }
        if (length != 4) {
            vmRunState = VmUnknown;
            exchange.finish();
            progressHide();
            updateDeviceActions();
            next->done = true;
            reportReadError(replyLengthError(CmdInfo, InfoConfigMaximum, length));
            return;
        }
        const quint32 maximum = readU32(bytes);
        // The room for a script is what the record leaves of the maximum: 4096 with a record of 96
        // bytes gives 4000. A maximum below the record size gives 0, where the unsigned
        // subtraction would wrap to a huge number.
        scriptRoom = maximum > configSize ? maximum - configSize : 0;
        // A device without a record skips ConfigRead. With script support the sequence goes on to
        // the script query; without it the connection is complete here.
        if (configSize == 0 && (capabilities & CapScripts)) {
            exchange.moveTo(ScriptInfo);
            next->send = true;
            next->command = CmdScriptInfo;
            next->argument = ScriptSize;
        } else if (configSize == 0) {
            connectionEstablished();
            // A device that runs no scripts has no room for one, which also keeps the erase reply
            // of a later upload from taking the script branch.
            scriptRoom = 0;
            exchange.finish();
            next->done = true;
            setupDeviceConfig();
        } else {
            progressUpdate(tr("Reading configuration") + QStringLiteral(" %p%"), 0, 0);
            // Allocated in full at once, so that each chunk can be copied to its own offset and
            // the buffer's size serves as the limit for incoming data.
            configData = QByteArray(int(configSize), '\0');
            exchange.moveTo(ConfigRead);
            next->send = true;
            next->command = CmdConfigRead;
            next->argument = 0;
        }
        return;
    }

    case InfoConfigVersion:
        // This query belongs to an upload, not to the connection sequence, hence the different
        // state.
        if (operationState() != Upload) {
            restorePollInterval();
            return;
        }
        handleConfigVersionReply(data, length, next);
        return;

    default:
        restorePollInterval();
        return;
    }
}

void VyASMWindow::handleAuxDataReply(quint16 offset, const uchar *data, int length, NextRequest *next)
{
    if (operationState() != InfoQuery) {
        restorePollInterval();
        return;
    }
    if (length > 0) {
        // Summed as int so that the overflow can be seen: offset 65000 with 600 bytes gives 65600
        // and is refused, while 16 bits would wrap to 64 and start the text over.
        const int end = int(offset) + length;
        if (end > 0xFFFF) {
            // The next offset would not fit the request's argument.
            exchange.finish();
            progressHide();
            next->done = true;
            reportReadError(tr("The device's auxiliary text is too long"));
            return;
        }
        // The buffer gets its new size before the copy, which needs the room up to the end of this
        // chunk.
        auxData.resize(end);
        std::copy(data, data + length, auxData.begin() + offset);
        next->send = true;
        next->command = CmdAuxData;
        next->argument = quint16(end);
        return;
    }
    // An empty reply marks the end of the text. Everything from the first zero byte on is dropped,
    // so the bytes A, B, zero, C give AB; without a zero byte the whole buffer is used.
    const int zero = auxData.indexOf('\0');
    buildGpioMap(QString::fromLatin1(zero >= 0 ? auxData.left(zero) : auxData));
    next->send = true;
    next->command = CmdInfo;
    next->argument = InfoConfigSize;
}

void VyASMWindow::buildGpioMap(const QString &text)
{
    deviceInfoText += VyGPIOPinMap::build(text, &gpioMap);
}

void VyASMWindow::displayCfgInfo()
{
    DialogHook::information(this, tr("Device Auxiliary Info"), auxInfoText);
}

// ---- Configuration ----

void VyASMWindow::handleConfigReadReply(quint16 offset, const uchar *data, int length, NextRequest *next)
{
    if (operationState() != ConfigRead) {
        restorePollInterval();
        return;
    }
    const int end = int(offset) + length;
    // With a record of 100 bytes, 8 bytes at offset 96 would end at 104 and are refused. An empty
    // chunk is accepted only when the record is already complete.
    if (end > configData.size() || (length == 0 && end < int(configSize))) {
        // Bytes past the record have no place; an empty chunk would ask the
        // same offset for ever.
        exchange.finish();
        vmRunState = VmUnknown;
        next->done = true;
        progressHide();
        updateDeviceActions();
        reportReadError(tr("The device sent %1 configuration bytes at offset %2 for a record of %3 bytes")
                            .arg(length)
                            .arg(offset)
                            .arg(configSize));
        return;
    }
    progressUpdate(tr("Reading configuration") + QStringLiteral(" %p%"), end, int(configSize));
    std::copy(data, data + length, configData.begin() + offset);
    // The next request starts where this chunk ended, so the device chooses the chunk length: 32
    // bytes at offset 64 lead to a request for offset 96.
    if (end < int(configSize)) {
        next->send = true;
        next->command = CmdConfigRead;
        next->argument = quint16(end);
        return;
    }
    logInfo(tr("Received %1 bytes of config data from the device").arg(configSize));
    // This shows its own warnings and returns no result; the sequence goes on to the script query,
    // or ends, in either case.
    setupDeviceConfig();
    if (!(capabilities & CapScripts)) {
        next->done = true;
        connectionEstablished();
        scriptRoom = 0;
        exchange.finish();
    } else {
        exchange.moveTo(ScriptInfo);
        next->send = true;
        next->command = CmdScriptInfo;
        next->argument = ScriptSize;
    }
}

void VyASMWindow::setupDeviceConfig()
{
    restorePollInterval();
    progressHide();
    // Tested before the header is read, because readU16 takes the first two bytes of the buffer.
    if (configData.size() < 4) {
        DialogHook::warning(this, tr("Device Confguration"),
                            tr("Cannot setup the current device - device config is missing/unknown"));
        vmRunState = VmUnknown;
        updateDeviceActions();
        return;
    }
    const quint16 header = readU16(configData.constData());
    const unsigned version = configRecordVersion(header);
    CFG_V1::VYC_RFPLCCONFIG v1;
    CFG_V2::VYC_RFPLCCONFIG v2;
    if (version == 1 || version == 2) {
        // The record is parsed before the old widget is touched, so a damaged record or an unknown
        // version leaves the present widget in place.
        if (!(version == 1 ? v1.parse(configData) : v2.parse(configData))) {
            reportCorruptedConfig();
            return;
        }
    } else {
        DialogHook::warning(this, tr("Device Confguration"),
                            tr("Cannot setup the current device - device config version %1 is unknown").arg(version));
        vmRunState = VmUnknown;
        updateDeviceActions();
        return;
    }
    // The header packs several fields: bits 4 to 6 hold the MCU family, 10 and 11 the language, 12
    // to 14 the radio chip. A header of 0x1420 gives family 2, language 1 and chip 1. Values
    // without a name go through nameOrUnknown.
    const unsigned mcuid = (header >> 4) & 0x07;
    const unsigned transport = (header >> 12) & 0x07;
    const unsigned lang = (header >> 10) & 0x03;
    auxInfoText = QStringLiteral("<ul><li>") + tr("MCU Family") + QStringLiteral(": ") +
                  nameOrUnknown(mcuFamilyNames, int(mcuid)) + QStringLiteral("</li><li>") + tr("Radio chip") +
                  QStringLiteral(": ") + nameOrUnknown(radioChipNames, int(transport)) + QStringLiteral("</li><li>") +
                  tr("Supported Language") + QStringLiteral(": ") + nameOrUnknown(languageNames, int(lang)) +
                  QStringLiteral("</li></ul>");
    // The old widget has to go first, since setConfigWidget overwrites the pointer without
    // deleting what it pointed to.
    removeConfigWidget();
    if (version == 1) {
        auto *widget = new VYPLCConfigV1Widget(ui->deviceConfigGroup);
        setConfigWidget(widget);
        connect(widget, &VYPLCConfigV1Widget::info, this, &VyASMWindow::displayCfgInfo);
        widget->setConfig(v1);
    } else {
        auto *widget = new VYPLCConfigV2Widget(ui->deviceConfigGroup);
        setConfigWidget(widget);
        connect(widget, &VYPLCConfigV2Widget::info, this, &VyASMWindow::displayCfgInfo);
        widget->setConfig(v2);
    }
    // Without script support there is no VM to run, so the state is halted and the device page
    // opens. With it the VM is taken as running until a later reply or command changes that, and
    // the editor opens.
    if (!(capabilities & CapScripts)) {
        vmRunState = VmHalted;
        updateDeviceActions();
        pagesel_clicked(MainPage::Device);
        ui->actionUpload->setEnabled(true);
    } else {
        vmRunState = VmRunning;
        updateDeviceActions();
        pagesel_clicked(MainPage::Editor);
    }
}

void VyASMWindow::removeConfigWidget()
{
    if (configWidget) {
        // The widget leaves the screen and the layout at once, but the object is deleted only when
        // control returns to the event loop. The pointer is cleared now, so that no one uses the
        // widget in between.
        configWidget->hide();
        ui->deviceConfigLayout->removeWidget(configWidget);
        configWidget->deleteLater();
        configWidget = nullptr;
    }
    ui->deviceConfigNoneLabel->show();
}

void VyASMWindow::setConfigWidget(QWidget *widget)
{
    // Accepts null, which only brings back the label for no configuration. The widget goes to
    // index 0, ahead of whatever else the layout holds.
    configWidget = widget;
    if (!widget) {
        ui->deviceConfigNoneLabel->show();
        return;
    }
    ui->deviceConfigNoneLabel->hide();
    ui->deviceConfigLayout->insertWidget(0, widget);
}

void VyASMWindow::handleConfigVersionReply(const uchar *data, int length, NextRequest *next)
{
    // Every way out before the erase request leaves the window idle, and
    // ends a debug start this upload belongs to as if it had never begun.
    auto stop = [this]() {
        exchange.finish();
        progressHide();
        restorePollInterval();
        // The mark is cleared before the debug start is aborted, so that the end of a later upload
        // does not start a disassembly meant for this one.
        if (afterUpload == AfterUploadDisassembly) {
            afterUpload = AfterUploadNothing;
            abortDebugStart();
        }
    };
    if (length != 4) {
        stop();
        vmRunState = VmUnknown;
        updateDeviceActions();
        next->done = true;
        reportWriteError(replyLengthError(CmdInfo, InfoConfigVersion, length));
        return;
    }
    // The version query answers with four bytes, of which the low 16 bits are the record header:
    // 0x00011420 gives 0x1420.
    const quint16 header = quint16(readU32(reinterpret_cast<const char *>(data)) & 0xFFFF);
    const unsigned version = configRecordVersion(header);
    logInfo(tr("The device uses the configuration version %1").arg(version));
    QByteArray record;
    quint16 recordAddress = deviceAddress;
    if (version == 1) {
        // The widget must be of the version the device now reports. The cast gives null both when
        // no widget is shown and when it belongs to the other version, and then there is nothing
        // to fill the record from.
        auto *widget = qobject_cast<VYPLCConfigV1Widget *>(configWidget);
        if (!widget) {
            stop();
            reportInvalidDeviceId();
            return;
        }
        CFG_V1::VYC_RFPLCCONFIG cfg;
        cfg.Header = header;
        cfg.Address = 0;
        widget->fillConfig(cfg);
        // Set after fillConfig so that the widget cannot replace it. This is the length before the
        // padding below: an image of 10 bytes is recorded as 10 although 12 are sent.
        cfg.ASMBin = quint32(scriptImage.size());
        recordAddress = cfg.Address;
        record = cfg.serialize();
    } else if (version == 2) {
        auto *widget = qobject_cast<VYPLCConfigV2Widget *>(configWidget);
        if (!widget) {
            stop();
            reportInvalidDeviceId();
            return;
        }
        CFG_V2::VYC_RFPLCCONFIG cfg;
        cfg.Header = header;
        widget->fillConfig(cfg);
        cfg.ASMBin = quint32(scriptImage.size());
        recordAddress = cfg.Address;
        record = cfg.serialize();
    } else {
        stop();
        DialogHook::warning(this, tr("Device Confguration"),
                            tr("Cannot configure this device - device config version %1 is unknown").arg(version));
        vmRunState = VmUnknown;
        updateDeviceActions();
        pagesel_clicked(MainPage::Editor);
        ui->menuView->setEnabled(false);
        return;
    }
    if (capabilities & CapScripts) {
        // Rounds up to a multiple of four: 10 becomes 12, and 12 stays 12. Exactly 0x10000 bytes
        // are still allowed, because the last chunk then starts below that limit.
        const int rounded = (scriptImage.size() + 3) & ~3;
        if (rounded > 0x10000) {
            // Script chunks carry 16-bit offsets.
            stop();
            vmRunState = VmHalted;
            updateDeviceActions();
            next->done = true;
            reportWriteError(tr("The script image of %1 bytes is larger than the %2 bytes a device can address")
                                 .arg(scriptImage.size())
                                 .arg(0x10000));
            return;
        }
        if (rounded != scriptImage.size())
            scriptImage.append(QByteArray(rounded - scriptImage.size(), '\0'));
        scriptSize = quint32(rounded);
    }
    configData = record;
    // A changed address is only noted for later; deviceAddress keeps its value for the rest of
    // this upload.
    if (recordAddress != deviceAddress)
        nextDeviceAddress = recordAddress;
    progressUpdate(tr("Erasing flash"), 0, 0);
    // Writing starts only when the erase is confirmed, in handleSystemReply, so the record and the
    // padded image have to be ready before this request goes out.
    next->send = true;
    next->command = CmdSystem;
    next->argument = SysEraseConfig;
}

void VyASMWindow::handleConfigWriteReply(quint16, const uchar *, int, NextRequest *next)
{
    if (operationState() != ConfigWrite) {
        restorePollInterval();
        return;
    }
    progressUpdate(tr("Writing configuration") + QStringLiteral(" %p%"), int(writeOffset), int(configSize));
    // writeOffset counts the bytes already handed out, and the reply's own arguments are not used.
    // If MaxChunk were 64, a record of 100 bytes would go out as 64 from the erase reply and 36
    // from here, and the reply after that would find offset 100 and move on.
    if (writeOffset < quint32(configData.size())) {
        const QByteArray chunk = configData.mid(int(writeOffset), MaxChunk);
        next->send = true;
        next->command = CmdConfigWrite;
        next->argument = quint16(writeOffset);
        next->data = chunk;
        writeOffset += quint32(chunk.size());
        return;
    }
    logInfo(tr("Configuration data has been written to the device"));
    if (!(capabilities & CapScripts) || scriptSize == 0) {
        next->done = true;
        statusBar()->showMessage(tr("Configuration successfully flashed"), 10000);
        exchange.finish();
        ui->actionUpload->setEnabled(true);
        progressHide();
        return;
    }
    progressUpdate(tr("Writing script") + QStringLiteral(" %p%"), 0, 0);
    exchange.moveTo(ScriptWrite);
    // The same counter now serves the script, so it has to start again at zero before the first
    // script chunk is taken.
    writeOffset = 0;
    if (!nextScriptChunk(next)) {
        next->done = true;
        ui->actionUpload->setEnabled(true);
        progressHide();
        exchange.finish();
    }
}

// ---- System commands ----

void VyASMWindow::handleSystemReply(quint16 argument, const uchar *, int, NextRequest *next)
{
    if (argument == SysEraseConfig) {
        logInfo(tr("The configuration data has been erased"));
        // An erase confirmed outside an upload is logged and nothing more; writing must not begin
        // without a prepared record.
        if (operationState() != Upload) {
            restorePollInterval();
            return;
        }
        // The first chunk is sent here, and handleConfigWriteReply sends the rest. A device that
        // announced no configuration but has room for a script gets the script alone.
        if (configSize > 0) {
            progressUpdate(tr("Writing configuration") + QStringLiteral(" %p%"), 0, 0);
            exchange.moveTo(ConfigWrite);
            next->send = true;
            next->command = CmdConfigWrite;
            next->argument = 0;
            next->data = configData.left(MaxChunk);
            // Advanced by the length really taken, which is shorter than MaxChunk for a small
            // record.
            writeOffset = quint32(next->data.size());
        } else if (scriptRoom > 0) {
            progressUpdate(tr("Writing script") + QStringLiteral(" %p%"), 0, 0);
            exchange.moveTo(ScriptWrite);
            writeOffset = 0;
            if (!nextScriptChunk(next)) {
                next->done = true;
                exchange.finish();
                progressHide();
            }
        } else {
            // Nothing to write: the upload ends here.
            next->done = true;
            vmRunState = VmHalted;
            exchange.finish();
            progressHide();
            restorePollInterval();
            updateDeviceActions();
        }
        return;
    }
    // The reset is complete only after a reboot, so its confirmation queues that command. The
    // state is tested too, so that a stray confirmation does not reboot a device.
    if (argument == SysFactoryReset && operationState() == FactoryReset) {
        exchange.finish();
        // The device comes back with another address; follow it.
        nextDeviceAddress = -2;
        next->send = true;
        next->command = CmdSystem;
        next->argument = SysReboot;
        return;
    }
    // Replies to the reboot and the USB mode switch end here, and so does a reset confirmation
    // nobody waited for.
    restorePollInterval();
}

bool VyASMWindow::setDeviceClock()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The device takes the seconds since 1970 in UTC as 32 bits. Only the low half is kept, so the
    // count starts again at 0 in the year 2106.
    const quint32 seconds = quint32(quint64(now.toSecsSinceEpoch()) & 0xFFFFFFFFu);
    logInfo(tr("Setting the device clock to %1 (UTC)").arg(now.toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"))));
    return sendCommand(CmdClock, ClockSet, u32Bytes(seconds));
}

void VyASMWindow::handleClockReply(quint16 argument, const uchar *data, int length, NextRequest *next)
{
    if (argument > 1) {
        restorePollInterval();
        return;
    }
    next->done = true;
    // The device answers with its time as unsigned seconds in UTC, converted to local time for the
    // log. Any other length counts as a failed synchronization.
    if (length == 4) {
        const QDateTime time =
            QDateTime::fromSecsSinceEpoch(qint64(readU32(reinterpret_cast<const char *>(data)))).toLocalTime();
        logInfo(tr("The device clock has been synchronized (time is %1)")
                    .arg(time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    } else {
        logError(tr("Time synchronization failed - the device replied with an invalid packet"));
    }
    // Idle again; a reply that was not awaited ends no other wait.
    exchange.moveTo(Idle);
    restorePollInterval();
}

void VyASMWindow::on_actionTime_Sync_triggered()
{
    // Setting the clock waits its turn, because the reply handler sets the exchange to idle and
    // would cut off a running sequence.
    if (exchange.busy()) {
        DialogHook::warning(this, tr("Time Sync"), tr("The device is busy. Please try again later"));
        return;
    }
    setDeviceClock();
}

void VyASMWindow::on_actionReboot_Device_triggered()
{
    // A reboot is accepted even while the device is busy. The running sequence is ended first, so
    // that its late replies find another state and queue no further requests.
    exchange.finish();
    logInfo(tr("Rebooting the device"));
    sendCommand(CmdSystem, SysReboot);
}

void VyASMWindow::on_actionUSB_ModeSwitch_triggered()
{
    exchange.finish();
    logInfo(tr("Switching the device connection mode"));
    sendCommand(CmdSystem, SysUsbModeSwitch);
}

void VyASMWindow::on_actionReset_Device_triggered()
{
    // No is the default button, so a hasty Enter does not erase the configuration.
    if (DialogHook::question(this, tr("Reset Device"),
                             tr("Device configuration will be reset to the default state, device will be rebooted. "
                                "Proceed?"),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // The operation starts before the command is sent, because handleSystemReply follows a reset
    // with the reboot only in this state.
    if (!startOperation(FactoryReset))
        return;
    logInfo(tr("Resetting the configuration to the factory defaults"));
    if (!sendCommand(CmdSystem, SysFactoryReset)) {
        // Nothing will answer a command that was not sent, so the operation is ended here or the
        // window would stay busy.
        exchange.finish();
        reportWriteError(tr("Communication error"));
    }
}

// ---- Error dialogs ----

void VyASMWindow::reportReadError(const QString &text)
{
    // Waiting ends and polling returns to normal before the dialog opens, so neither depends on
    // when the user closes it.
    exchange.stopWaiting();
    restorePollInterval();
    DialogHook::warning(this, tr("Read from the Device"), tr("Cannot retrieve configuration<br>%1").arg(text));
}

void VyASMWindow::reportWriteError(const QString &text)
{
    exchange.stopWaiting();
    restorePollInterval();
    DialogHook::warning(this, tr("Write to the Device"), tr("Cannot write configuration<br>%1").arg(text));
}

void VyASMWindow::reportTransmissionError(const QString &text)
{
    exchange.stopWaiting();
    restorePollInterval();
    DialogHook::warning(this, tr("Device IO"), tr("Transmission error<br>%1").arg(text));
}

void VyASMWindow::reportInvalidDeviceId()
{
    // Neither the exchange nor the run state is changed here; a caller inside a sequence has to
    // end it first, as handleConfigVersionReply does.
    DialogHook::warning(this, tr("Device Confguration"), tr("Cannot configure this device - device reports invalid id"));
    pagesel_clicked(MainPage::Editor);
    ui->menuView->setEnabled(false);
}

void VyASMWindow::reportCorruptedConfig()
{
    DialogHook::warning(this, tr("Device Confguration"),
                        tr("Cannot setup the current device - device config is corrupted\nSelect Tools->Reset to "
                           "clear the damaged config and reboot the device"));
    // The run state is set before the actions are updated, since they depend on it; an unknown
    // state keeps the debug commands disabled.
    vmRunState = VmUnknown;
    updateDeviceActions();
}
