// The device reply handlers and the dispatcher driven with data: state,
// argument and reply bytes in; next request, log lines and dialog texts out.
#include "AppIdentity.h"
#include "DeviceProbe.h"
#include "DialogRecorder.h"
#include "SettingsSandbox.h"
#include "ShellResources.h"
#include "VYPLCConfigV1Widget.h"
#include "VYPLCConfigV2Widget.h"
#include "Vy16AddressEdit.h"

#include <QAction>
#include <QDialog>
#include <QInputDialog>
#include <QToolButton>
#include <QMessageBox>
#include <QProgressBar>
#include <QSettings>
#include <QTest>

#include <memory>

using namespace VyDevice;

namespace {

QByteArray le32(quint32 value)
{
    return u32Bytes(value);
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

QString lastDialogText(const DialogRecorder &dialogs)
{
    return dialogs.records().isEmpty() ? QString() : dialogs.records().last().text;
}

} // namespace

class DeviceHandlersTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SettingsSandbox> sandbox;
    std::unique_ptr<VyASMWindow> window;
    std::unique_ptr<VyASMWindowDeviceProbe> probe;
    // Answers every box; one without an answer is rejected and counted.
    std::unique_ptr<DialogRecorder> recorder;
    RecordingMessenger *messenger = nullptr;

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
        recorder = std::make_unique<DialogRecorder>();
        window = std::make_unique<VyASMWindow>();
        probe = std::make_unique<VyASMWindowDeviceProbe>(window.get());
        messenger = new RecordingMessenger;
        probe->attach(messenger);
        probe->deviceKind() = 0;
    }
    void cleanup()
    {
        probe->disconnectDevice();
        probe.reset();
        window.reset();
        QCOMPARE(recorder->unexpectedCount(), 0);
        recorder.reset();
        sandbox.reset();
    }

    void informationQuery();
    void addressAnswerWithoutAddress();
    void pinMapOfTheAuxiliaryText();
    void informationFailuresReturnToIdle_data();
    void informationFailuresReturnToIdle();
    void configurationRead();
    void configurationReadRefusesBytesOutsideTheRecord_data();
    void configurationReadRefusesBytesOutsideTheRecord();
    void configurationPage_data();
    void configurationPage();
    void uploadWritesTheRecord();
    void uploadFailuresReturnToIdle_data();
    void uploadFailuresReturnToIdle();
    void clockAndSystemReplies();
    void factoryReset();
    void dispatcherAcceptance();
    void dispatcherTextAndPorts();
    void timeouts();
    void followsTheDeviceToItsNewAddress();
    void relayQuery();
    void firmwareUpdateNeedsTheCapability();
};

void DeviceHandlersTest::informationQuery()
{
    auto &p = *probe;
    p.state() = VyASMWindow::AddressQuery;
    auto next = p.info(0x42, InfoAddress, hex("4200"));
    QVERIFY(next.send);
    QCOMPARE(int(next.command), 1);
    QCOMPARE(int(next.argument), 3);
    QCOMPARE(p.state(), int(VyASMWindow::InfoQuery));
    QCOMPARE(p.deviceAddress(), quint16(0x42));
    QCOMPARE(p.relayAddress(), quint16(0x42));
    QVERIFY(p.statusText().endsWith(QStringLiteral("Address: 0042h")));

    next = p.info(0x42, InfoCapabilities, le32(0x0704));
    QCOMPARE(int(next.argument), 6);
    QVERIFY(!p.ui()->actionUSB_ModeSwitch->isEnabled());
    QByteArray uuid("EMU");
    uuid.append(QByteArray(13, '\0'));
    next = p.info(0x42, InfoUuid, uuid);
    QCOMPARE(int(next.argument), 4);
    // Device strings are escaped before they go into rich text.
    next = p.info(0x42, InfoFirmware, QByteArray("PLC <b>bold</b>"));
    QCOMPARE(int(next.argument), 7);
    QCOMPARE(p.deviceKind(), 0);
    next = p.info(0x42, InfoBattery, QByteArray(1, char(100)));
    QVERIFY(next.done && next.send);
    QCOMPARE(int(next.command), 2);
    QCOMPARE(int(next.argument), 0);
    QVERIFY(p.statusText().endsWith(QStringLiteral("Battery: 100%")));

    static const char pinText[] = "PA0/IO1;PA1/IO2;PB3-5/AN0;X/Y/Z;PC7/LED\0garbage after the zero";
    const QByteArray pins(pinText, int(sizeof(pinText)) - 1); // 62 bytes, the zero inside
    // Chunks of 39, 23 bytes, then the end.
    next = p.aux(0, pins.left(39));
    QCOMPARE(int(next.argument), 39);
    next = p.aux(39, pins.mid(39));
    QCOMPARE(int(next.argument), 62);
    next = p.aux(62, QByteArray());
    QCOMPARE(int(next.command), 1);
    QCOMPARE(int(next.argument), 1);
    QCOMPARE(p.gpioMap().value(QStringLiteral("IO2")), QStringLiteral("PA1"));
    QCOMPARE(p.gpioMap().value(QStringLiteral("AN2")), QStringLiteral("PB5"));
    QCOMPARE(p.gpioMap().value(QStringLiteral("LED")), QStringLiteral("PC7"));
    QVERIFY(!p.deviceInfoText().contains(QStringLiteral("garbage")));

    next = p.info(0x42, InfoConfigSize, le32(8));
    QCOMPARE(int(next.argument), 2);
    next = p.info(0x42, InfoConfigMaximum, le32(0x20000));
    QCOMPARE(p.scriptRoom(), quint32(0x20000 - 8));
    QCOMPARE(p.state(), int(VyASMWindow::ConfigRead));
    QCOMPARE(int(next.command), 3);
    QCOMPARE(p.configData().size(), 8);

    const QString text = p.deviceInfoText();
    QVERIFY(text.contains(QStringLiteral("Device address: 0042h<br>")));
    QVERIFY(text.contains(QStringLiteral("Device connection: TCP<br>")));
    QVERIFY(text.contains(QStringLiteral("<li>General purpose IO pins</li><li>Device is configurable</li>"
                                         "<li>Device understands HAL commands</li>"
                                         "<li>Device can execute ZORV scripts</li></ul>")));
    QVERIFY(text.contains(QStringLiteral("Device UUID: EMU") + QString(26, QLatin1Char('0'))));
    QVERIFY(text.contains(QStringLiteral("Firmware: PLC &lt;b&gt;bold&lt;/b&gt;<br>")));
    QVERIFY(!text.contains(QStringLiteral("<b>bold")));
    QVERIFY(text.indexOf(QStringLiteral("Device address")) < text.indexOf(QStringLiteral("Device connection")));
    QVERIFY(text.indexOf(QStringLiteral("Device UUID")) < text.indexOf(QStringLiteral("Firmware")));
}

void DeviceHandlersTest::addressAnswerWithoutAddress()
{
    auto &p = *probe;
    p.state() = VyASMWindow::AddressQuery;
    const auto next = p.info(0x0033, InfoAddress, hex("010203"));
    QVERIFY(next.send);
    QCOMPARE(int(next.argument), 3);
    QCOMPARE(p.deviceAddress(), quint16(0x0033));
    QVERIFY(p.statusText().endsWith(QStringLiteral("Address: ?")));
    QVERIFY(p.log().contains(QStringLiteral("Device did not provide an address - guessing from the protocol")));
    QVERIFY(p.deviceInfoText().contains(QStringLiteral("Device address: none")));
}

// The window builds its pin map with the one tested builder: a range longer
// than a port is shown as sent and maps nothing, device text is escaped.
void DeviceHandlersTest::pinMapOfTheAuxiliaryText()
{
    auto &p = *probe;
    p.state() = VyASMWindow::InfoQuery;
    const QByteArray text("PA0/IO1;PD0-99/Q0;PB0-3/D4;PC1/<b>x");
    p.aux(0, text);
    p.aux(quint16(text.size()), QByteArray());
    QMap<QString, QString> expected{{"IO1", "PA0"}, {"D4", "PB0"}, {"D5", "PB1"}, {"D6", "PB2"}, {"D7", "PB3"},
                                    {"<b>x", "PC1"}};
    QCOMPARE(p.gpioMap().keys(), expected.keys());
    QCOMPARE(p.gpioMap().values(), expected.values());
    QVERIFY(p.deviceInfoText().contains(QStringLiteral("<td align=\"center\" colspan=2>PD0-99/Q0</td>")));
    QVERIFY(p.deviceInfoText().contains(QStringLiteral("<td align=\"center\">&lt;b&gt;x</td>")));
}

void DeviceHandlersTest::informationFailuresReturnToIdle_data()
{
    QTest::addColumn<int>("argument");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");
    QTest::newRow("capabilities") << 3 << hex("0407") << "Device capabilities packet must contain exactly 4 bytes";
    QTest::newRow("size") << 1 << hex("080000") << "'Configuration size' packet must contain exactly 4 bytes";
    QTest::newRow("maximum") << 2 << hex("0000020000")
                             << "'Configuration maximum size' packet must contain exactly 4 bytes";
    QTest::newRow("huge size") << 1 << le32(0x7FFFFFFF) << "The device announces a configuration of 2147483647 bytes";
}

void DeviceHandlersTest::informationFailuresReturnToIdle()
{
    QFETCH(int, argument);
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    DialogRecorder &dialogs = *recorder;
    dialogs.press(QMessageBox::Ok);
    probe->state() = VyASMWindow::InfoQuery;
    window->progressBusy(QStringLiteral("Device info query"));
    const auto next = probe->info(0x42, quint16(argument), data);
    QVERIFY(!next.send);
    QCOMPARE(probe->state(), int(VyASMWindow::Idle));
    QVERIFY(probe->ui()->progressBar->isHidden());
    QCOMPARE(dialogs.records().size(), 1);
    QCOMPARE(dialogs.records().first().title, QStringLiteral("Read from the Device"));
    QVERIFY2(lastDialogText(dialogs).startsWith(QStringLiteral("Cannot retrieve configuration<br>") + text),
             qPrintable(lastDialogText(dialogs)));
    QVERIFY(probe->messenger()); // the connection stays
}

void DeviceHandlersTest::configurationRead()
{
    auto &p = *probe;
    p.capabilities() = CapScripts;
    p.configSize() = 16;
    p.configData() = QByteArray(16, '\0');
    p.state() = VyASMWindow::ConfigRead;
    const QByteArray record = CFG_V1::VYC_RFPLCCONFIG().serialize();
    const int chunks[][2] = {{0, 5}, {5, 5}, {10, 5}, {15, 1}};
    const int expectedNext[] = {5, 10, 15};
    for (int i = 0; i < 4; ++i) {
        const auto next = p.configRead(quint16(chunks[i][0]), record.mid(chunks[i][0], chunks[i][1]));
        QCOMPARE(p.ui()->progressBar->value(), chunks[i][0] + chunks[i][1]);
        if (i < 3) {
            QCOMPARE(int(next.command), 3);
            QCOMPARE(int(next.argument), expectedNext[i]);
        } else {
            QCOMPARE(int(next.command), 32);
            QCOMPARE(int(next.argument), 1);
        }
    }
    QCOMPARE(p.configData(), record);
    QCOMPARE(p.state(), int(VyASMWindow::ScriptInfo));
    QVERIFY(p.log().contains(QStringLiteral("Received 16 bytes of config data from the device")));
    QVERIFY(qobject_cast<VYPLCConfigV1Widget *>(p.configWidget()));
    QVERIFY(p.ui()->deviceConfigNoneLabel->isHidden());
}

void DeviceHandlersTest::configurationReadRefusesBytesOutsideTheRecord_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("length");
    QTest::newRow("long reply") << 0 << 12;
    QTest::newRow("offset past the end") << 20 << 1;
    QTest::newRow("chunk reaching past the end") << 6 << 4;
    QTest::newRow("empty chunk before the end") << 0 << 0;
    QTest::newRow("largest offset") << 0xFFFF << 8;
}

void DeviceHandlersTest::configurationReadRefusesBytesOutsideTheRecord()
{
    QFETCH(int, offset);
    QFETCH(int, length);
    DialogRecorder &dialogs = *recorder;
    dialogs.press(QMessageBox::Ok);
    auto &p = *probe;
    p.configSize() = 8;
    p.configData() = QByteArray(8, '\x11');
    p.state() = VyASMWindow::ConfigRead;
    const auto next = p.configRead(quint16(offset), QByteArray(length, '\x22'));
    QVERIFY(!next.send);
    QVERIFY(next.done);
    QCOMPARE(p.configData(), QByteArray(8, '\x11'));
    QCOMPARE(p.state(), int(VyASMWindow::Idle));
    QCOMPARE(dialogs.records().size(), 1);
    QCOMPARE(dialogs.records().first().title, QStringLiteral("Read from the Device"));
}

void DeviceHandlersTest::configurationPage_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("aux");
    QTest::newRow("version 2") << hex("9204070000000000") << "VYPLCConfigV2Widget" << ""
                               << "<ul><li>MCU Family: F0</li><li>Radio chip: NONE</li>"
                                  "<li>Supported Language: Zorv</li></ul>";
    QTest::newRow("version 1") << CFG_V1::VYC_RFPLCCONFIG().serialize() << "VYPLCConfigV1Widget" << ""
                               << "<ul><li>MCU Family: L0</li><li>Radio chip: CC1101</li>"
                                  "<li>Supported Language: Zorv</li></ul>";
    QTest::newRow("unknown names") << hex("F27E000000000000") << "VYPLCConfigV2Widget" << ""
                                   << "<ul><li>MCU Family: Unknown</li><li>Radio chip: Unknown</li>"
                                      "<li>Supported Language: Unknown</li></ul>";
    QTest::newRow("version 3") << hex("1300000000000000") << "" << "device config version 3 is unknown" << "";
    QTest::newRow("short version 1") << hex("b11400007662210025800100") << "" << "device config is corrupted" << "";
    QTest::newRow("short version 2") << hex("92040000000000") << "" << "device config is corrupted" << "";
    QTest::newRow("missing") << hex("920400") << "" << "device config is missing/unknown" << "";
}

void DeviceHandlersTest::configurationPage()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, widget);
    QFETCH(QString, warning);
    QFETCH(QString, aux);
    DialogRecorder &dialogs = *recorder;
    dialogs.press(QMessageBox::Ok);
    probe->configData() = record;
    probe->vmRunState() = VyASMWindow::VmHalted;
    probe->setupDeviceConfig();
    if (widget.isEmpty()) {
        QVERIFY(!probe->configWidget());
        QVERIFY(lastDialogText(dialogs).contains(warning));
        QCOMPARE(dialogs.records().first().title, QStringLiteral("Device Confguration"));
        QCOMPARE(probe->vmRunState(), int(VyASMWindow::VmUnknown));
        return;
    }
    QCOMPARE(dialogs.records().size(), 0);
    QVERIFY(probe->configWidget());
    QCOMPARE(QString::fromLatin1(probe->configWidget()->metaObject()->className()), widget);
    QCOMPARE(probe->auxInfoText(), aux);
    // The info button shows the auxiliary information.
    dialogs.press(QMessageBox::Ok);
    probe->configWidget()->findChild<QToolButton *>(QStringLiteral("infoTool"))->click();
    QCOMPARE(dialogs.records().size(), 1);
    QCOMPARE(dialogs.records().first().title, QStringLiteral("Device Auxiliary Info"));
    QCOMPARE(dialogs.records().first().text, aux);
}

void DeviceHandlersTest::uploadWritesTheRecord()
{
    auto &p = *probe;
    p.capabilities() = CapScripts | CapConfigurable;
    p.configData() = hex("9204070000000000");
    p.setupDeviceConfig();
    auto *editor = p.configWidget()->findChild<Vy16AddressEdit *>(QStringLiteral("cfg_addressEdit"));
    QCOMPARE(editor->address(), quint16(7));
    editor->setAddress(0x0123);
    p.configSize() = 8;
    p.scriptRoom() = 1000;
    p.scriptImage() = QByteArray(101, '\x7A');
    p.deviceAddress() = p.relayAddress() = 7;
    p.state() = VyASMWindow::Upload;

    auto next = p.info(7, InfoConfigVersion, le32(0x50492));
    QCOMPARE(int(next.command), 6);
    QCOMPARE(int(next.argument), 3);
    QCOMPARE(p.configData(), hex("9204230165000000")); // address 0x0123, ASMBin 101
    QCOMPARE(p.scriptSize(), quint32(104));
    QCOMPARE(p.scriptImage().size(), 104);
    QVERIFY(p.log().contains(QStringLiteral("The device uses the configuration version 2")));

    next = p.system(SysEraseConfig);
    QCOMPARE(p.state(), int(VyASMWindow::ConfigWrite));
    QCOMPARE(int(next.command), 4);
    QCOMPARE(int(next.argument), 0);
    QCOMPARE(next.data, hex("9204230165000000"));

    next = p.configWrite(0, QByteArray());
    QCOMPARE(p.state(), int(VyASMWindow::ScriptWrite));
    QCOMPARE(int(next.command), 34);
    QCOMPARE(int(next.argument), 0);
    QCOMPARE(next.data.size(), 48);
    QCOMPARE(p.writeOffset(), quint32(48));
    QVERIFY(p.log().contains(QStringLiteral("Configuration data has been written to the device")));
}

void DeviceHandlersTest::uploadFailuresReturnToIdle_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<QString>("text");
    const QByteArray v2 = hex("9204070000000000");
    QTest::newRow("short version") << v2 << hex("920405") << 10 << "'Version' packet must contain exactly 4 bytes";
    QTest::newRow("version 1 for a version 2 page") << v2 << le32(0x14B1) << 10 << "device reports invalid id";
    QTest::newRow("no page") << QByteArray() << le32(0x0492) << 10 << "device reports invalid id";
    QTest::newRow("unknown version") << v2 << le32(0x0493) << 10 << "device config version 3 is unknown";
    QTest::newRow("image too large") << v2 << le32(0x0492) << 0x10001 << "is larger than the 65536 bytes";
}

void DeviceHandlersTest::uploadFailuresReturnToIdle()
{
    QFETCH(QByteArray, record);
    QFETCH(QByteArray, version);
    QFETCH(int, imageSize);
    QFETCH(QString, text);
    DialogRecorder &dialogs = *recorder;
    dialogs.press(QMessageBox::Ok);
    auto &p = *probe;
    p.capabilities() = CapScripts;
    if (!record.isEmpty()) {
        p.configData() = record;
        p.setupDeviceConfig();
    }
    p.configData() = QByteArray("unchanged");
    p.scriptImage() = QByteArray(imageSize, '\x01');
    p.state() = VyASMWindow::Upload;
    window->progressBusy(QStringLiteral("Generating config"));
    const auto next = p.info(0xFFFF, InfoConfigVersion, version);
    QVERIFY(!next.send); // nothing is erased
    QCOMPARE(p.state(), int(VyASMWindow::Idle));
    QVERIFY(p.ui()->progressBar->isHidden());
    QCOMPARE(p.configData(), QByteArray("unchanged"));
    QVERIFY2(lastDialogText(dialogs).contains(text), qPrintable(lastDialogText(dialogs)));
}

void DeviceHandlersTest::clockAndSystemReplies()
{
    auto &p = *probe;
    p.state() = VyASMWindow::ScriptInfo;
    auto next = p.clock(1, le32(0));
    QVERIFY(next.done);
    QCOMPARE(p.state(), int(VyASMWindow::Idle));
    QVERIFY(p.log().contains(QStringLiteral("The device clock has been synchronized (time is ")));

    next = p.clock(1, hex("000000"));
    QVERIFY(next.done);
    QVERIFY(p.log().contains(QStringLiteral("Time synchronization failed - the device replied with an invalid packet")));

    p.state() = VyASMWindow::ConfigRead;
    next = p.clock(2, le32(0));
    QVERIFY(!next.done);
    QCOMPARE(p.state(), int(VyASMWindow::ConfigRead));

    // Busy: nothing is sent.
    DialogRecorder &dialogs = *recorder;
    dialogs.press(QMessageBox::Ok);
    p.ui()->actionTime_Sync->setEnabled(true);
    p.ui()->actionTime_Sync->trigger();
    QCOMPARE(lastDialogText(dialogs), QStringLiteral("The device is busy. Please try again later"));
    QVERIFY(messenger->sent.isEmpty());

    // Idle: the clock request carries the time in four little-endian bytes.
    p.state() = VyASMWindow::Idle;
    const quint32 before = quint32(QDateTime::currentSecsSinceEpoch());
    p.ui()->actionTime_Sync->trigger();
    const quint32 after = quint32(QDateTime::currentSecsSinceEpoch());
    QCOMPARE(messenger->sent.size(), 1);
    const QByteArray payload = messenger->sent.first().payload();
    QCOMPARE(payload.left(3), hex("070100"));
    const quint32 seconds = readU32(payload.constData() + 3);
    QVERIFY(seconds >= before && seconds <= after);
    QVERIFY(p.log().contains(QStringLiteral("Setting the device clock to ") +
                             QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyy.MM.dd"))));
    QVERIFY(p.replyTimer().isActive());

    // Reboot and USB mode switch await no reply.
    for (QAction *action : {p.ui()->actionReboot_Device, p.ui()->actionUSB_ModeSwitch}) {
        messenger->sent.clear();
        action->setEnabled(true);
        action->trigger();
        QCOMPARE(messenger->sent.size(), 1);
        QCOMPARE(int(messenger->sent.first().payload().at(0)), 6);
        QVERIFY(!p.replyTimer().isActive());
    }
}

void DeviceHandlersTest::factoryReset()
{
    auto &p = *probe;
    DialogRecorder &dialogs = *recorder;
    p.ui()->actionReset_Device->setEnabled(true);
    dialogs.press(QMessageBox::No);
    p.ui()->actionReset_Device->trigger();
    QVERIFY(messenger->sent.isEmpty());
    QCOMPARE(dialogs.records().first().title, QStringLiteral("Reset Device"));

    dialogs.press(QMessageBox::Yes);
    p.ui()->actionReset_Device->trigger();
    QCOMPARE(p.state(), int(VyASMWindow::FactoryReset));
    QCOMPARE(messenger->sent.size(), 1);
    QCOMPARE(messenger->sent.first().payload(), hex("060000"));
    messenger->deliver(controlReply(0xFFFF, 6, 0));
    QCOMPARE(messenger->sent.size(), 2);
    QCOMPARE(messenger->sent.last().payload(), hex("060200"));
    QVERIFY(!p.replyTimer().isActive());
    QCOMPARE(p.state(), int(VyASMWindow::Idle));

    // A reset reply while idle reboots nothing.
    messenger->deliver(controlReply(0xFFFF, 6, 0));
    QCOMPARE(messenger->sent.size(), 2);

    // A reset the messenger refuses leaves the window idle.
    messenger->refuse = true;
    dialogs.press(QMessageBox::Yes);
    dialogs.press(QMessageBox::Ok);
    p.ui()->actionReset_Device->trigger();
    QCOMPARE(p.state(), int(VyASMWindow::Idle));
    QCOMPARE(lastDialogText(dialogs), QStringLiteral("Cannot write configuration<br>Communication error"));
}

void DeviceHandlersTest::dispatcherAcceptance()
{
    auto &p = *probe;
    p.deviceAddress() = p.relayAddress() = 0x0007;

    // Another device's reply is ignored while idle, taken during the address query.
    p.state() = VyASMWindow::Idle;
    p.dispatch(controlReply(0x0003, 1, 7, QByteArray(1, char(55))));
    QVERIFY(!p.statusText().contains(QStringLiteral("55%")));
    p.dispatch(controlReply(0x0007, 1, 7, QByteArray(1, char(55))));
    QVERIFY(p.statusText().contains(QStringLiteral("Battery: 55%")));
    p.state() = VyASMWindow::AddressQuery;
    p.dispatch(controlReply(0x0003, 1, 0, hex("0300")));
    QCOMPARE(p.state(), int(VyASMWindow::InfoQuery));
    QCOMPARE(messenger->sent.last().payload(), hex("010300"));
    QCOMPARE(messenger->sent.last().destination(), quint16(3));
    QCOMPARE(messenger->sent.last().source(), quint16(0xFFFF));

    // Too short: logged, the reply timer keeps running.
    QVERIFY(p.replyTimer().isActive());
    VyHalPacket shortReply = controlReply(0x0003, 1, 0);
    shortReply.setPayload(hex("0103"), VyHalKey{});
    p.dispatch(shortReply);
    QVERIFY(p.log().contains(QStringLiteral("Invalid packet received - at least 3 bytes expected")));
    QVERIFY(p.replyTimer().isActive());

    // The answer to another command than the one in flight is not taken.
    const int sentBefore = messenger->sent.size();
    p.dispatch(controlReply(0x0003, 3, 0, hex("9204")));
    QCOMPARE(p.state(), int(VyASMWindow::InfoQuery));
    QCOMPARE(messenger->sent.size(), sentBefore);

    // Relayed requests carry the local device as the source.
    p.deviceAddress() = 0x0102;
    p.relayAddress() = 0x0007;
    QVERIFY(p.sendCommand(1, 3));
    QCOMPARE(messenger->sent.last().destination(), quint16(0x0102));
    QCOMPARE(messenger->sent.last().source(), quint16(0x0007));

    // Remote scan: ping answers in arrival order, other replies ignored.
    p.state() = VyASMWindow::RemoteScan;
    p.dispatch(controlReply(0x0011, 1, 4, QByteArray("PLC one")));
    p.dispatch(controlReply(0x0012, 1, 3, le32(1)));
    p.dispatch(controlReply(0x0013, 1, 4, QByteArray("PLC two")));
    QVERIFY(p.log().contains(QStringLiteral("Device 0011h responded to ping")));
    DialogRecorder &dialogs = *recorder;
    QStringList offered;
    dialogs.answer([&](QDialog *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        offered = input->comboBoxItems();
        input->setTextValue(offered.last());
        return int(QDialog::Accepted);
    });
    p.pingTimeout();
    QCOMPARE(offered, QStringList({"0011h: PLC one", "0013h: PLC two"}));
    QCOMPARE(p.deviceAddress(), quint16(0x0013));
    QCOMPARE(p.state(), int(VyASMWindow::InfoQuery));
    QCOMPARE(messenger->sent.last().payload(), hex("010300"));
}

void DeviceHandlersTest::dispatcherTextAndPorts()
{
    auto &p = *probe;
    p.deviceAddress() = p.relayAddress() = 0x0007;
    VyHalPacket text = controlReply(0x0007, 0, 0, {}, TextPort);
    text.setPayload(QByteArray("Hello"), VyHalKey{});
    p.dispatch(text);
    QVERIFY(p.log().contains(QStringLiteral("PLC: Hello")));
    text.setPayload(hex("0141"), VyHalKey{});
    p.dispatch(text);
    QVERIFY(p.log().contains(QStringLiteral("PLC: 0141")));
    QVERIFY(p.ui()->actionLog->isChecked());

    // Not for the host's port: no effect.
    p.state() = VyASMWindow::Idle;
    VyHalPacket elsewhere = controlReply(0x0007, 1, 7, QByteArray(1, char(42)));
    elsewhere.setDstPort(ControlPort);
    p.dispatch(elsewhere);
    QVERIFY(!p.statusText().contains(QStringLiteral("42%")));

    // A handler asking for a reboot: sent, and no reply is awaited.
    p.state() = VyASMWindow::FactoryReset;
    QVERIFY(p.sendCommand(6, 0));
    messenger->deliver(controlReply(0x0007, 6, 0));
    QCOMPARE(messenger->sent.last().payload(), hex("060200"));
    QVERIFY(!p.replyTimer().isActive());

    // Answers that need no handling change nothing but the poll interval.
    p.state() = VyASMWindow::ConfigRead;
    QVERIFY(p.sendCommand(5, 0));
    messenger->setPollInterval(50);
    p.dispatch(controlReply(0x0007, 5, 0, le32(0)));
    QCOMPARE(messenger->pollInterval(), 500);
    QCOMPARE(p.state(), int(VyASMWindow::ConfigRead));

    // A HAL reply from another device is not shown and stops nothing.
    QVERIFY(p.sendCommand(1, 1));
    p.dispatch(controlReply(0x0009, 0, 0, {}, HalPort));
    QVERIFY(p.replyTimer().isActive());
    p.dispatch(controlReply(0x0007, 0, 0, {}, HalPort));
    QVERIFY(!p.replyTimer().isActive());
}

void DeviceHandlersTest::timeouts()
{
    auto &p = *probe;
    DialogRecorder &dialogs = *recorder;
    dialogs.press(QMessageBox::Ok);
    p.state() = VyASMWindow::InfoQuery;
    p.timeout();
    QCOMPARE(dialogs.records().last().title, QStringLiteral("Communication Failure"));
    QCOMPARE(lastDialogText(dialogs),
             QStringLiteral("MC did not provide all the required information.\nFurther communication may misbehave"));
    QVERIFY(p.messenger());
    QCOMPARE(p.state(), int(VyASMWindow::Idle));

    dialogs.press(QMessageBox::Ok);
    p.state() = VyASMWindow::ScriptInfo;
    p.timeout();
    QCOMPARE(dialogs.records().last().title, QStringLiteral("Communication Error"));
    QCOMPARE(lastDialogText(dialogs), QStringLiteral("MC is not responding"));
    QVERIFY(!p.messenger());
    QCOMPARE(p.state(), int(VyASMWindow::Idle));
}

void DeviceHandlersTest::followsTheDeviceToItsNewAddress()
{
    auto &p = *probe;
    p.deviceAddress() = p.relayAddress() = 0x0007;
    p.state() = VyASMWindow::FactoryReset;
    QVERIFY(p.sendCommand(6, 0));
    messenger->deliver(controlReply(0x0007, 6, 0));
    // After the reboot the device answers from another address.
    QVERIFY(p.sendCommand(7, 1, le32(0)));
    messenger->deliver(controlReply(0x4321, 7, 1, le32(0)));
    QCOMPARE(p.deviceAddress(), quint16(0x4321));
    QCOMPARE(p.relayAddress(), quint16(0x4321));
    QVERIFY(p.log().contains(QStringLiteral("The device clock has been synchronized")));
    QVERIFY(p.log().contains(QStringLiteral("The device now answers from the address 4321h")));
    // Only once: a third address is a stranger again.
    p.dispatch(controlReply(0x5555, 1, 7, QByteArray(1, char(77))));
    QVERIFY(!p.statusText().contains(QStringLiteral("77%")));
}

void DeviceHandlersTest::relayQuery()
{
    auto &p = *probe;
    DialogRecorder &dialogs = *recorder;
    const auto relayStart = [&]() {
        p.relayed() = true;
        p.state() = VyASMWindow::RelayQuery;
        const auto next = p.info(0x0007, InfoAddress, hex("0700"));
        QCOMPARE(p.relayAddress(), quint16(0x0007));
        QCOMPARE(p.state(), int(VyASMWindow::RelayQuery));
        QCOMPARE(int(next.argument), 3);
    };

    // A typed address: the remote device is asked next, through the relay.
    relayStart();
    QString offered;
    dialogs.answer([&offered](QDialog *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        offered = input->textValue();
        input->setTextValue(QStringLiteral("0x12AB"));
        return int(QDialog::Accepted);
    });
    auto next = p.info(0x0007, InfoCapabilities, le32(CapRadio));
    QCOMPARE(offered, QStringLiteral("find"));
    QCOMPARE(p.deviceAddress(), quint16(0x12AB));
    QCOMPARE(p.state(), int(VyASMWindow::InfoQuery));
    QVERIFY(next.send);
    QCOMPARE(int(next.argument), 3);

    // "find": a broadcast ping from the relay's address starts the scan.
    relayStart();
    dialogs.answer([](QDialog *dialog) {
        qobject_cast<QInputDialog *>(dialog)->setTextValue(QStringLiteral("FIND"));
        return int(QDialog::Accepted);
    });
    messenger->sent.clear();
    next = p.info(0x0007, InfoCapabilities, le32(CapRadio));
    QVERIFY(!next.send);
    QCOMPARE(p.state(), int(VyASMWindow::RemoteScan));
    QVERIFY(p.pingTimer().isActive());
    QCOMPARE(messenger->sent.size(), 1);
    QCOMPARE(messenger->sent.first().destination(), quint16(0xFFFF));
    QCOMPARE(messenger->sent.first().source(), quint16(0x0007));
    QCOMPARE(messenger->sent.first().payload(), hex("010400"));
    // Nobody answered: the connection ends.
    dialogs.press(QMessageBox::Ok);
    p.pingTimeout();
    QCOMPARE(dialogs.records().last().text, QStringLiteral("No remote devices have been found."));
    QVERIFY(!p.messenger());
    QVERIFY(!p.relayed());

    // A local device without a radio cannot relay: warning and disconnect.
    messenger = new RecordingMessenger;
    p.attach(messenger);
    relayStart();
    dialogs.press(QMessageBox::Ok);
    p.info(0x0007, InfoCapabilities, le32(0x0704));
    QCOMPARE(dialogs.records().last().title, QStringLiteral("Remote Access"));
    QCOMPARE(dialogs.records().last().text,
             QStringLiteral("Local device does not have a radio - remove access is not possible"));
    QVERIFY(!p.messenger());
}

void DeviceHandlersTest::firmwareUpdateNeedsTheCapability()
{
    auto &p = *probe;
    recorder->press(QMessageBox::Ok);
    p.capabilities() = 0x0704;
    p.ui()->actionFirmware_Update->setEnabled(true);
    p.ui()->actionFirmware_Update->trigger();
    QCOMPARE(recorder->records().last().title, QStringLiteral("Firmware Update"));
    QCOMPARE(recorder->records().last().text, QStringLiteral("This device does not support firmware update"));
    QVERIFY(messenger->sent.isEmpty());
    QVERIFY(p.messenger());
}

QTEST_MAIN(DeviceHandlersTest)
#include "tst_device_handlers.moc"
