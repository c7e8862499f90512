// Main window: the device exchange (requests, replies, the reply timer and
// the device actions) and connecting to a device.
#include "VyASMWindow.h"

#include "ConnectionWidget.h"
#include "DialogHook.h"
#include "EventLoopDelay.h"
#include "Preferences.h"
#include "QFoldWidget.h"
#include "QMaterialIcon.h"
#include "QStatusLabel.h"
#include "VyASMWindowForm.h"
#include "VyDeviceProtocol.h"
#include "VyHalAbstractMessenger.h"
#include "VyHalHidMessenger.h"
#include "VyHalPacket.h"
#include "VyHalTCPMessenger.h"
#include "VyHalUDPMessenger.h"
#include "VyHalUartMessenger.h"
#include "ZorvLocalDebugger.h"
#include "ZorvProjectWindow.h"

#include <QAbstractSocket>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>

using namespace VyDevice;

namespace {

// The array parameter decays to a pointer, so the size in the signature is not enforced: the
// caller must supply at least eight readable bytes, and exactly eight are copied into the key.
VyHalKey keyOf(const uchar bytes[8])
{
    VyHalKey key;
    std::copy(bytes, bytes + 8, key.begin());
    return key;
}

// Builds the host:port text under which the local emulator is known. The connect dialog preselects
// this text and the TCP case compares the chosen device with it, so both must come from here; the
// port is read from the settings at each call.
QString emulatorDevice(const QSettings &settings)
{
    return QStringLiteral("127.0.0.1:%1")
        .arg(Preferences::EmulatorPort.read(settings));
}

} // namespace

// ---- Sending ----

bool VyASMWindow::refuseWhenBusy()
{
    // True means "refused": the caller must stop, and the user has already been told by a message
    // that stays for ten seconds. False leaves the status bar alone.
    if (!exchange.busy())
        return false;
    statusBar()->showMessage(tr("Cannot start - device is busy"), 10000);
    return true;
}

// The busy test runs first, so no move is attempted while another operation runs. False covers
// both a busy device and a move the exchange refused; only the busy case is told to the user here.
bool VyASMWindow::startOperation(OperationState state)
{
    return !refuseWhenBusy() && exchange.moveTo(state);
}

void VyASMWindow::reportRefusedMove(OperationState from, OperationState to)
{
    logError(tr("Internal error: the device exchange refused the move from %1 to %2")
                 .arg(stateName(from), stateName(to)));
}

// Builds one packet from the current addresses and key and hands it to the messenger. False means
// that nothing was submitted: the payload did not fit, there is no messenger, or the messenger
// refused the packet. Only the first case is reported here, so callers must handle the others.
bool VyASMWindow::sendPacket(quint8 port, const QByteArray &payload, bool encrypt)
{
    VyHalPacket packet;
    packet.setFrameControl(0);
    packet.setEncrypted(encrypt);
    packet.setDstPort(port);
    packet.setSrcPort(HostPort);
    packet.setDestination(deviceAddress);
    // While both addresses are equal there is no separate relay, and the source is Broadcast. Once
    // ping_timeout has chosen a remote device the two can differ, and the relay's own address is
    // sent as the source instead.
    packet.setSource(relayAddress == deviceAddress ? Broadcast : relayAddress);
    if (!packet.setPayload(payload, keyOf(packetKey))) {
        reportTransmissionError(tr("Packet is too big to be encrypted"));
        return false;
    }
    return messenger && messenger->send(packet);
}

// The wait is registered only after the packet was submitted, so a failed send leaves the exchange
// as it was and the caller decides how to end the sequence. There is no busy check here:
// operations that must not overlap have to be refused earlier, by startOperation or
// refuseWhenBusy.
bool VyASMWindow::sendCommand(quint8 command, quint16 argument, const QByteArray &data, bool encrypt)
{
    if (!sendPacket(ControlPort, makeCommandPayload(command, argument, data), encrypt))
        return false;
    // The exchange now waits for this request's reply, and only for it.
    exchange.requestSent(command, argument, replyAwaited(command, argument));
    return true;
}

// Sends what a reply handler asked for. A failed send matters only when a reply was expected: then
// the sequence is finished here. When no reply was expected the method just returns, and the
// stalled test in dispatchPacket decides whether the sequence is over.
void VyASMWindow::sendNextRequest(const NextRequest &next)
{
    if (sendCommand(next.command, next.argument, next.data) || !replyAwaited(next.command, next.argument))
        return;
    // Nothing will answer: the sequence ends here, not in a state that
    // makes every later command "busy".
    exchange.finish();
    progressHide();
    reportTransmissionError(tr("Packet submission failure"));
}

// Puts the user's poll interval back after usb_connected has set its own for the connection
// sequence. The preference is read at each call, so a changed setting is taken up the next time
// this runs.
void VyASMWindow::restorePollInterval()
{
    if (messenger)
        messenger->setPollInterval(Preferences::Poll.read(settings));
}

// Has the handlers' signature so that it can serve as the default case in dispatchPacket. It
// leaves the next request untouched, so nothing further is sent on account of such a reply.
void VyASMWindow::ignoreReply(quint16, const uchar *, int, NextRequest *)
{
    restorePollInterval();
}

// ---- Receiving ----

void VyASMWindow::msg_ready()
{
    // A handler may end the connection: look the messenger up for every packet.
    while (messenger && messenger->pendingCount() > 0) {
        VyHalPacket packet = messenger->takePacket();
        // The payload is decrypted in place before dispatching, so dispatchPacket and the handlers
        // behind it work on plain bytes and need not know whether the packet was encrypted.
        if (packet.encrypted())
            packet.decrypt(keyOf(packetKey));
        dispatchPacket(packet);
    }
}

void VyASMWindow::followDeviceAddress(quint16 address)
{
    // The expectation is good for one reply: it is cleared even when the address turns out to be
    // unchanged. In this field -1 means that no change is expected, -2 that any new address will
    // do on a direct connection, and another value names the one address to follow.
    nextDeviceAddress = -1;
    if (address == deviceAddress)
        return;
    // This test must run before deviceAddress changes. With both at 5 and a new address 9, both
    // become 9 and sendPacket still sees them as equal; a relay at 3 stays at 3. Assigning
    // deviceAddress first would compare 5 with 9 and leave the relay address behind.
    if (relayAddress == deviceAddress)
        relayAddress = address;
    deviceAddress = address;
    logInfo(tr("The device now answers from the address %1").arg(deviceAddressText(address)));
}

// Text, HAL and peer packets are never the reply a request waits for: they
// leave the exchange's wait and its reply timer alone. A control reply ends
// a wait only when it is the reply the request in flight awaits (its
// command and echoed argument); a copy of it, a reply to another request or
// one with another argument is not taken while a sequence runs.
void VyASMWindow::dispatchPacket(const VyHalPacket &packet)
{
    if (packet.dstPort() != HostPort)
        return;
    const QByteArray payload = packet.payload();
    const int port = packet.srcPort();

    if (port == HostPort) {
        // Receipts are taken out first; otherwise the confirmation of a sent chat message would
        // itself be shown as a received message.
        if (checkChatReceipt(packet))
            return;
        receiveChatMessage(packet, false, false);
        if (ui->stackedWidget->currentIndex() != MainPage::Chat)
            chatStatus->setStatus(QStringLiteral("mark_chat_unread"), QMaterialIcon::Success, tr("New Chat Message"));
        return;
    }

    if (port == HalPort) {
        // The HAL console shows every HAL packet, whoever sent it: no
        // request waits for one, so none can end a wait or step a sequence.
        showHalReply(packet);
        return;
    }

    if (port == TextPort) {
        queueDeviceText(payload);
        return;
    }

    // Packets from the remaining ports count as chat only while no sequence runs, and only if the
    // advanced chat group is checked and its port field holds this very port. Otherwise they are
    // dropped; during a sequence they also put the poll interval back.
    if (port != ControlPort) {
        if (operationState() != Idle) {
            restorePollInterval();
            return;
        }
        const QSpinBox *destPort =
            ui->chatAdvancedGroup->findChild<QSpinBox *>(QStringLiteral("msgDestPort"));
        if (ui->chatAdvancedGroup->isChecked() && destPort && destPort->value() == port) {
            receiveChatMessage(packet, false, false);
            if (ui->stackedWidget->currentIndex() != MainPage::Chat)
                chatStatus->setStatus(QStringLiteral("mark_chat_unread"), QMaterialIcon::Success,
                                      tr("New Chat Message"));
        }
        return;
    }

    // Control reply.
    const quint16 source = packet.source();
    const int state = operationState();
    // In these three states the address of the answering device is still being found out, so a
    // reply cannot be held against deviceAddress. In the other states a foreign source is dropped
    // unless an address change was announced.
    const bool anySource = state == RelayQuery || state == RemoteScan || state == AddressQuery;
    // Example: with deviceAddress 5 and nextDeviceAddress 9, a reply from 9 is followed and one
    // from 7 is not. With -2 a reply from 7 would be followed too, but only without a relay, since
    // through a relay other devices may be heard as well.
    const bool followed = nextDeviceAddress != -1 && source != deviceAddress &&
                          (nextDeviceAddress == source || (nextDeviceAddress == -2 && !relayed));
    if (!anySource && source != deviceAddress && !followed)
        return;
    // A control payload starts with one command byte and a two-byte argument, and data follows.
    // Exactly three bytes is therefore valid and gives a length of 0, so handlers must check the
    // length before they read data.
    if (payload.size() < 3) {
        logError(tr("Invalid packet received - at least 3 bytes expected"));
        return;
    }
    const quint8 command = quint8(payload.at(0));
    const quint16 argument = readU16(payload.constData() + 1);
    // Points into the local payload, so it is valid only until this method returns. A handler that
    // needs the bytes later must copy them.
    const auto *data = reinterpret_cast<const uchar *>(payload.constData() + 3);
    const int length = payload.size() - 3;

    // The scan's ping goes out through sendRemotePing without registering a wait, because several
    // devices may answer. Its replies must therefore be collected here, before takeReply could
    // judge them; ping_timeout ends the scan.
    if (state == RemoteScan) {
        if (command == CmdInfo && argument == InfoFirmware) {
            // One entry per device, however often it answers.
            for (const RemoteDevice &entry : remoteDevices) {
                if (entry.address == source)
                    return;
            }
            logInfo(tr("Device %1 responded to ping").arg(deviceAddressText(source)));
            remoteDevices.append({source, QString::fromLatin1(payload.mid(3))});
        }
        return;
    }
    // The state was read before the reply is taken, so the code below judges the reply by the
    // state it arrived in. The result is kept because the stalled test at the end applies only to
    // a reply that ended a wait.
    const bool awaited = exchange.takeReply(ControlPort, payload);
    if (!awaited && state != ScriptWrite && command == CmdScriptChunk)
        checkLateChunkReply(argument, payload, data, length);
    if (state != Idle && !awaited) {
        // A copy of a reply already taken is nothing new; one that tells
        // otherwise takes back a script chunk's confirmation.
        if (state == ScriptWrite && command == CmdScriptChunk && exchange.contradictsTaken(ControlPort, payload))
            rejectConfirmedChunk(argument, data, length);
        else
            restorePollInterval();
        return;
    }
    // Done only after the test above, so that during a sequence a copy or an unrelated reply
    // cannot move the connection to another address. It must also come before the handlers,
    // because the next request is sent to deviceAddress.
    if (followed)
        followDeviceAddress(source);

    NextRequest next;
    if (state == InfoQuery)
        ui->actionRemote->setEnabled(false);
    if (state == Idle) {
        // While idle the message page shows every reply; the clock and the
        // battery answers also go to their handlers.
        showMcReply(packet);
        if (!(command == CmdClock || (command == CmdInfo && argument == InfoBattery)))
            return;
    }

    // Each handler gets the data without the three header bytes. One that wants to continue the
    // sequence fills in the next request instead of sending it, so sending and its failure are
    // dealt with in one place below.
    switch (command) {
    case CmdInfo: handleInfoReply(source, argument, data, length, &next); break;
    case CmdAuxData: handleAuxDataReply(argument, data, length, &next); break;
    case CmdConfigRead: handleConfigReadReply(argument, data, length, &next); break;
    case CmdConfigWrite: handleConfigWriteReply(argument, data, length, &next); break;
    case CmdSystem: handleSystemReply(argument, data, length, &next); break;
    case CmdClock: handleClockReply(argument, data, length, &next); break;
    case CmdScriptInfo: handleScriptSizeReply(argument, data, length, &next); break;
    case CmdScriptChunk: handleScriptWriteReply(argument, data, length, &next); break;
    case CmdVmControl: handleVmControlReply(argument, data, length, &next); break;
    case CmdVmState: handleVmStateReply(argument, data, length, &next); break;
    case CmdRegisters: handleRegistersReply(argument, data, length, &next); break;
    case CmdRam: handleRamReply(argument, data, length, &next); break;
    default: ignoreReply(argument, data, length, &next); break;
    }

    // The taken reply ended its wait; `done` needs nothing more.
    if (next.send)
        sendNextRequest(next);
    if (awaited && exchange.stalled()) {
        // The reply led nowhere: nothing would ever end this sequence.
        exchange.finish();
        progressHide();
        restorePollInterval();
    }
}

void VyASMWindow::reportOversizedFrame()
{
    if (oversizedFrames.take())
        logError(tr("A frame longer than %1 bytes from the device was dropped").arg(VyHalPacket::MaxFrameSize));
    // A running timer is not restarted: a steady flow of long frames would otherwise keep pushing
    // the end of the period away, and the frames counted meanwhile would not be told.
    if (!oversizedFrameTimer.isActive())
        oversizedFrameTimer.start();
}

void VyASMWindow::reportUntoldOversizedFrames()
{
    if (const qint64 untold = oversizedFrames.endPeriod())
        logError(tr("More frames longer than %1 bytes from the device dropped: %2")
                     .arg(VyHalPacket::MaxFrameSize)
                     .arg(untold));
}

// What a missing reply means depends on the state. Without an address the connection is given up,
// with incomplete device information it is kept and made usable, and in the remaining states it is
// closed.
void VyASMWindow::msg_timeout()
{
    if (operationState() == AddressQuery) {
        DialogHook::warning(this, tr("Communication Failure"),
                            tr("MC did not respond to an address request.\nAborting connection..."));
        exchange.finish();
        // Closes this connection later; never opens the selection dialog when
        // the connection has gone meanwhile.
        if (messenger) {
            // Two tests are needed when the timer fires: the guarded pointer is null if the
            // messenger was deleted, and the comparison keeps a connection opened in the meantime
            // from being closed in place of the failed one.
            QPointer<VyHalAbstractMessenger> failed = messenger;
            QTimer::singleShot(0, this, [this, failed]() {
                if (failed && messenger == failed)
                    closeConnection();
            });
        }
        return;
    }
    if (operationState() == InfoQuery) {
        DialogHook::warning(this, tr("Communication Failure"),
                            tr("MC did not provide all the required information.\nFurther communication may misbehave"));
        progressHide();
        exchange.finish();
        if (messenger) {
            restorePollInterval();
            // The VM's state was not learned, so running is assumed. Left at VmUnknown,
            // updateDeviceActions would keep the view menu, the download and the upload disabled
            // although the connection is kept.
            vmRunState = VmRunning;
        }
        updateDeviceActions();
        return;
    }
    progressHide();
    exchange.finish();
    DialogHook::warning(this, tr("Communication Error"), tr("MC is not responding"));
    closeConnection();
}

// ---- Device actions ----

void VyASMWindow::updateDeviceActions()
{
    updateDebugActions();
    if (!messenger) {
        ui->deviceBar->setEnabled(false);
        ui->menuOptions->setEnabled(false);
        ui->menuOptions->menuAction()->setEnabled(false);
        deviceInfoText.clear();
        auxInfoText.clear();
        enablePageActions();
        pagesel_clicked(MainPage::Editor);
        ui->menuView->setEnabled(false);
        ui->menuView->menuAction()->setEnabled(false);
        return;
    }
    ui->menuOptions->setEnabled(true);
    ui->menuOptions->menuAction()->setEnabled(true);
    ui->deviceBar->setEnabled(true);
    ui->actionDownload->setVisible(capabilities & (CapConfigurable | CapScripts));
    updateRunActions();
    if (vmRunState == VmUnknown) {
        pagesel_clicked(MainPage::Editor);
        ui->menuView->setEnabled(false);
        ui->menuView->menuAction()->setEnabled(false);
        ui->actionDownload->setEnabled(false);
        return;
    }
    ui->actionDownload->setEnabled(true);
    ui->menuView->setEnabled(true);
    ui->menuView->menuAction()->setEnabled(true);
    enablePageActions();
    ui->actionChat->setEnabled(capabilities & CapRadio);
    ui->actionDevice_Setup->setEnabled(vmRunState == VmHalted);
    // 255 is also the value that usb_disconnected puts back, so a device whose kind was not set
    // since then is treated as unknown and gets no download or view menu.
    if (deviceKind == 254) {
        ui->actionDownload->setEnabled(false);
    } else if (deviceKind == 255) {
        // A device that never named its firmware is named by its connection.
        DialogHook::warning(this, tr("Unknown Device"),
                            tr("Connected device %1 is not known")
                                .arg(firmwareText.isEmpty() ? messenger->device() : firmwareText));
        pagesel_clicked(MainPage::Editor);
        ui->menuView->setEnabled(false);
        ui->menuView->menuAction()->setEnabled(false);
        ui->actionDownload->setEnabled(false);
    } else if (deviceKind == 1) {
        ui->actionDebugger->setEnabled(false);
        ui->actionEditor->setEnabled(false);
    }
}

void VyASMWindow::updateRunActions()
{
    if (!messenger)
        return;
    // An upload while debugging replaces the script under the debugger and
    // ends the debugging. Launch halts a running script and restarts a
    // halted one; it has nothing to do while the debugger holds the script
    // or the VM's state is unknown.
    ui->actionUpload->setEnabled((capabilities & (CapConfigurable | CapScripts)) && vmRunState != VmUnknown);
    ui->actionLaunch->setEnabled(scriptSize != 0 && (vmRunState == VmRunning || vmRunState == VmHalted));
    QMaterialIcon *icons = QMaterialIcon::instance();
    icons->setActionIcon(vmRunState == VmRunning ? QStringLiteral("cancel") : QStringLiteral("input"),
                         ui->actionLaunch);
    ui->actionStart_Debugging->setEnabled(vmRunState != VmDebugging);
}

// ---- Connecting ----

bool VyASMWindow::ensureLocalEmulator(bool showProgress)
{
    if (localDebugger->state() == QProcess::Running && localDebugger->isListening())
        return true;
    if (!showProgress) {
        localDebugger->start();
        return true;
    }
    // The dialog is held by a guarded pointer because the wait below lets events run, during which
    // it may be deleted; hence the tests before each later use.
    QPointer<QProgressDialog> progress = new QProgressDialog(this);
    progress->setRange(0, 100);
    progress->setValue(1);
    progress->setLabelText(tr("Emulator initialization"));
    progress->setWindowModality(Qt::WindowModal);
    progress->open();
    // A process that is still starting up, or runs without listening yet, is not started a second
    // time: the loop simply waits for it.
    if (localDebugger->state() == QProcess::NotRunning)
        localDebugger->start();
    // Ready means listening on its port, not merely started; a process that
    // exits ends the wait at once.
    for (int step = 1; step <= emulatorWaitSteps; ++step) {
        if (localDebugger->state() == QProcess::NotRunning || localDebugger->isListening())
            break;
        delay(emulatorWaitStepMs);
        if (progress)
            progress->setValue(qMin(99, step));
    }
    if (progress) {
        progress->setValue(100);
        progress->deleteLater();
    }
    const bool ready = localDebugger->state() == QProcess::Running && localDebugger->isListening();
    if (!ready) {
        const QString reason = localDebugger->failureText();
        // A port in use has been told already, with what to do about it.
        if (!localDebugger->cannotListen())
            logError(reason.isEmpty() ? tr("The emulator did not start listening on its port") : reason);
        // A process that runs but did not get as far as listening is stopped, so that the next
        // attempt does not find it in the way.
        if (localDebugger->state() != QProcess::NotRunning)
            localDebugger->stop(false);
    }
    return ready;
}

// Serves as a toggle: with a connection it disconnects, without one it lets the user choose a
// device and opens it. The relay action arrives here as well and is told apart by the sender.
void VyASMWindow::on_actionConnect_triggered()
{
    if (messenger) {
        // The user ends the connection: what it cuts off is still told.
        const QString interrupted = interruptedOperation();
        if (!interrupted.isEmpty())
            logError(tr("The connection to the device was closed: %1").arg(interrupted));
        closeConnection();
        return;
    }
    // Kept in a local until the connection is open, because usb_disconnected below clears relayed.
    const bool remote = sender() == ui->actionRemote;

    ConnectionWidget selection(this);
    selection.addDevices(VyHalAbstractMessenger::VY_HAL_HID, VyHalHidMessenger::availableDevices());
    selection.addDevices(VyHalAbstractMessenger::VY_HAL_UART, VyHalUartMessenger::availableDevices());
    selection.addDevices(VyHalAbstractMessenger::VY_HAL_TCP, VyHalTCPMessenger::availableDevices());
    // The local emulator is the default choice.
    selection.selectDevice(emulatorDevice(settings));
    if (DialogHook::exec(&selection) != QDialog::Accepted)
        return;

    // Resets everything held about the last device and leaves messenger null. The early returns
    // below rely on this: a failed emulator start or an unknown kind ends with the window in its
    // disconnected state.
    usb_disconnected();
    const QString device = selection.device();
    const bool nrst = selection.nrst();
    switch (selection.kind()) {
    case VyHalAbstractMessenger::VY_HAL_HID: messenger = new VyHalHidMessenger(this); break;
    case VyHalAbstractMessenger::VY_HAL_UART: messenger = new VyHalUartMessenger(this); break;
    case VyHalAbstractMessenger::VY_HAL_TCP:
        if (device == emulatorDevice(settings) && !ensureLocalEmulator(true)) {
            DialogHook::warning(this, tr("Emulator"), tr("There was a problem starting the emulator process."));
            statusBar()->showMessage(tr("Emulator process failure"));
            return;
        }
        messenger = new VyHalTCPMessenger(this);
        break;
    case VyHalAbstractMessenger::VY_HAL_UDP: messenger = new VyHalUDPMessenger(this); break;
    default: statusBar()->showMessage(tr("Unknown device")); return;
    }

    // Events run while the connection opens, and the messenger may be deleted during that time.
    // This guarded pointer then turns null, whereas the plain member may not be relied on.
    QPointer<VyHalAbstractMessenger> opening = messenger;
    QProgressDialog progress(this);
    progress.setRange(0, 1);
    progress.setValue(0);
    progress.setLabelText(tr("Connecting to %1").arg(device));
    progress.setWindowModality(Qt::WindowModal);
    // The signals can arrive before the loop is entered, from open() or processEvents(), and
    // quitting a loop that does not run yet has no effect. These flags remember such an early
    // result so that the wait is skipped.
    bool cancelled = false;
    bool ended = false;
    // Also the context object of the lambdas below, which capture locals by reference. It is
    // declared after progress and the flags, so it is destroyed before them and takes the
    // connections with it.
    QEventLoop wait;
    connect(messenger, &VyHalAbstractMessenger::connected, &wait, [&]() {
        ended = true;
        progress.setValue(1);
        wait.quit();
    });
    connect(messenger, &VyHalAbstractMessenger::disconnected, &wait, [&]() {
        ended = true;
        wait.quit();
    });
    connect(&progress, &QProgressDialog::canceled, &wait, [&]() {
        cancelled = true;
        if (opening)
            opening->close();
        wait.quit();
    });
    // A refused connection shows as a socket error without a disconnection.
    QTimer errorPoll;
    errorPoll.setInterval(50);
    connect(&errorPoll, &QTimer::timeout, &wait, [&]() {
        // A socket reports UnknownSocketError until something else has gone wrong, so another
        // value on a TCP connection that is not open means the attempt has failed and waiting on
        // would be pointless.
        if (!opening || (opening->kind() == VyHalAbstractMessenger::VY_HAL_TCP && !opening->isOpen() &&
                         opening->error() != QAbstractSocket::UnknownSocketError))
            wait.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);
    progress.open();

    // True from open() means only that the attempt has begun; the connection may complete later.
    // Hence the wait, limited by openWaitMs, and the final test of isOpen().
    bool ok = messenger->open(device);
    if (ok) {
        QCoreApplication::processEvents();
        if (opening && !cancelled && !ended && !opening->isOpen()) {
            errorPoll.start();
            limit.start(openWaitMs);
            wait.exec();
        }
        ok = opening && !cancelled && opening->isOpen();
    }
    progress.reset();
    if (!ok) {
        if (opening) {
            // The reason is fetched while the messenger still exists. A cancelled attempt is not
            // logged, since the user ended it.
            const QString reason = opening->errorString();
            opening->disconnect(this);
            opening->deleteLater();
            if (!cancelled && !reason.isEmpty())
                logError(tr("Connection to %1 failed: %2").arg(device, reason));
        }
        messenger = nullptr;
        statusBar()->showMessage(tr("Connection failed"));
        return;
    }
    relayed = remote;
    usb_connected(nrst);
}

// Disconnecting the signals must come before close(), or the closing would reach usb_disconnected
// as a lost connection. The cleanup is then called directly and also runs when there is no
// messenger.
void VyASMWindow::closeConnection()
{
    if (messenger) {
        // Not a loss: the window ends the connection itself.
        messenger->disconnect(this);
        messenger->close();
    }
    usb_disconnected();
}

void VyASMWindow::usb_connected(bool nrst)
{
    exchange.finish();
    if (!messenger)
        return;
    // Unique connections keep a second call for the same messenger from delivering each packet or
    // disconnection twice.
    connect(messenger, &VyHalAbstractMessenger::dataReady, this, &VyASMWindow::msg_ready, Qt::UniqueConnection);
    connect(messenger, &VyHalAbstractMessenger::disconnected, this, &VyASMWindow::usb_disconnected,
            Qt::UniqueConnection);
    connect(messenger, &VyHalAbstractMessenger::oversizedFrame, this, &VyASMWindow::reportOversizedFrame,
            Qt::UniqueConnection);
    statusAddress.clear();
    statusBattery.clear();
    showDeviceStatus();
    messenger->setPollInterval(100);
    progressBusy(tr("Device info query"));
    deviceInfoText = tr("Connected to <b>%1</b><br><br>").arg(richEscape(messenger->device()));
    // The device's address is not known yet, so the first query goes to everyone. Equal addresses
    // also make sendPacket use Broadcast as the source.
    deviceAddress = relayAddress = Broadcast;
    nextDeviceAddress = -1;
    // Nothing of the previous device is shown for this one.
    configData.clear();
    configSize = 0;
    scriptSize = 0;
    firmwareText.clear();
    auxInfoText.clear();
    dfuTransport = messenger->transport();
    dfuProduct = dfuTransport == QLatin1String("usb") ? QStringLiteral("IO DFU") : QString();
    int startDelay = connectDelayMs;
    if (nrst) {
        sendCommand(CmdVmControl, VmStop);
        startDelay = connectResetDelayMs;
    }
    // The halt's answer is not awaited: the sequence starts after the wait.
    exchange.finish();
    // One wait per connection: a new connection restarts it.
    connectTimer.start(startDelay);
}

// Starts the query sequence after the delay set in usb_connected. The connection may have ended
// during that delay, so it is checked again first.
void VyASMWindow::usb_post_connected()
{
    if (!messenger || !messenger->isOpen())
        return;
    QMaterialIcon *icons = QMaterialIcon::instance();
    icons->setActionIcon(QStringLiteral("power_settings_new"), ui->actionConnect,
                         icons->color(QMaterialIcon::Success));
    ui->actionConnect->setToolTip(tr("Disconnect"));
    connectionStatus->setStatus(QStringLiteral("phonelink"), QMaterialIcon::Success, tr("Connected"));
    ui->actionRemote->setEnabled(false);
    // The state must be set before the request is sent: dispatchPacket accepts a reply from any
    // source only in these states, and deviceAddress is still Broadcast.
    if (relayed) {
        logInfo(tr("Query the relay device"));
        exchange.moveTo(RelayQuery);
    } else {
        logInfo(tr("Get the device address"));
        exchange.moveTo(AddressQuery);
    }
    if (!sendCommand(CmdInfo, InfoAddress)) {
        // Nothing will answer: the sequence ends rather than wait for ever.
        exchange.finish();
        progressHide();
        reportTransmissionError(tr("Packet submission failure"));
    }
}

// Describes what the running operation leaves behind on the device, or returns an empty text when
// idle. It reads the live state of the exchange, so it must be called before the exchange is
// stopped or finished.
QString VyASMWindow::interruptedOperation() const
{
    QString interrupted;
    switch (operationState()) {
    case Idle:
        break;
    case RelayQuery:
    case RemoteScan:
    case AddressQuery:
    case InfoQuery:
    case ConfigRead:
    case ScriptInfo:
        interrupted = tr("the connection sequence was interrupted; the device was only queried");
        break;
    case Upload:
        interrupted = tr("the upload was interrupted before the configuration was written; the device's script "
                         "may be halted and its configuration erased");
        break;
    case ConfigWrite:
        interrupted = tr("the upload was interrupted while the configuration was written; the device's "
                         "configuration is erased or incomplete and it has no usable script");
        break;
    case ScriptWrite: {
        if (exchange.settling()) {
            interrupted = tr("the upload was interrupted after all %1 script bytes were confirmed, while the "
                             "device's last replies were checked")
                              .arg(scriptImage.size());
            break;
        }
        // Every chunk before the one in flight was confirmed.
        const quint32 confirmed = exchange.awaiting() ? exchange.awaitedArgument() : writeOffset;
        interrupted = tr("the upload was interrupted after %1 of %2 script bytes were confirmed; the device has "
                         "the new configuration but an incomplete script")
                          .arg(confirmed)
                          .arg(scriptImage.size());
        break;
    }
    case FactoryReset:
        interrupted = tr("the factory reset was interrupted; the device's configuration may or may not be reset");
        break;
    case VmStart:
    case VmHalt:
    case DebugStart:
        interrupted = tr("starting or stopping the script was interrupted; the script may be running or halted");
        break;
    default:
        interrupted = tr("debugging was interrupted; the device's script is halted where the last command "
                         "left it");
        break;
    }
    return interrupted;
}

void VyASMWindow::reportConnectionLoss()
{
    const QString interrupted = interruptedOperation();
    const QString lost = tr("The connection to the device was lost");
    logError(interrupted.isEmpty() ? lost : lost + QStringLiteral(": ") + interrupted);
}

// The common end of a connection, reached by the messenger's own signal, from closeConnection, or
// before a new connection is opened. It works without a messenger too, so calling it twice does no
// harm. The loss is reported first, because the report reads the state that stopWaiting may
// change.
void VyASMWindow::usb_disconnected()
{
    // Called by the messenger's signal, the connection was lost, not ended.
    if (messenger && sender() == messenger)
        reportConnectionLoss();
    exchange.stopWaiting();
    connectTimer.stop();
    timeSyncTimer.stop();
    pingTimer.stop();
    ui->projectPage->setMemoryLimits(0, 0);
    relayed = false;
    deviceKind = 255;
    vmRunState = VmUnknown;
    // The next connection may hold another script.
    listingCurrent = false;
    chunkConfirmations.clear();
    deviceAddress = relayAddress = Broadcast;
    nextDeviceAddress = -1;
    // Nothing of this device is shown for the next one.
    firmwareText.clear();
    statusAddress.clear();
    statusBattery.clear();
    removeConfigWidget();
    if (messenger) {
        messenger->disconnect(this);
        // This may run inside a signal of the messenger, so the object is deleted later rather
        // than at once. Clearing the pointer ends the loop in msg_ready and must come before
        // updateDeviceActions, which takes a null messenger as "not connected".
        messenger->deleteLater();
        messenger = nullptr;
    }
    updateDeviceActions();
    showDeviceStatus();
    QMaterialIcon *icons = QMaterialIcon::instance();
    icons->setActionIcon(QStringLiteral("power_settings_new"), ui->actionConnect, icons->color(QMaterialIcon::Error));
    ui->actionConnect->setToolTip(tr("Connect"));
    connectionStatus->setStatus(QStringLiteral("phonelink_off"), QMaterialIcon::Warning, tr("Not connected"));
    ui->actionRemote->setEnabled(true);
    progressHide();
}

// Bypasses sendCommand on purpose of the wait: one registered reply would not fit a broadcast that
// several devices may answer. The answers are gathered in dispatchPacket while the state is
// RemoteScan.
void VyASMWindow::sendRemotePing()
{
    VyHalPacket packet;
    packet.setFrameControl(0);
    packet.setDstPort(ControlPort);
    packet.setSrcPort(HostPort);
    packet.setDestination(Broadcast);
    packet.setSource(relayAddress);
    packet.setPayload(makeCommandPayload(CmdInfo, InfoFirmware), keyOf(packetKey));
    if (messenger)
        messenger->send(packet);
}

void VyASMWindow::ping_timeout()
{
    if (operationState() != RemoteScan)
        return;
    // Ending the scan before the dialogs freezes the list: a late answer no longer meets the
    // RemoteScan state and so cannot add an entry while the user is choosing.
    exchange.finish();
    if (remoteDevices.isEmpty()) {
        DialogHook::warning(this, tr("Remote Access"), tr("No remote devices have been found."));
        relayed = false;
        if (messenger)
            closeConnection();
        return;
    }
    QStringList items;
    for (const RemoteDevice &entry : remoteDevices)
        items << QStringLiteral("%1: %2").arg(deviceAddressText(entry.address), entry.text);
    QInputDialog dialog(this);
    dialog.setWindowTitle(tr("Remote Access"));
    dialog.setLabelText(tr("Select remote device:"));
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    dialog.setTextValue(items.first());
    // The connection can go away while the dialog is open, so an accepted choice counts only if
    // there is still a messenger to use it with.
    if (DialogHook::exec(&dialog) != QDialog::Accepted || !messenger) {
        DialogHook::warning(this, tr("Remote Access"), tr("Remote connection aborted."));
        relayed = false;
        if (messenger)
            closeConnection();
        return;
    }
    const QString chosen = dialog.textValue();
    // The choice comes back as text and is matched by building the same text again, so both
    // formats must stay alike. Each text starts with the address and the scan keeps one entry per
    // address, which tells two devices with the same firmware text apart.
    for (const RemoteDevice &entry : remoteDevices) {
        if (QStringLiteral("%1: %2").arg(deviceAddressText(entry.address), entry.text) == chosen) {
            // Only deviceAddress moves to the chosen device. relayAddress stays, and from this
            // difference sendPacket knows to send the relay's address as the source.
            deviceAddress = entry.address;
            break;
        }
    }
    exchange.moveTo(InfoQuery);
    logInfo(tr("Requesting the device capabilities info"));
    if (!sendCommand(CmdInfo, InfoCapabilities)) {
        exchange.finish();
        reportWriteError(tr("Communication error"));
    }
}

void VyASMWindow::showDeviceStatus()
{
    // The address and battery parts are kept apart, so either can be updated without rebuilding
    // the other; with both empty the label is blank.
    statusText->setText(statusAddress + statusBattery);
}

void VyASMWindow::connectionEstablished()
{
    logInfo(tr("Connected to %1").arg(deviceAddressText(deviceAddress)));
    if (Preferences::TimeSync.read(settings))
        timeSyncTimer.start(timeSyncDelayMs);
}

// The checks run from harmless to final: nothing is sent to the device until the connection, the
// capability, a running write and the user's unsaved work have all been dealt with.
void VyASMWindow::on_actionFirmware_Update_triggered()
{
    if (!messenger)
        return;
    if (!(capabilities & CapUpgradable)) {
        DialogHook::warning(this, tr("Firmware Update"), tr("This device does not support firmware update"));
        return;
    }
    // The reboot would cut off a write (an upload, a factory reset) half
    // way: it waits for the write's end.
    if (writingToDevice() && refuseWhenBusy())
        return;
    // The IDE ends for the updater: what the user wrote is asked about
    // first, before the device is rebooted (the connection may have ended
    // while the user answered).
    if (!settleProjectBeforeExit() || !messenger)
        return;
    exchange.finish();
    logInfo(tr("Rebooting the device into the firmware upgrade mode"));
    // The answer is not waited for: the connection is closed straight after the request, through
    // closeConnection, so the reboot is not reported as a lost connection.
    sendCommand(CmdSystem, SysFirmwareUpdate);
    closeConnection();
    QCoreApplication::exit(255);
}
