// The device link against the real emulator: velmora-zdb started by the
// window on a free loopback port, the whole connection sequence, the
// configuration record read, written back and read again, the clock, the
// reboot and the factory reset. Pictures of Device Setup light and dark.
#include "AppIdentity.h"
#include "ConnectionWidget.h"
#include "Gallery.h"
#include "Scenario.h"
#include "ShellResources.h"
#include "VYPLCConfigV2Widget.h"
#include "Vy16AddressEdit.h"
#include "WindowFixture.h"

#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QMessageBox>
#include <QProgressBar>
#include <QSettings>
#include <QStatusBar>
#include <QTcpServer>
#include <QTest>

#include <memory>

// Drives the device link through the main window against an emulator process that the window
// starts itself. Qt Test calls init() and cleanup() around each test slot, so a test begins with a
// new fixture and opens its window through startWindow(); window and probe point into that
// fixture. Dialog answers are queued before the action that raises the dialogs, and the recorded
// dialogs are compared afterwards. Results are read through the probe, largely from a log that
// keeps growing from one connection to the next.
class DeviceEmulatorTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> fixture;
    VyASMWindow *window = nullptr;
    VyASMWindowDeviceProbe *probe = nullptr;
    // Port expected in the address of the chosen device. startWindow() takes it from the fixture;
    // portInUse() replaces it with the occupied one.
    int port = 0;

    DialogRecorder &dialogs() { return fixture->dialogs(); }
    void startWindow()
    {
        // The choice of the emulator comes first, so that the port read next and the window opened
        // after it belong to that choice.
        QVERIFY(fixture->useEmulator());
        port = fixture->emulatorPort();
        WindowFixture::WindowOptions options;
        options.shortWaits = true;
        window = &fixture->openWindow(options);
        probe = &fixture->probe();
    }
    // Connects through the selection dialog, accepting its default choice.
    void connectDefault()
    {
        QVERIFY(fixture->connectEmulator());
        QCOMPARE(fixture->chosenDevice(), QStringLiteral("127.0.0.1:%1").arg(port));
    }
    void stopWindow()
    {
        // The window is closed but not yet destroyed, because the next line still asks the process
        // state through the probe. The emulator has to be gone by the time close() returns;
        // nothing waits for it here.
        window->close();
        QCOMPARE(probe->emulator()->state(), QProcess::NotRunning);
        fixture->destroyWindow();
        // Both pointers are cleared so that cleanup() does not stop the window a second time and
        // none of them outlives it.
        probe = nullptr;
        window = nullptr;
    }
    void pictures(const QString &look);

private slots:
    void initTestCase()
    {
        // A QSettings built without arguments, as in portInUse(), finds its storage by these two
        // names, so they are set before the first test runs.
        QCoreApplication::setOrganizationName(QStringLiteral(ZORV_IDE_ORGANISATION));
        QCoreApplication::setApplicationName(QStringLiteral(ZORV_IDE_APPLICATION));
        initShellResources();
    }
    void init()
    {
        ZORV_SCENARIO_INIT();
        fixture = std::make_unique<WindowFixture>();
        QVERIFY(fixture->isValid());
    }
    void cleanup()
    {
        // Null when the test ended before startWindow() had opened a window.
        if (window)
            stopWindow();
        // Compared after the window has closed, so that a box raised by closing counts too, and
        // before reset(), since dialogs() reaches through the fixture.
        QCOMPARE(dialogs().unexpectedCount(), 0);
        fixture.reset();
    }

    // Qt Test runs these slots in the order of their declaration. Each gets its own fixture, so
    // none relies on what an earlier one left in the window.
    void connectConfigureAndReset();
    void emulatorThatExits();
    void portInUse();
    void lightLook();
    void darkLook();
};

void DeviceEmulatorTest::connectConfigureAndReset()
{
    startWindow();
    connectDefault();
    auto &p = *probe;
    // The checks from here on do not wait: connectDefault() has to return with the connection
    // sequence already finished.
    QVERIFY(p.log().contains(QStringLiteral("The device does not have a script")));
    QCOMPARE(p.vmRunState(), int(VyASMWindow::VmHalted));
    QVERIFY(p.ui()->progressBar->isHidden());
    QCOMPARE(p.capabilities(), quint32(0x704));
    const QString info = p.deviceInfoText();
    QVERIFY2(info.contains(QStringLiteral("Connected to <b>127.0.0.1:%1</b>").arg(port)), qPrintable(info));
    const QString address = deviceAddressText(p.deviceAddress());
    QVERIFY(p.log().contains(QStringLiteral("Connected to ") + address));
    QVERIFY(info.contains(QStringLiteral("Device address: %1<br>").arg(address)));
    QVERIFY(info.contains(QStringLiteral("Device connection: TCP<br>")));
    QVERIFY(info.contains(QStringLiteral("<li>Device can execute ZORV scripts</li>")));
    QVERIFY(info.contains(QStringLiteral("Device UUID: EMU") + QString(26, QLatin1Char('0'))));
    QVERIFY(info.contains(QStringLiteral("Firmware: ZOD-UDI (Dec 16 2020) 0.1o<br>")));
    QVERIFY(info.contains(QStringLiteral("GPIO Mapping")));
    QCOMPARE(p.gpioMap().value(QStringLiteral("IO5")), QStringLiteral("PA4"));
    QVERIFY(p.statusText().contains(QStringLiteral("Address: ") + address));
    QVERIFY(p.statusText().contains(QStringLiteral("Battery: 100%")));
    QCOMPARE(p.configData().size(), 8);

    // The version-2 record on Device Setup; a new address written back.
    auto *page = qobject_cast<VYPLCConfigV2Widget *>(p.configWidget());
    // The cast gives null for a page of another class, which has to end the test before the
    // address field is looked up.
    QVERIFY(page);
    p.ui()->actionDevice_Setup->trigger();
    QVERIFY(p.ui()->deviceInfoBrowser->toPlainText().contains(QStringLiteral("Device UUID: EMU")));
    page->findChild<Vy16AddressEdit *>(QStringLiteral("cfg_addressEdit"))->setAddress(0x0123);
    // The state is set before the request goes out, so that the reply is handled as part of an
    // upload. The wait for Idle alone would not tell success from failure; the three log lines
    // after it do.
    p.setState(VyASMWindow::Upload);
    QVERIFY(p.sendCommand(1, 5));
    QTRY_COMPARE_WITH_TIMEOUT(p.state(), int(VyASMWindow::Idle), 5000);
    QVERIFY(p.log().contains(QStringLiteral("The device uses the configuration version 2")));
    QVERIFY(p.log().contains(QStringLiteral("The configuration data has been erased")));
    QVERIFY(p.log().contains(QStringLiteral("Configuration data has been written to the device")));

    // The device now answers from 0123h; the window follows it.
    p.ui()->actionTime_Sync->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(p.log().contains(QStringLiteral("The device clock has been synchronized")), 5000);
    QCOMPARE(p.deviceAddress(), quint16(0x0123));
    QCOMPARE(dialogs().records().size(), 1); // the selection dialog only
    fixture->resetDialogs();

    // Disconnect and connect again: the record read back holds the address.
    p.ui()->actionConnect->trigger();
    // Triggering the action while connected disconnects at once, so there is nothing to wait for.
    QVERIFY(!p.messenger());
    connectDefault();
    QVERIFY(p.log().contains(QStringLiteral("Connected to 0123h")));
    // The page is asked for again, as the pointer from the first connection need not be valid
    // after a reconnect.
    page = qobject_cast<VYPLCConfigV2Widget *>(p.configWidget());
    QVERIFY(page);
    QCOMPARE(page->findChild<Vy16AddressEdit *>(QStringLiteral("cfg_addressEdit"))->address(), quint16(0x0123));

    // Reboot: no reply is awaited.
    p.ui()->actionReboot_Device->trigger();
    QVERIFY(!p.replyTimer().isActive());
    QVERIFY(p.log().contains(QStringLiteral("Rebooting the device")));

    // Factory reset: 6/0, then the reboot; the device takes a new address
    // and the next request still gets through.
    dialogs().press(QMessageBox::Yes);
    p.ui()->actionReset_Device->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(p.state(), int(VyASMWindow::Idle), 5000);
    QVERIFY(!p.replyTimer().isActive());
    // The log already holds this line from the earlier synchronization, so looking for the text
    // would succeed at once. The count is taken first and has to grow by one: with 1 line before,
    // the wait ends at 2.
    const int synced = p.log().count(QStringLiteral("The device clock has been synchronized"));
    p.ui()->actionTime_Sync->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(p.log().count(QStringLiteral("The device clock has been synchronized")), synced + 1,
                              5000);
    QVERIFY(p.messenger());
}

void DeviceEmulatorTest::emulatorThatExits()
{
    // A program that exits at once stands for an emulator that cannot run:
    // the attempt ends at once with a clear message, no messenger is made.
    startWindow();
    // This program ignores its arguments and exits with a failure code, so the process starts but
    // never listens. It is set after the window opens and before the connection attempt that runs
    // it.
    probe->emulator()->setProgram(QStringLiteral("/bin/false"));
    dialogs().accept();
    dialogs().press(QMessageBox::Ok);
    probe->ui()->actionConnect->trigger();
    // The first record is the selection dialog, the second the failure box; the attempt is over
    // when trigger() returns.
    QCOMPARE(dialogs().records().size(), 2);
    QCOMPARE(dialogs().records().last().title, QStringLiteral("Emulator"));
    QCOMPARE(dialogs().records().last().text, QStringLiteral("There was a problem starting the emulator process."));
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Emulator process failure"));
    QVERIFY(!probe->messenger());
    QCOMPARE(probe->emulator()->state(), QProcess::NotRunning);
}

void DeviceEmulatorTest::portInUse()
{
    // Another program holds the emulator's port: the box, and one log line
    // naming the port and where to change it.
    QTcpServer occupant;
    // Port 0 lets the system pick a free port. The server stays in scope to the end of the test,
    // so the port is held during the whole attempt.
    QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
    startWindow();
    port = occupant.serverPort();
    // Stored after the window has opened: the selection dialog has to offer the port as it is set
    // at the time of connecting.
    QSettings().setValue(QStringLiteral("RemoteTCP/EMUPort"), port);
    QString chosenDevice;
    dialogs().answer([&chosenDevice](QDialog *dialog) {
        if (auto *selection = qobject_cast<ConnectionWidget *>(dialog))
            chosenDevice = selection->device();
        dialog->accept();
        return int(QDialog::Accepted);
    });
    dialogs().press(QMessageBox::Ok);
    probe->ui()->actionConnect->trigger();
    QCOMPARE(chosenDevice, QStringLiteral("127.0.0.1:%1").arg(port));
    QCOMPARE(dialogs().records().size(), 2);
    QCOMPARE(dialogs().records().last().text, QStringLiteral("There was a problem starting the emulator process."));
    QCOMPARE(probe->emulator()->state(), QProcess::NotRunning);
    QVERIFY(!probe->messenger());
    // Whatever was still queued reaches the log too.
    QCoreApplication::processEvents();
    const QString log = probe->log();
    const QStringList lines = log.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList told = lines.filter(QStringLiteral("cannot listen"));
    // The failure is told once. The checks below rule out further lines about the same process,
    // such as its crash or its exit code.
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(QStringLiteral("127.0.0.1:%1").arg(port)) &&
                 told.first().contains(QString::fromUtf8("Edit \u2192 Preferences \u2192 Emulator")),
             qPrintable(told.first()));
    QVERIFY2(!log.contains(QStringLiteral("crashed")), qPrintable(log));
    QVERIFY2(!log.contains(QStringLiteral("finished with code")), qPrintable(log));
    QVERIFY2(!log.contains(QStringLiteral("Return value")), qPrintable(log));
}

void DeviceEmulatorTest::pictures(const QString &look)
{
    startWindow();
    connectDefault();
    Gallery gallery(look);
    probe->ui()->actionDevice_Setup->trigger();
    // An empty result counts as a picture that was not saved.
    QVERIFY(!gallery.save(window, QStringLiteral("device-setup-emulator")).isEmpty());
    QVERIFY(!gallery.save(probe->ui()->deviceConfigGroup, QStringLiteral("device-configuration-group")).isEmpty());
}

void DeviceEmulatorTest::lightLook()
{
    // The look is chosen before pictures() opens the window, so the window is built with it.
    WindowFixture::useLook(false);
    pictures(QStringLiteral("light"));
}

void DeviceEmulatorTest::darkLook()
{
    WindowFixture::useLook(true);
    pictures(QStringLiteral("dark"));
}

// Supplies main(). The moc file is included below because the class with Q_OBJECT is defined in
// this source file and not in a header.
QTEST_MAIN(DeviceEmulatorTest)
#include "tst_device_emulator.moc"
