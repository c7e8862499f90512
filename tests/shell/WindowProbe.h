#pragma once

// Gives a test's loopback messenger to the main window; received packets go
// through the window's own packet dispatcher.

#include "ExchangeAccess.h"
#include "MessageFieldCodec.h"
#include "TestSupport.h"
#include "VyASMWindow.h"
#include "VyHalAbstractMessenger.h"
#include "VyHalPacket.h"

#include <QListWidget>
#include <QTextBrowser>

#include <algorithm>

class VyASMWindowProbe
{
public:
    static void attach(VyASMWindow &window, VyHalAbstractMessenger *messenger, quint16 device, quint16 relay)
    {
        window.messenger = messenger;
        window.deviceAddress = device;
        window.relayAddress = relay;
        window.exchange.finish();
    }
    // The test owns the messenger: take it back before the window goes.
    static void detach(VyASMWindow &window) { window.messenger = nullptr; }
    static void setOperationState(VyASMWindow &window, VyASMWindow::OperationState state)
    {
        DeviceExchangeTestAccess::setState(window.exchange, state);
    }
    static void setPacketKey(VyASMWindow &window, const VyHalKey &key)
    {
        std::copy(key.begin(), key.end(), window.packetKey);
    }

    // The window's own packet dispatcher.
    static void dispatch(VyASMWindow &window, const VyHalPacket &packet) { window.dispatchPacket(packet); }

    // Takes, deciphers and dispatches every packet the window's messenger has
    // queued, as the window does when the messenger reports data; returns how many.
    static int pump(VyASMWindow &window, VyHalAbstractMessenger &messenger)
    {
        const int count = messenger.pendingCount();
        if (count > 0 && window.messenger == &messenger)
            window.msg_ready();
        return count;
    }

    static QString chatHtml(VyASMWindow &window)
    {
        return window.buildChatHtml(window.findChild<QListWidget *>(QStringLiteral("chatBrowser")));
    }
};

inline QString logText(VyASMWindow &window)
{
    return window.findChild<QTextBrowser *>(QStringLiteral("logBrowser"))->toPlainText();
}
