#pragma once

// A main window for a test with its device around it, and all of it taken
// down again. While the fixture lives the settings and home are a sandbox's,
// every modal box goes to its dialog recorder, and a work folder holds the
// test's files. The window comes when asked (after a test has set settings
// such as the look), with one of the devices the shell tests use:
//
// - the local emulator: velmora-zdb of this build, started by the window on a
//   free loopback port, connected through the selection dialog;
// - a scripted device (FakeDevice) on loopback TCP, connected as the connect
//   action connects a TCP device;
// - a velmora-zdb the fixture runs itself, its messenger handed to the window
//   without the connection sequence (the message page's tests).
//
// and, when asked, a project on the emulator's board package, built. Every wait is bounded; the destructor ends every process the
// fixture or its window started and removes the folders. A move the window's
// device exchange refuses fails the test at once.

#include "DeviceProbe.h"
#include "DialogRecorder.h"
#include "FakeDevice.h"
#include "SettingsSandbox.h"
#include "VyASMWindow.h"
#include "VyHalTCPMessenger.h"

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class WindowFixture
{
public:
    struct WindowOptions
    {
        // Connection delays of a few milliseconds instead of the user's.
        bool shortWaits = false;
        // The reply timer's interval; 0 keeps the window's own.
        int replyTimeoutMs = 0;
        bool show = true;
        // Resized before it is shown; an empty size keeps the window's own.
        QSize size = QSize(1051, 711);
    };

    WindowFixture();
    ~WindowFixture();
    WindowFixture(const WindowFixture &) = delete;
    WindowFixture &operator=(const WindowFixture &) = delete;

    // Sandbox and work folder were made.
    bool isValid() const;

    // Writes the look to the settings and applies it (before openWindow).
    static void useLook(bool dark);

    // ---- The window ----
    VyASMWindow &openWindow(const WindowOptions &options);
    VyASMWindow &openWindow() { return openWindow(WindowOptions()); }
    bool hasWindow() const { return bool(m_window); }
    VyASMWindow &window() { return *m_window; }
    VyASMWindowDeviceProbe &probe() { return *m_probe; }
    // Deletes the window; its emulator child ends with it.
    void destroyWindow();

    DialogRecorder &dialogs() { return *m_dialogs; }
    // A new recorder: the records so far are dropped.
    void resetDialogs();

    QString workPath() const { return m_work.path(); }
    QString workFile(const QString &name) const { return m_work.filePath(name); }

    // The log as the window shows it.
    QString log() const;
    bool idle() const;

    // ---- The local emulator ----
    // A free loopback port in "RemoteTCP/EMUPort"; the window, when it comes,
    // runs velmora-zdb of this build as its emulator and disassembler.
    bool useEmulator();
    int emulatorPort() const { return m_emulatorPort; }
    // Connects through the selection dialog with its default choice (the
    // local emulator) and waits until the connection sequence is over:
    // "Connected to" logged once more, idle, the VM's state known.
    bool connectEmulator(int limitMs = 20000);
    // The device the selection dialog gave the last connectEmulator.
    QString chosenDevice() const { return m_chosenDevice; }
    bool emulatorRunning() const;
    qint64 emulatorPid() const;

    // ---- A scripted device ----
    FakeDevice &device();
    // Opens a TCP messenger to `peer` and runs the window's connection
    // sequence on it (under reset with `nrst`).
    bool connectTo(const FakeDevice &peer, bool nrst = false);
    bool connectDevice(bool nrst = false) { return connectTo(device(), nrst); }

    // ---- velmora-zdb run by the fixture, its messenger given to the window ----
    // Starts "velmora-zdb -e -l info --log-emu -p PORT", connects a TCP
    // messenger, learns the device address and attaches the messenger to the
    // window (which must be open). Packets are not routed by themselves: the
    // test pumps them (VyASMWindowProbe::pump).
    bool attachEmulatorPeer();
    VyHalTCPMessenger &peerMessenger() { return *m_peerMessenger; }
    quint16 peerAddress() const { return m_peerAddress; }
    // velmora-zdb's standard error read since the last call.
    QString peerLog();

    // ---- A project ----
    // Writes `source` as `scriptName` in the work folder, makes project
    // `name` of it on the emulator's board package and opens it.
    bool openProject(const QString &name, const QByteArray &source,
                     const QString &scriptName = QStringLiteral("main.zos"));
    // The Build action; true when the project compiled.
    bool build();
    // Project `name` of a small script that calls a function, prints a line
    // to the PC and then loops, opened and built: the scripted device's tests
    // upload and debug it.
    bool openBuiltProject(const QString &name);

private:
    void stopEmulatorPeer();

    std::unique_ptr<SettingsSandbox> m_sandbox;
    QTemporaryDir m_work;
    std::unique_ptr<DialogRecorder> m_dialogs;
    std::unique_ptr<VyASMWindow> m_window;
    std::unique_ptr<VyASMWindowDeviceProbe> m_probe;
    std::unique_ptr<FakeDevice> m_device;
    int m_emulatorPort = 0;
    QString m_chosenDevice;
    QProcess m_peer;
    std::unique_ptr<VyHalTCPMessenger> m_peerMessenger;
    quint16 m_peerAddress = 0xFFFF;
};
