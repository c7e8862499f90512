#ifndef WINDOWPROBE_H
#define WINDOWPROBE_H

// Gives a test's loopback messenger to the main window and routes received
// packets to the message page and the chat the way the window's packet
// dispatcher does: only packets for host port 2, by their source port.

#include "MessageFieldCodec.h"
#include "VyASMWindow.h"
#include "VyHalAbstractMessenger.h"
#include "VyHalPacket.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QTextBrowser>
#include <QThread>

#include <algorithm>
#include <functional>

class VyASMWindowProbe
{
public:
    static void attach(VyASMWindow &window, VyHalAbstractMessenger *messenger, quint16 device, quint16 relay)
    {
        window.messenger = messenger;
        window.deviceAddress = device;
        window.relayAddress = relay;
        window.operationState = VyASMWindow::Idle;
    }
    // The test owns the messenger: take it back before the window goes.
    static void detach(VyASMWindow &window) { window.messenger = nullptr; }
    static void setOperationState(VyASMWindow &window, int state) { window.operationState = state; }
    static void setPacketKey(VyASMWindow &window, const VyHalKey &key)
    {
        std::copy(key.begin(), key.end(), window.packetKey);
    }

    static void dispatch(VyASMWindow &window, const VyHalPacket &packet)
    {
        if (packet.dstPort() != 2)
            return;
        const QByteArray payload = packet.payload();
        switch (packet.srcPort()) {
        case 0:
            window.showDeviceText(payload, MessageFieldCodec::isPrintable(payload));
            break;
        case 1:
            if (window.operationState == VyASMWindow::Idle && payload.size() >= 3 &&
                packet.source() == window.deviceAddress)
                window.showMcReply(packet);
            break;
        case 2:
            if (!window.checkChatReceipt(packet))
                window.receiveChatMessage(packet, false, false);
            break;
        case 3:
            window.showHalReply(packet);
            break;
        default:
            break;
        }
    }

    // Deciphers and routes every packet the messenger has queued; returns how many.
    static int pump(VyASMWindow &window, VyHalAbstractMessenger &messenger)
    {
        int count = 0;
        while (messenger.pendingCount() > 0) {
            VyHalPacket packet = messenger.takePacket();
            if (packet.encrypted()) {
                VyHalKey key;
                std::copy(window.packetKey, window.packetKey + 8, key.begin());
                packet.decrypt(key);
            }
            dispatch(window, packet);
            ++count;
        }
        return count;
    }

    static QString chatHtml(VyASMWindow &window)
    {
        return window.buildChatHtml(window.findChild<QListWidget *>(QStringLiteral("chatBrowser")));
    }
};

// Runs the event loop until the condition holds or the time is up.
inline bool waitFor(const std::function<bool()> &condition, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

inline QString logText(VyASMWindow &window)
{
    return window.findChild<QTextBrowser *>(QStringLiteral("logBrowser"))->toPlainText();
}

#endif // WINDOWPROBE_H
