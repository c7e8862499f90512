// The device link against scripted devices on loopback TCP: a halted
// script, silence, replies of the wrong length or outside the record, and a
// device that drops the connection. Every failure leaves the window idle.
#include "AppIdentity.h"
#include "ConnectionWidget.h"
#include "DeviceProbe.h"
#include "DialogRecorder.h"
#include "FakeDevice.h"
#include "SettingsSandbox.h"
#include "ShellResources.h"
#include "VyHalTCPMessenger.h"

#include <QAction>
#include <QMessageBox>
#include <QProgressBar>
#include <QSettings>
#include <QStatusBar>
#include <QTcpServer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace VyDevice;

class DeviceFakePeerTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SettingsSandbox> sandbox;
    std::unique_ptr<DialogRecorder> dialogs;
    std::unique_ptr<VyASMWindow> window;
    std::unique_ptr<VyASMWindowDeviceProbe> probe;
    std::unique_ptr<FakeDevice> device;

    bool connectToFake(bool nrst = false)
    {
        auto *messenger = new VyHalTCPMessenger;
        QSignalSpy connected(messenger, &VyHalAbstractMessenger::connected);
        if (!messenger->open(device->device()) || !(connected.count() || connected.wait(5000))) {
            delete messenger;
            return false;
        }
        probe->startSequence(messenger, nrst);
        return true;
    }
    QString dialogTexts() const
    {
        QStringList texts;
        for (const auto &record : dialogs->records())
            texts << record.title + QStringLiteral(": ") + record.text;
        return texts.join(QLatin1Char('\n'));
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral(ZORV_IDE_ORGANISATION));
        QCoreApplication::setApplicationName(QStringLiteral(ZORV_IDE_APPLICATION));
        initShellResources();
    }
    void init()
    {
        sandbox = std::make_unique<SettingsSandbox>();
        dialogs = std::make_unique<DialogRecorder>();
        window = std::make_unique<VyASMWindow>();
        probe = std::make_unique<VyASMWindowDeviceProbe>(window.get());
        probe->shortenWaits();
        probe->replyTimer().setInterval(400);
        device = std::make_unique<FakeDevice>();
        QVERIFY(device->port() != 0);
    }
    void cleanup()
    {
        window.reset();
        device.reset();
        QCOMPARE(dialogs->unexpectedCount(), 0);
        dialogs.reset();
        sandbox.reset();
    }

    void haltedScriptCompletesTheConnection();
    void silentDevice();
    void silentAfterTheInformation();
    void badReplies_data();
    void badReplies();
    void shortConfigurationChunks();
    void deviceDropsTheConnection();
    void underResetWithClockSync();
    void refusedConnection();
    void connectThroughTheSelectionDialog();
    void nextDeviceWithoutConfiguration();
};

void DeviceFakePeerTest::haltedScriptCompletesTheConnection()
{
    device->script = FakeDevice::defaultScript(100, 0x800);
    QVERIFY(connectToFake());
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("Connected to 0042h")), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(probe->state(), int(VyASMWindow::Idle), 5000);
    QVERIFY(probe->log().contains(QStringLiteral("The device script occupies 100 bytes")));
    QCOMPARE(probe->vmRunState(), int(VyASMWindow::VmHalted));
    QVERIFY(probe->ui()->progressBar->isHidden());
    QVERIFY(!probe->replyTimer().isActive());
    QVERIFY(probe->ui()->actionUpload->isEnabled());
    QVERIFY(probe->ui()->actionLaunch->isEnabled());
    // The sequence in order.
    QStringList asked;
    for (const QByteArray &request : device->requests)
        asked << QString::fromLatin1(request.left(3).toHex());
    QCOMPARE(asked, QStringList({"010000", "010300", "010600", "010400", "010700", "020000", "010100", "010200",
                                 "030000", "200100", "240000", "200000"}));
    QCOMPARE(dialogs->records().size(), 0);
}

void DeviceFakePeerTest::silentDevice()
{
    device->script = [](quint8, quint16, const QByteArray &) { return std::optional<QByteArray>(); };
    dialogs->press(QMessageBox::Ok);
    QVERIFY(connectToFake());
    QTRY_COMPARE_WITH_TIMEOUT(dialogs->records().size(), 1, 5000);
    QCOMPARE(dialogs->records().first().title, QStringLiteral("Communication Failure"));
    QCOMPARE(dialogs->records().first().text,
             QStringLiteral("MC did not respond to an address request.\nAborting connection..."));
    QTRY_VERIFY_WITH_TIMEOUT(!probe->messenger(), 5000);
    QCOMPARE(probe->state(), int(VyASMWindow::Idle));
}

void DeviceFakePeerTest::silentAfterTheInformation()
{
    const FakeDevice::Script answering = FakeDevice::defaultScript();
    device->script = [answering](quint8 command, quint16 argument, const QByteArray &data) {
        return command == CmdScriptInfo ? std::optional<QByteArray>() : answering(command, argument, data);
    };
    dialogs->press(QMessageBox::Ok);
    QVERIFY(connectToFake());
    QTRY_COMPARE_WITH_TIMEOUT(dialogs->records().size(), 1, 5000);
    QCOMPARE(dialogs->records().first().title, QStringLiteral("Communication Error"));
    QCOMPARE(dialogs->records().first().text, QStringLiteral("MC is not responding"));
    QVERIFY(!probe->messenger());
    QCOMPARE(probe->state(), int(VyASMWindow::Idle));
    QVERIFY(probe->ui()->progressBar->isHidden());
}

void DeviceFakePeerTest::badReplies_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("argument");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");
    QTest::newRow("capabilities") << 1 << 3 << QByteArray::fromHex("0407")
                                  << "Device capabilities packet must contain exactly 4 bytes";
    QTest::newRow("size") << 1 << 1 << QByteArray::fromHex("080000")
                          << "'Configuration size' packet must contain exactly 4 bytes";
    QTest::newRow("script size") << 32 << 1 << QByteArray(8, '\0')
                                 << "'Script binary size' packet must contain exactly 4 bytes";
    QTest::newRow("vm record") << 36 << 0 << QByteArray(15, '\0')
                               << "'ASM VM' packet must contain exactly 16 bytes";
    QTest::newRow("long configuration") << 3 << 0 << QByteArray::fromHex("920442000000000000000000")
                                        << "The device sent 12 configuration bytes at offset 0";
}

void DeviceFakePeerTest::badReplies()
{
    QFETCH(int, command);
    QFETCH(int, argument);
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    const FakeDevice::Script answering = FakeDevice::defaultScript(40, 0);
    device->script = [=](quint8 c, quint16 a, const QByteArray &d) {
        return c == command && a == argument ? std::optional<QByteArray>(data) : answering(c, a, d);
    };
    dialogs->press(QMessageBox::Ok);
    QVERIFY(connectToFake());
    QTRY_COMPARE_WITH_TIMEOUT(dialogs->records().size(), 1, 5000);
    QCOMPARE(dialogs->records().first().title, QStringLiteral("Read from the Device"));
    QVERIFY2(dialogs->records().first().text.startsWith(QStringLiteral("Cannot retrieve configuration<br>") + text),
             qPrintable(dialogTexts()));
    QCOMPARE(probe->state(), int(VyASMWindow::Idle));
    QVERIFY(probe->ui()->progressBar->isHidden());
    QVERIFY(!probe->replyTimer().isActive());
    QVERIFY(probe->messenger()); // the connection stays open

    // Idle again: a later command goes through.
    probe->ui()->actionTime_Sync->setEnabled(true);
    probe->ui()->actionTime_Sync->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("The device clock has been synchronized")), 5000);
    QCOMPARE(dialogs->records().size(), 1);
}

void DeviceFakePeerTest::shortConfigurationChunks()
{
    const FakeDevice::Script answering = FakeDevice::defaultScript();
    const QByteArray record = QByteArray::fromHex("9204420000000000");
    device->script = [=](quint8 c, quint16 a, const QByteArray &d) {
        return c == CmdConfigRead ? std::optional<QByteArray>(record.mid(a, 3)) : answering(c, a, d);
    };
    QVERIFY(connectToFake());
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("Connected to 0042h")), 5000);
    QCOMPARE(probe->configData(), record);
    int reads = 0;
    for (const QByteArray &request : device->requests)
        reads += request.at(0) == char(CmdConfigRead) ? 1 : 0;
    QCOMPARE(reads, 3); // offsets 0, 3, 6
    QVERIFY(probe->configWidget());
}

void DeviceFakePeerTest::deviceDropsTheConnection()
{
    const FakeDevice::Script answering = FakeDevice::defaultScript();
    FakeDevice *fake = device.get();
    device->script = [=](quint8 c, quint16 a, const QByteArray &d) {
        if (c == CmdInfo && a == InfoUuid)
            fake->dropAfterNextReply = true;
        return answering(c, a, d);
    };
    QVERIFY(connectToFake());
    QTRY_VERIFY_WITH_TIMEOUT(!probe->messenger(), 5000);
    QVERIFY(probe->ui()->progressBar->isHidden());
    QCOMPARE(probe->vmRunState(), int(VyASMWindow::VmUnknown));
    QVERIFY(!probe->replyTimer().isActive());
    QCOMPARE(dialogs->records().size(), 0);
}

void DeviceFakePeerTest::underResetWithClockSync()
{
    QSettings().setValue(QStringLiteral("TimeSync"), true);
    QVERIFY(connectToFake(true));
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("The device clock has been synchronized")), 5000);
    const QString log = probe->log();
    QVERIFY(log.indexOf(QStringLiteral("Connected to 0042h")) < log.indexOf(QStringLiteral("Setting the device clock")));
    QCOMPARE(device->requests.first().toHex(), QByteArray("230000")); // halt before anything else
    QCOMPARE(device->requests.at(1).toHex(), QByteArray("010000"));
    QCOMPARE(device->requests.last().left(3).toHex(), QByteArray("070100"));
    QCOMPARE(probe->state(), int(VyASMWindow::Idle));
    QCOMPARE(dialogs->records().size(), 0);
}

void DeviceFakePeerTest::refusedConnection()
{
    // A port nobody listens on: the attempt ends at once, clearly, and no
    // emulator is started for an entry that is not the emulator's.
    int closedPort = 0;
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        closedPort = server.serverPort();
    }
    const QString target = QStringLiteral("127.0.0.1:%1").arg(closedPort);
    dialogs->answer([&](QDialog *dialog) {
        auto *selection = qobject_cast<ConnectionWidget *>(dialog);
        selection->addDevices(2, {VyHalDeviceInfo{target, "Remote", "PLC", "1"}});
        selection->selectDevice(target);
        dialog->accept();
        return int(QDialog::Accepted);
    });
    probe->ui()->actionConnect->trigger();
    QVERIFY(!probe->messenger());
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Connection failed"));
    QVERIFY2(probe->log().contains(QStringLiteral("Connection to %1 failed").arg(target)), qPrintable(probe->log()));
    QCOMPARE(probe->emulator()->state(), QProcess::NotRunning);
}

void DeviceFakePeerTest::connectThroughTheSelectionDialog()
{
    dialogs->answer([&](QDialog *dialog) {
        auto *selection = qobject_cast<ConnectionWidget *>(dialog);
        selection->addDevices(2, {VyHalDeviceInfo{device->device(), "Fake", "PLC", "1"}});
        selection->selectDevice(device->device());
        dialog->accept();
        return int(QDialog::Accepted);
    });
    probe->ui()->actionConnect->trigger();
    QVERIFY(probe->messenger());
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("Connected to 0042h")), 5000);
    QCOMPARE(probe->ui()->actionConnect->toolTip(), QStringLiteral("Disconnect"));
    // Triggered again: disconnects without a dialog.
    probe->ui()->actionConnect->trigger();
    QVERIFY(!probe->messenger());
    QCOMPARE(probe->ui()->actionConnect->toolTip(), QStringLiteral("Connect"));
    QCOMPARE(dialogs->records().size(), 1);
}

void DeviceFakePeerTest::nextDeviceWithoutConfiguration()
{
    QVERIFY(connectToFake());
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("Connected to 0042h")), 5000);
    QVERIFY(probe->configWidget());
    probe->ui()->actionConnect->trigger(); // disconnect
    QVERIFY(!probe->messenger());

    // A device without configuration and without scripts: its page is not
    // built from the previous device's record.
    FakeDevice plain;
    const FakeDevice::Script answering = FakeDevice::defaultScript();
    plain.script = [=](quint8 c, quint16 a, const QByteArray &d) -> std::optional<QByteArray> {
        if (c == CmdInfo && a == InfoConfigSize)
            return u32Bytes(0);
        if (c == CmdInfo && a == InfoCapabilities)
            return u32Bytes(0x0004);
        return answering(c, a, d);
    };
    dialogs->press(QMessageBox::Ok);
    auto *messenger = new VyHalTCPMessenger;
    QSignalSpy connected(messenger, &VyHalAbstractMessenger::connected);
    QVERIFY(messenger->open(plain.device()));
    QVERIFY(connected.count() || connected.wait(5000));
    probe->startSequence(messenger);
    QTRY_COMPARE_WITH_TIMEOUT(dialogs->records().size(), 1, 5000);
    QCOMPARE(dialogs->records().first().text,
             QStringLiteral("Cannot setup the current device - device config is missing/unknown"));
    QVERIFY(!probe->configWidget());
    QCOMPARE(probe->state(), int(VyASMWindow::Idle));
    QVERIFY(probe->log().count(QStringLiteral("Connected to 0042h")) == 2);
    probe->ui()->actionConnect->trigger();
}

QTEST_MAIN(DeviceFakePeerTest)
#include "tst_device_fakepeer.moc"
