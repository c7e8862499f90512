/*
 * Lets tests work the window's device logic without hardware, at two levels. RecordingMessenger
 * stands in for the transport: packets the window sends collect in a list, and deliver() queues
 * one and signals its arrival. The probe goes below that, calling the reply handlers directly with
 * raw bytes and returning the NextRequest each one filled in. Its accessors mostly return
 * references into the window, so a test can set up a state, drive one handler and read the result
 * from the same object.
 */
#pragma once

// Test access to the device half of the main window: its state, its reply
// handlers and its timers, so tests drive the handlers with data and read
// what they decided. Also a messenger that records what the window sends
// and hands it packets as a transport would.

#include "ExchangeAccess.h"
#include "VyASMWindow.h"
#include "VyASMWindowForm.h"
#include "VyDeviceProtocol.h"
#include "VyHalAbstractMessenger.h"
#include "VyHalPacket.h"
#include "ZorvDisassembler.h"
#include "ZorvLocalDebugger.h"

#include <QLabel>
#include <QList>
#include <QTextBrowser>
#include <QTimer>

// Starts out open, so a test can attach it without calling open() first. No real traffic takes
// place: packets are kept in memory, and the error state is constantly 0 with an empty text.
class RecordingMessenger : public VyHalAbstractMessenger
{
    Q_OBJECT

public:
    explicit RecordingMessenger(QObject *parent = nullptr) : VyHalAbstractMessenger(parent) {}

    // Accepts any device and succeeds at once. m_open is set before connected() is emitted, so a
    // directly connected slot already sees isOpen() as true.
    bool open(const QVariant &device) override
    {
        m_device = device.toString();
        m_open = true;
        emit connected();
        return true;
    }
    bool isOpen() const override { return m_open; }
    // Later sends fail until open() is called again; packets already recorded stay in the list.
    void close() override { m_open = false; }
    QString device() const override { return m_device; }
    int kind() const override { return m_kind; }
    QString transport() const override { return QStringLiteral("network"); }
    int error() const override { return 0; }
    QString errorString() const override { return QString(); }
    int pollInterval() const override { return m_poll; }
    void setPollInterval(int ms) override { m_poll = ms; }
    // Does not wait: the timeout is ignored and the answer is whether a packet is queued already.
    // A test must therefore deliver its packets before the window asks for them.
    bool waitForPacket(int) override { return pendingCount() > 0; }

    // Hands a packet to the window as if it had arrived.
    void deliver(const VyHalPacket &packet)
    {
        // Queued before the signal, because a directly connected slot runs inside the emit and
        // must find the packet there.
        enqueue(packet);
        emit dataReady();
    }

    QList<VyHalPacket> sent;
    // Set to make send() fail while the messenger still reports itself open.
    bool refuse = false;
    // Public so that a test can choose the transport kind the window sees.
    int m_kind = VY_HAL_TCP;

public slots:
    bool send(const VyHalPacket &packet) override
    {
        // A refused packet is not recorded, so the list holds just those for which the window was
        // told true.
        if (refuse || !m_open)
            return false;
        sent << packet;
        return true;
    }

private:
    QString m_device = QStringLiteral("test:1");
    bool m_open = true;
    int m_poll = 0;
};

// A control reply from `source` to the host.
inline VyHalPacket controlReply(quint16 source, quint8 command, quint16 argument, const QByteArray &data = {},
                                quint8 port = VyDevice::ControlPort)
{
    VyHalPacket packet;
    packet.setFrameControl(0);
    packet.setSrcPort(port);
    packet.setDstPort(VyDevice::HostPort);
    packet.setSource(source);
    // Both address fields carry `source`; the direction towards the host shows in the destination
    // port.
    packet.setDestination(source);
    packet.setPayload(VyDevice::makeCommandPayload(command, argument, data), VyHalKey{});
    return packet;
}

// Holds a plain pointer to the window and owns nothing, so the window must outlive the probe and
// any reference taken from it.
class VyASMWindowDeviceProbe
{
public:
    using Next = VyASMWindow::NextRequest;

    explicit VyASMWindowDeviceProbe(VyASMWindow *window) : w(window) {}

    Ui::VyASMWindow *ui() const { return w->ui; }
    int state() const { return w->exchange.state(); }
    // Goes through the exchange's own test access, since state() gives just a value to read; the
    // other accessors that return references can be assigned to directly.
    void setState(VyASMWindow::OperationState state) { DeviceExchangeTestAccess::setState(w->exchange, state); }
    DeviceExchange &exchange() { return w->exchange; }
    int &vmRunState() { return w->vmRunState; }
    int &deviceKind() { return w->deviceKind; }
    quint16 &deviceAddress() { return w->deviceAddress; }
    quint16 &relayAddress() { return w->relayAddress; }
    bool &relayed() { return w->relayed; }
    quint32 &capabilities() { return w->capabilities; }
    quint32 &configSize() { return w->configSize; }
    quint32 &scriptRoom() { return w->scriptRoom; }
    quint32 &scriptSize() { return w->scriptSize; }
    quint32 &writeOffset() { return w->writeOffset; }
    QByteArray &configData() { return w->configData; }
    QByteArray &auxData() { return w->auxData; }
    QByteArray &scriptImage() { return w->scriptImage; }
    QString &deviceInfoText() { return w->deviceInfoText; }
    QString &auxInfoText() { return w->auxInfoText; }
    QString &firmwareText() { return w->firmwareText; }
    QMap<QString, QString> &gpioMap() { return w->gpioMap; }
    QWidget *configWidget() const { return w->configWidget; }
    VyHalAbstractMessenger *messenger() const { return w->messenger; }
    QTimer &replyTimer() { return w->exchange.replyTimer(); }
    QTimer &connectTimer() { return w->connectTimer; }
    QTimer &pingTimer() { return w->pingTimer; }
    ZorvLocalDebugger *emulator() const { return w->localDebugger; }
    ZorvDisassembler *disassembler() const { return w->disassembler; }
    QString statusText() const { return w->statusText->text(); }
    QString log() const { return w->ui->logBrowser->toPlainText(); }

    // Replaces the window's wait lengths, in milliseconds, so that tests do not sit through the
    // normal delays. It only stores numbers and starts no timer, so call it before the step that
    // uses them.
    void shortenWaits()
    {
        w->connectDelayMs = 10;
        w->connectResetDelayMs = 20;
        w->timeSyncDelayMs = 10;
        w->emulatorWaitStepMs = 50;
        w->openWaitMs = 5000;
    }

    // Makes `messenger` the window's open transport, as the connect action does.
    void attach(VyHalAbstractMessenger *messenger)
    {
        w->messenger = messenger;
        // The window becomes the Qt parent and deletes the messenger with itself, so pass one
        // allocated with new, or destroy it before the window.
        messenger->setParent(w);
        // Without this connection, deliver() would queue packets that the window is never told
        // about. Calling attach() twice with the same messenger would connect it twice and run
        // msg_ready twice for each signal.
        QObject::connect(messenger, &VyHalAbstractMessenger::dataReady, w, &VyASMWindow::msg_ready);
    }
    // Runs the connection sequence on an open messenger.
    void startSequence(VyHalAbstractMessenger *messenger, bool nrst = false)
    {
        w->messenger = messenger;
        messenger->setParent(w);
        // Unlike attach(), no dataReady connection is made here; the window's own connection
        // routine is run instead, with `nrst` handed on to it.
        w->usb_connected(nrst);
    }

    // This and the handler calls below share one pattern: a fresh NextRequest is passed by
    // pointer, the handler may fill it in, and it is returned as the follow-up the window decided
    // on. Nothing passes through the messenger's queue or dispatchPacket(), so a test can feed
    // short or odd data straight to a handler.
    Next info(quint16 source, quint16 argument, const QByteArray &data)
    {
        Next next;
        w->handleInfoReply(source, argument, bytes(data), data.size(), &next);
        return next;
    }
    Next aux(quint16 offset, const QByteArray &data)
    {
        Next next;
        w->handleAuxDataReply(offset, bytes(data), data.size(), &next);
        return next;
    }
    Next configRead(quint16 offset, const QByteArray &data)
    {
        Next next;
        w->handleConfigReadReply(offset, bytes(data), data.size(), &next);
        return next;
    }
    Next configWrite(quint16 offset, const QByteArray &data)
    {
        Next next;
        w->handleConfigWriteReply(offset, bytes(data), data.size(), &next);
        return next;
    }
    // The data may be left out; the handler then gets a size of 0.
    Next system(quint16 argument, const QByteArray &data = {})
    {
        Next next;
        w->handleSystemReply(argument, bytes(data), data.size(), &next);
        return next;
    }
    Next clock(quint16 argument, const QByteArray &data)
    {
        Next next;
        w->handleClockReply(argument, bytes(data), data.size(), &next);
        return next;
    }
    Next scriptSizeReply(quint16 argument, const QByteArray &data)
    {
        Next next;
        w->handleScriptSizeReply(argument, bytes(data), data.size(), &next);
        return next;
    }
    Next vmState(quint16 argument, const QByteArray &data)
    {
        Next next;
        w->handleVmStateReply(argument, bytes(data), data.size(), &next);
        return next;
    }
    // Takes a whole packet, so the window's own choice of handler is exercised too, unlike the
    // direct handler calls above.
    void dispatch(const VyHalPacket &packet) { w->dispatchPacket(packet); }
    // Shows the device text that waits for its batch now.
    void showDeviceTextBatch() { w->showDeviceTextBatch(); }
    QTimer &deviceTextTimer() { return w->deviceTextTimer; }
    static constexpr int deviceTextBatchLines() { return VyASMWindow::DeviceTextBatchLines; }
    bool sendCommand(quint8 command, quint16 argument, const QByteArray &data = {})
    {
        return w->sendCommand(command, argument, data);
    }
    void setupDeviceConfig() { w->setupDeviceConfig(); }
    void connectionEstablished() { w->connectionEstablished(); }
    void displayCfgInfo() { w->displayCfgInfo(); }
    void updateDeviceActions() { w->updateDeviceActions(); }
    void disassemblyFinished(bool ok) { w->disasm_finished(ok); }
    // Runs the timeout handler at once, so a test need not wait for the timer to fire;
    // pingTimeout() does the same for the ping.
    void timeout() { w->msg_timeout(); }
    void pingTimeout() { w->ping_timeout(); }
    void disconnectDevice() { w->usb_disconnected(); }

private:
    // The pointer refers to the array's own storage and stays valid only while that array lives
    // unchanged. The length travels separately, so zero bytes inside the data are kept.
    static const uchar *bytes(const QByteArray &data) { return reinterpret_cast<const uchar *>(data.constData()); }
    VyASMWindow *w;
};
