// The device reply handlers and the dispatcher driven with data: state,
// argument and reply bytes in; next request, log lines and dialog texts out.
#include "AppIdentity.h"
#include "IconProbe.h"
#include "QMaterialIcon.h"
#include "QNumberInput.h"
#include "ShellResources.h"
#include "TestSupport.h"
#include "VYPLCConfigV1Widget.h"
#include "VYPLCConfigV2Widget.h"
#include "Vy16AddressEdit.h"
#include "WindowFixture.h"
#include "ZorvProjectWindow.h"

#include <QAction>
#include <QDialog>
#include <QInputDialog>
#include <QToolButton>
#include <QMenu>
#include <QMessageBox>
#include <QStackedWidget>
#include <QToolBar>
#include <QPointer>
#include <QProgressBar>
#include <QSettings>
#include <QTest>

#include <functional>
#include <memory>

using namespace VyDevice;

namespace {

// Multi-byte values in the replies are little-endian, so le32(0x0704) gives the bytes 04 07 00 00.
// The tests build replies with it to keep the numbers readable as numbers.
QByteArray le32(quint32 value)
{
    return u32Bytes(value);
}

// QByteArray::fromHex skips characters that are not hex digits, and adjacent string literals are
// joined first. hex("00" "00100040" "2a000000") therefore yields nine bytes, and the gaps merely
// mark the fields.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// QList::last() must not be called on an empty list. With no box recorded this returns an empty
// string, so a missing dialog shows up as a failed comparison and not as a crash.
QString lastDialogText(const DialogRecorder &dialogs)
{
    return dialogs.records().isEmpty() ? QString() : dialogs.records().last().text;
}

} // namespace

// QtTest runs init and cleanup around each test function and around each data row, so rows share
// no window, dialog records or sent packets. Most tests call a handler through the probe and
// inspect the request it returns; the others deliver packets through the recording messenger and
// inspect what was sent. The raw pointers are borrowed from the fixture or handed to the window,
// so they must not be used once cleanup has begun to take these apart.
class DeviceHandlersTest : public QObject
{
    Q_OBJECT

private:
    // Its dialog recorder answers every box; one without an answer is
    // rejected and counted.
    std::unique_ptr<WindowFixture> fixture;
    // Owned by the fixture. It becomes invalid with destroyWindow(), which is why cleanup clears
    // it at once.
    VyASMWindow *window = nullptr;
    // Gives the tests access to the window's inner state. Many accessors return references, so
    // p.configSize() = 8 writes the window's own field.
    VyASMWindowDeviceProbe *probe = nullptr;
    // Lives as long as the fixture, which is longer than the window, so that boxes opened during
    // the window's teardown are still recorded. Answers have to be queued before the call that
    // opens the box, because that call returns after the box is closed.
    DialogRecorder *recorder = nullptr;
    // Created by the test and handed to the window by attach(). A disconnect ends its life, so a
    // test that goes on after one has to create and attach another messenger.
    RecordingMessenger *messenger = nullptr;

private slots:
    // Runs once, before the first window exists. A default-constructed QSettings, as used by
    // clockSyncEndsWithItsConnection, finds its store through the organisation and application
    // names, so both must be set by then.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral(ZORV_IDE_ORGANISATION));
        QCoreApplication::setApplicationName(QStringLiteral(ZORV_IDE_APPLICATION));
        initShellResources();
    }
    // Prepares a hidden window with a fresh messenger attached. No connection sequence is started:
    // each test puts the window into the state it needs and feeds the handlers from there.
    void init()
    {
        fixture = std::make_unique<WindowFixture>();
        QVERIFY(fixture->isValid());
        WindowFixture::WindowOptions hidden;
        // Children of a window that is not shown are not visible either, whatever their own flag
        // says. The tests therefore ask widgets for isHidden(), which reports the flag itself.
        hidden.show = false;
        window = &fixture->openWindow(hidden);
        probe = &fixture->probe();
        recorder = &fixture->dialogs();
        messenger = new RecordingMessenger;
        probe->attach(messenger);
        // A disconnect leaves the kind at 255, and updateDeviceActions() answers that kind with an
        // "Unknown Device" box. Kind 0 keeps this box out of the tests that do not care about the
        // kind.
        probe->deviceKind() = 0;
    }
    void cleanup()
    {
        // The connection goes first, while window and recorder still exist. Tests that have
        // already disconnected pass here a second time, so disconnectDevice() has to cope with
        // having no messenger.
        probe->disconnectDevice();
        fixture->destroyWindow();
        probe = nullptr;
        window = nullptr;
        // Checked after the window is gone, so a box opened while disconnecting or closing counts
        // too. The recorder belongs to the fixture and has to be read before the reset below. If
        // this comparison fails, the function returns here and the next init() replaces the old
        // fixture.
        QCOMPARE(recorder->unexpectedCount(), 0);
        recorder = nullptr;
        fixture.reset();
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
    void uploadKeepsTheVersionOneHeader();
    void uploadFailuresReturnToIdle_data();
    void uploadFailuresReturnToIdle();
    void clockAndSystemReplies();
    void factoryReset();
    void dispatcherAcceptance();
    void everySequenceEndsDespiteStrays_data();
    void everySequenceEndsDespiteStrays();
    void dispatcherTextAndPorts();
    void timeouts();
    void followsTheDeviceToItsNewAddress();
    void relayQuery();
    void firmwareUpdateNeedsTheCapability();
    void deviceActions_data();
    void deviceActions();
    void deviceActionsWithoutConnection();
    void connectDelays();
    void clockSyncEndsWithItsConnection();
    void refusedMoveIsLogged();
    void failedDisassemblyAbortsTheDebugStart_data();
    void failedDisassemblyAbortsTheDebugStart();
};

// Plays the whole information sequence by calling the handlers directly. Each answer decides the
// next question: the information arguments go 0, 3, 6, 4, 7, then command 2 fetches the auxiliary
// text in pieces, then arguments 1 and 2 give the configuration sizes, and command 3 starts
// reading the record. Nothing is sent here; the requests are read from the returned value.
void DeviceHandlersTest::informationQuery()
{
    auto &p = *probe;
    p.setState(VyASMWindow::AddressQuery);
    // The two address bytes 42 00 are little-endian for 0x0042. On a direct connection the device
    // is its own relay, so one answer sets both addresses.
    auto next = p.info(0x42, InfoAddress, hex("4200"));
    QVERIFY(next.send);
    QCOMPARE(int(next.command), 1);
    QCOMPARE(int(next.argument), 3);
    QCOMPARE(p.state(), int(VyASMWindow::InfoQuery));
    QCOMPARE(p.deviceAddress(), quint16(0x42));
    QCOMPARE(p.relayAddress(), quint16(0x42));
    QVERIFY(p.statusText().endsWith(QStringLiteral("Address: 0042h")));

    // 0x0704 has four bits set, and the device text checked at the end lists four abilities for
    // it. The radio bit 0x0001 is not among them.
    next = p.info(0x42, InfoCapabilities, le32(0x0704));
    QCOMPARE(int(next.argument), 6);
    QVERIFY(!p.ui()->actionUSB_ModeSwitch->isEnabled());
    // The identifier is 16 bytes long: the three letters and 13 zero bytes. The letters appear as
    // text and each zero byte as two hex digits, which is where the 26 zeros expected further down
    // come from.
    QByteArray uuid("EMU");
    uuid.append(QByteArray(13, '\0'));
    next = p.info(0x42, InfoUuid, uuid);
    QCOMPARE(int(next.argument), 4);
    // Device strings are escaped before they go into rich text.
    next = p.info(0x42, InfoFirmware, QByteArray("PLC <b>bold</b>"));
    QCOMPARE(int(next.argument), 7);
    QCOMPARE(p.deviceKind(), 0);
    next = p.info(0x42, InfoBattery, QByteArray(1, char(100)));
    // Both flags are set: the battery level completes this run of information requests, and the
    // same result already carries the first request for the auxiliary text.
    QVERIFY(next.done && next.send);
    QCOMPARE(int(next.command), 2);
    QCOMPARE(int(next.argument), 0);
    QVERIFY(p.statusText().endsWith(QStringLiteral("Battery: 100%")));

    // The octal escape ends at the letter g, so the array holds a real zero byte followed by text.
    // The length is passed explicitly because QByteArray would otherwise stop at that zero; sizeof
    // also counts the terminating zero, hence the minus one.
    static const char pinText[] = "PA0/IO1;PA1/IO2;PB3-5/AN0;X/Y/Z;PC7/LED\0garbage after the zero";
    const QByteArray pins(pinText, int(sizeof(pinText)) - 1); // 62 bytes, the zero inside
    // Chunks of 39, 23 bytes, then the end.
    next = p.aux(0, pins.left(39));
    QCOMPARE(int(next.argument), 39);
    next = p.aux(39, pins.mid(39));
    QCOMPARE(int(next.argument), 62);
    // An empty chunk at the offset reached so far marks the end of the text. The pin map can be
    // read from here on, and the sequence returns to the information command.
    next = p.aux(62, QByteArray());
    QCOMPARE(int(next.command), 1);
    QCOMPARE(int(next.argument), 1);
    // A range counts pin and name up together: PB3-5/AN0 gives AN0 on PB3, AN1 on PB4 and AN2 on
    // PB5. The text ends at the zero byte, so what follows it reaches neither the map nor the
    // device text.
    QCOMPARE(p.gpioMap().value(QStringLiteral("IO2")), QStringLiteral("PA1"));
    QCOMPARE(p.gpioMap().value(QStringLiteral("AN2")), QStringLiteral("PB5"));
    QCOMPARE(p.gpioMap().value(QStringLiteral("LED")), QStringLiteral("PC7"));
    QVERIFY(!p.deviceInfoText().contains(QStringLiteral("garbage")));

    next = p.info(0x42, InfoConfigSize, le32(8));
    QCOMPARE(int(next.argument), 2);
    next = p.info(0x42, InfoConfigMaximum, le32(0x20000));
    // The script gets what the record leaves free: 0x20000 - 8 = 131064 bytes. The record's buffer
    // already has its full size of 8 bytes at this point, because configRead() fills it in place.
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

// An address answer holds two bytes and this one has three, so its content is not used. The
// handler falls back to the packet's source, 0x0033, and the sequence still goes on to the
// capabilities. The status and device texts must show that the address was not supplied by the
// device.
void DeviceHandlersTest::addressAnswerWithoutAddress()
{
    auto &p = *probe;
    p.setState(VyASMWindow::AddressQuery);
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
    p.setState(VyASMWindow::InfoQuery);
    const QByteArray text("PA0/IO1;PD0-99/Q0;PB0-3/D4;PC1/<b>x");
    p.aux(0, text);
    p.aux(quint16(text.size()), QByteArray());
    // PB0-3/D4 expands to D4 to D7, while PD0-99 adds no entry at all. QMap keeps its keys sorted
    // and returns the values in key order, so comparing the two lists separately also checks which
    // pin belongs to which name.
    QMap<QString, QString> expected{{"IO1", "PA0"}, {"D4", "PB0"}, {"D5", "PB1"}, {"D6", "PB2"}, {"D7", "PB3"},
                                    {"<b>x", "PC1"}};
    QCOMPARE(p.gpioMap().keys(), expected.keys());
    QCOMPARE(p.gpioMap().values(), expected.values());
    // The range that was not expanded stays visible as one cell across both columns. The map holds
    // the raw name "<b>x", and the escaping happens where the rich text is built.
    QVERIFY(p.deviceInfoText().contains(QStringLiteral("<td align=\"center\" colspan=2>PD0-99/Q0</td>")));
    QVERIFY(p.deviceInfoText().contains(QStringLiteral("<td align=\"center\">&lt;b&gt;x</td>")));
}

// The first three rows send 2, 3 and 5 bytes where exactly 4 are required. The last has the right
// length but announces 2147483647 bytes, so the value itself must be refused before a buffer of
// that size is made.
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

// A malformed answer ends the sequence without a further request, but it keeps the connection: the
// device did reply, and the user may try again.
void DeviceHandlersTest::informationFailuresReturnToIdle()
{
    QFETCH(int, argument);
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    DialogRecorder &dialogs = *recorder;
    dialogs.press(QMessageBox::Ok);
    probe->setState(VyASMWindow::InfoQuery);
    // Shows the progress bar first, so that finding it hidden later proves that the failure path
    // took it down.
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

// Feeds one 16-byte record in pieces of 5, 5, 5 and 1 bytes. The offset of the next request is the
// end of the piece just stored, and the last piece has to move the sequence on to the script
// information instead of asking for offset 16.
void DeviceHandlersTest::configurationRead()
{
    auto &p = *probe;
    p.capabilities() = CapScripts;
    p.configSize() = 16;
    // The buffer is set up as informationQuery leaves it, already at its full size. configRead()
    // writes into it and does not let it grow.
    p.configData() = QByteArray(16, '\0');
    p.setState(VyASMWindow::ConfigRead);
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

// The record is 8 bytes long. The rows give 0 + 12, 20 + 1 and 6 + 4, which all end past it. The
// empty chunk would bring no progress, so the same offset would be asked for again and again. In
// the last row 0xFFFF + 8 is 0x10007, which cut to 16 bits would be 7 and would look like a fit,
// so the sum needs wider arithmetic.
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
    // Buffer and chunk use different fill bytes, so even one byte written before the refusal shows
    // up in the comparison below.
    p.configData() = QByteArray(8, '\x11');
    p.setState(VyASMWindow::ConfigRead);
    const auto next = p.configRead(quint16(offset), QByteArray(length, '\x22'));
    QVERIFY(!next.send);
    QVERIFY(next.done);
    QCOMPARE(p.configData(), QByteArray(8, '\x11'));
    QCOMPARE(p.state(), int(VyASMWindow::Idle));
    QCOMPARE(dialogs.records().size(), 1);
    QCOMPARE(dialogs.records().first().title, QStringLiteral("Read from the Device"));
}

// The low four bits of the first byte select the version: 92 gives 2, b1 gives 1 and 13 gives 3.
// An empty widget name marks the rows that end in a warning. The short rows keep a valid header
// but hold 12 of 16 bytes and 7 of 8 bytes; a record of just 3 bytes gets a different text.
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

// Builds the page straight from record bytes, without the read sequence before it. Rows with a
// known version must create the matching widget without any box; the others must warn and leave no
// widget.
void DeviceHandlersTest::configurationPage()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, widget);
    QFETCH(QString, warning);
    QFETCH(QString, aux);
    DialogRecorder &dialogs = *recorder;
    dialogs.press(QMessageBox::Ok);
    probe->configData() = record;
    // Starts from a known script state, so that the reset to VmUnknown after a refused record is a
    // visible change.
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

// Follows an upload from the version answer through erasing and writing the record to the first
// piece of the script. The order matters: the new record is complete before the erase request goes
// out, so whatever can fail has failed while the device still holds its old configuration.
void DeviceHandlersTest::uploadWritesTheRecord()
{
    auto &p = *probe;
    p.capabilities() = CapScripts | CapConfigurable;
    p.configData() = hex("9204070000000000");
    p.setupDeviceConfig();
    auto *editor = p.configWidget()->findChild<Vy16AddressEdit *>(QStringLiteral("cfg_addressEdit"));
    QCOMPARE(editor->address(), quint16(7));
    // The edit is made on the page and not in the record. The bytes expected below can contain
    // 0x0123 only if the upload collects the page's values.
    editor->setAddress(0x0123);
    p.configSize() = 8;
    p.scriptRoom() = 1000;
    p.scriptImage() = QByteArray(101, '\x7A');
    p.deviceAddress() = p.relayAddress() = 7;
    p.setState(VyASMWindow::Upload);

    // The low half, 0x0492, has to match the header of the record the page was built from. The
    // high half is 5 here and does not affect the match.
    auto next = p.info(7, InfoConfigVersion, le32(0x50492));
    QCOMPARE(int(next.command), 6);
    QCOMPARE(int(next.argument), 3);
    // After the header 92 04 come the address as 23 01 and the image size as 65 00, since 101 is
    // 0x65. The record stores the size before padding, while the image itself grows to 104 bytes,
    // the next multiple of four.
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
    // The script goes out in pieces of 48 bytes, so 104 bytes take 48 + 48 + 8. writeOffset counts
    // what has been sent, which makes it the position of the next piece.
    QCOMPARE(next.data.size(), 48);
    QCOMPARE(p.writeOffset(), quint32(48));
    QVERIFY(p.log().contains(QStringLiteral("Configuration data has been written to the device")));
}

// A version 1 device whose Header is not the factory default gets its own
// Header back, with its id, MCU, interface, language and radio fields.
void DeviceHandlersTest::uploadKeepsTheVersionOneHeader()
{
    auto &p = *probe;
    // Taken from the low end in fields of 4, 3, 3 and 2 bits and the rest, 0x2A51 gives 1, 5, 4, 2
    // and 2. That is the order listed here, and the values differ from the factory header, so a
    // header filled in from defaults would be noticed.
    const quint16 header = 0x2A51; // id 1, MCU 5, interface 4, language 2, radio 2
    CFG_V1::VYC_RFPLCCONFIG device;
    device.Header = header;
    device.Address = 0x0042;
    device.RFreq = 0x123456;
    p.capabilities() = CapScripts | CapConfigurable;
    p.configData() = device.serialize();
    p.setupDeviceConfig();
    QVERIFY(qobject_cast<VYPLCConfigV1Widget *>(p.configWidget()));
    // Language 2 has no name and is shown as unknown, yet the upload has to write it back
    // unchanged.
    QVERIFY(p.auxInfoText().contains(QStringLiteral("Supported Language: Unknown")));
    p.configSize() = 16;
    p.scriptRoom() = 1000;
    p.scriptImage() = QByteArray(50, '\x7A');
    p.deviceAddress() = p.relayAddress() = 0x0042;
    p.setState(VyASMWindow::Upload);

    // The high half carries an arbitrary pattern to show that only the low 16 bits are compared
    // with the header and that nothing of the rest gets into the record.
    const auto next = p.info(0x0042, InfoConfigVersion, le32(0xBEEF0000u | header));
    QCOMPARE(int(next.command), 6);
    QCOMPARE(int(next.argument), 3);
    QCOMPARE(p.configData().size(), 16);
    CFG_V1::VYC_RFPLCCONFIG written;
    QVERIFY(written.parse(p.configData()));
    QCOMPARE(written.Header, header);
    QCOMPARE(written.mcuid(), device.mcuid());
    QCOMPARE(written.iface(), device.iface());
    QCOMPARE(written.lang(), device.lang());
    QCOMPARE(written.transport(), device.transport());
    // The page's values and the image size before padding.
    QCOMPARE(written.Address, quint16(0x0042));
    QCOMPARE(written.RFreq, quint32(0x123456));
    QCOMPARE(written.ASMBin, quint32(50));
    QCOMPARE(p.scriptSize(), quint32(52));
    QVERIFY(p.log().contains(QStringLiteral("The device uses the configuration version 1")));
}

// In two rows the version is a known one but does not match the page: one pairs version 1 with a
// version 2 page, the other has no page at all. The last image has 0x10001 = 65537 bytes, one more
// than allowed.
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
    // The page was built from the real record, and the marker replaces it afterwards. If the
    // handler stored a new record before all checks were done, the marker would be gone.
    p.configData() = QByteArray("unchanged");
    p.scriptImage() = QByteArray(imageSize, '\x01');
    p.setState(VyASMWindow::Upload);
    window->progressBusy(QStringLiteral("Generating config"));
    const auto next = p.info(0xFFFF, InfoConfigVersion, version);
    QVERIFY(!next.send); // nothing is erased
    QCOMPARE(p.state(), int(VyASMWindow::Idle));
    QVERIFY(p.ui()->progressBar->isHidden());
    QCOMPARE(p.configData(), QByteArray("unchanged"));
    QVERIFY2(lastDialogText(dialogs).contains(text), qPrintable(lastDialogText(dialogs)));
}

// Covers the clock reply in several states, then the actions that send a single request. The
// handler recognises its reply by argument 1; another argument leaves the state alone.
void DeviceHandlersTest::clockAndSystemReplies()
{
    auto &p = *probe;
    p.setState(VyASMWindow::ScriptInfo);
    auto next = p.clock(1, le32(0));
    QVERIFY(next.done);
    QCOMPARE(p.state(), int(VyASMWindow::Idle));
    QVERIFY(p.log().contains(QStringLiteral("The device clock has been synchronized (time is ")));

    // Three bytes are not a valid time. The exchange is still done: the failure is logged and
    // nothing is asked again.
    next = p.clock(1, hex("000000"));
    QVERIFY(next.done);
    QVERIFY(p.log().contains(QStringLiteral("Time synchronization failed - the device replied with an invalid packet")));

    p.setState(VyASMWindow::ConfigRead);
    next = p.clock(2, le32(0));
    QVERIFY(!next.done);
    QCOMPARE(p.state(), int(VyASMWindow::ConfigRead));

    // Busy: nothing is sent.
    DialogRecorder &dialogs = *recorder;
    dialogs.press(QMessageBox::Ok);
    // QAction::trigger() does nothing on a disabled action. It is enabled by hand so that the
    // refusal seen here comes from the busy check.
    p.ui()->actionTime_Sync->setEnabled(true);
    p.ui()->actionTime_Sync->trigger();
    QCOMPARE(lastDialogText(dialogs), QStringLiteral("The device is busy. Please try again later"));
    QVERIFY(messenger->sent.isEmpty());

    // Idle: the clock request carries the time in four little-endian bytes.
    p.setState(VyASMWindow::Idle);
    // The clock may tick between the trigger and the check, so the time sent is compared with
    // readings taken before and after it.
    const quint32 before = quint32(QDateTime::currentSecsSinceEpoch());
    p.ui()->actionTime_Sync->trigger();
    const quint32 after = quint32(QDateTime::currentSecsSinceEpoch());
    QCOMPARE(messenger->sent.size(), 1);
    const QByteArray payload = messenger->sent.first().payload();
    // The payload starts with the command byte 7 and the argument 1 as 01 00. The time follows
    // from the fourth byte on, hence the + 3 below.
    QCOMPARE(payload.left(3), hex("070100"));
    const quint32 seconds = readU32(payload.constData() + 3);
    QVERIFY(seconds >= before && seconds <= after);
    QVERIFY(p.log().contains(QStringLiteral("Setting the device clock to ") +
                             QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyy.MM.dd"))));
    QVERIFY(p.replyTimer().isActive());

    // Reboot and USB mode switch await no reply.
    for (QAction *action : {p.ui()->actionReboot_Device, p.ui()->actionUSB_ModeSwitch}) {
        // On the first pass the clock request from above is still waiting for its reply. The
        // inactive timer afterwards shows that a request without a reply also ends an older wait.
        messenger->sent.clear();
        action->setEnabled(true);
        action->trigger();
        QCOMPARE(messenger->sent.size(), 1);
        QCOMPARE(int(messenger->sent.first().payload().at(0)), 6);
        QVERIFY(!p.replyTimer().isActive());
    }
}

// The user's consent starts the reset, the device's reply triggers the reboot, and the reboot
// itself awaits nothing. With "No" not a single packet may leave.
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
    // Two answers are queued because two boxes follow each other: the question whether to reset,
    // then the error that the request could not be sent.
    dialogs.press(QMessageBox::Yes);
    dialogs.press(QMessageBox::Ok);
    p.ui()->actionReset_Device->trigger();
    QCOMPARE(p.state(), int(VyASMWindow::Idle));
    QCOMPARE(lastDialogText(dialogs), QStringLiteral("Cannot write configuration<br>Communication error"));
}

// Checks which packets dispatch() lets through to the handlers. What counts is the sender's
// address, the state, the length and the request in flight. The steps build on each other: the
// address taken during the address query is the one the later replies use.
void DeviceHandlersTest::dispatcherAcceptance()
{
    auto &p = *probe;
    p.deviceAddress() = p.relayAddress() = 0x0007;

    // Another device's reply is ignored while idle, taken during the address query.
    p.setState(VyASMWindow::Idle);
    p.dispatch(controlReply(0x0003, 1, 7, QByteArray(1, char(55))));
    QVERIFY(!p.statusText().contains(QStringLiteral("55%")));
    p.dispatch(controlReply(0x0007, 1, 7, QByteArray(1, char(55))));
    QVERIFY(p.statusText().contains(QStringLiteral("Battery: 55%")));
    p.setState(VyASMWindow::AddressQuery);
    // A reply is matched against the request in flight, so the address request must really have
    // been sent before its answer can be taken.
    QVERIFY(p.sendCommand(1, 0));
    p.dispatch(controlReply(0x0003, 1, 0, hex("0300")));
    QCOMPARE(p.state(), int(VyASMWindow::InfoQuery));
    QCOMPARE(messenger->sent.last().payload(), hex("010300"));
    // The sender 0x0003 has become the device, and the next question goes there. On a direct
    // connection the source is 0xFFFF; further down, with different device and relay addresses, it
    // is the relay's.
    QCOMPARE(messenger->sent.last().destination(), quint16(3));
    QCOMPARE(messenger->sent.last().source(), quint16(0xFFFF));

    // Too short: logged, the reply timer keeps running.
    QVERIFY(p.replyTimer().isActive());
    // controlReply() builds a complete header of a command byte and two argument bytes. Its
    // payload is replaced by two bytes to get below that minimum of three.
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
    p.setState(VyASMWindow::RemoteScan);
    // The scan's ping is the firmware question, argument 4, so the text in the reply can label the
    // device in the list. The reply with argument 3 comes from another device and does not put it
    // on the list.
    p.dispatch(controlReply(0x0011, 1, 4, QByteArray("PLC one")));
    p.dispatch(controlReply(0x0012, 1, 3, le32(1)));
    p.dispatch(controlReply(0x0013, 1, 4, QByteArray("PLC two")));
    p.dispatch(controlReply(0x0011, 1, 4, QByteArray("PLC one"))); // a copy: one entry per device
    QVERIFY(p.log().contains(QStringLiteral("Device 0011h responded to ping")));
    DialogRecorder &dialogs = *recorder;
    QStringList offered;
    // The callback runs while the input dialog is open. It copies the choices out for the check
    // below and picks the last one, so the address must become 0x0013 and not simply the first
    // found.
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

namespace {

// A state with the request it waits for, the reply that answers it, what the
// window asks next (command -1: nothing) and the boxes it shows until the
// sequence has ended, by that reply or by the reply timer.
struct SequenceCase
{
    const char *name;
    VyASMWindow::OperationState state;
    // Fills the fields the handler reads when the reply arrives. It runs before the state is set
    // and before the request is sent.
    std::function<void(VyASMWindowDeviceProbe &)> prepare;
    quint8 command;
    quint16 argument;
    QByteArray reply;
    int nextCommand;
    int nextArgument;
    int stateAfterReply;
    // The texts in the order in which the boxes must appear. One OK is queued for each, and an
    // empty list means that the sequence ends silently.
    QStringList boxes;
};

// The list is a function-local static, built on the first call and kept until the program ends.
// References into it and the row names therefore stay valid for the whole run.
const QList<SequenceCase> &sequenceCases()
{
    using W = VyASMWindow;
    const auto nothing = [](VyASMWindowDeviceProbe &) {};
    const QString silent = QStringLiteral("MC is not responding");
    // Which of the two texts appears depends on the state in which the wait runs out. In the
    // information query the connection is kept and the user is told that data is incomplete; in
    // the other waiting states the device counts as silent and is disconnected.
    const QString incomplete =
        QStringLiteral("MC did not provide all the required information.\nFurther communication may misbehave");
    static const QList<SequenceCase> cases = {
        {"idle, the clock", W::Idle, nothing, CmdClock, 1, le32(0), -1, 0, W::Idle, {}},
        {"relay query", W::RelayQuery, [](VyASMWindowDeviceProbe &p) { p.relayed() = true; }, CmdInfo, InfoAddress,
         hex("0700"), CmdInfo, InfoCapabilities, W::RelayQuery, {silent}},
        {"address query", W::AddressQuery, nothing, CmdInfo, InfoAddress, hex("4200"), CmdInfo, InfoCapabilities,
         W::InfoQuery, {incomplete}},
        {"information query", W::InfoQuery, nothing, CmdInfo, InfoCapabilities, le32(0x0704), CmdInfo, InfoUuid,
         W::InfoQuery, {incomplete}},
        {"configuration read", W::ConfigRead,
         [](VyASMWindowDeviceProbe &p) {
             p.capabilities() = CapScripts;
             p.configSize() = 8;
             // The buffer matches the 8 bytes of the reply, so this single reply completes the
             // record and the script information is asked next.
             p.configData() = QByteArray(8, '\0');
         },
         CmdConfigRead, 0, hex("9204070000000000"), CmdScriptInfo, 1, W::ScriptInfo, {silent}},
        {"script information", W::ScriptInfo, nothing, CmdScriptInfo, 1, le32(0), CmdVmState, 0, W::ScriptInfo,
         {silent}},
        {"upload", W::Upload, [](VyASMWindowDeviceProbe &p) { p.vmRunState() = W::VmRunning; }, CmdVmControl, 0,
         QByteArray(), CmdInfo, InfoConfigVersion, W::Upload, {silent}},
        {"factory reset", W::FactoryReset, nothing, CmdSystem, SysFactoryReset, QByteArray(), CmdSystem, SysReboot,
         W::Idle, {}},
        {"configuration write", W::ConfigWrite,
         [](VyASMWindowDeviceProbe &p) {
             p.capabilities() = CapScripts;
             p.configData() = QByteArray(16, '\1');
             p.configSize() = 16;
             // Equal to the record size, which says that the whole record has been sent. The reply
             // then leads to the first piece of the script and not to another piece of the record.
             p.writeOffset() = 16;
             p.scriptImage() = QByteArray(100, '\2');
             p.scriptSize() = 100;
         },
         CmdConfigWrite, 0, QByteArray(), CmdScriptChunk, 0, W::ScriptWrite, {silent}},
        {"script write", W::ScriptWrite,
         [](VyASMWindowDeviceProbe &p) {
             p.scriptImage() = QByteArray(100, '\2');
             p.scriptSize() = 100;
             // The first 48 of 100 bytes are already out, so the reply for offset 0 must be
             // followed by the piece at offset 48.
             p.writeOffset() = 48;
         },
         CmdScriptChunk, 0, le32(0), CmdScriptChunk, 48, W::ScriptWrite, {silent}},
        {"script start", W::VmStart, nothing, CmdVmControl, 1, QByteArray(), -1, 0, W::Idle, {}},
        {"script stop", W::VmHalt, nothing, CmdVmControl, 0, QByteArray(), -1, 0, W::Idle, {}},
        // The halt's reply starts the debug upload, which needs a project.
        {"debug start", W::DebugStart, nothing, CmdVmControl, 0, QByteArray(), -1, 0, W::Idle,
         {QStringLiteral("No active project")}},
        {"debugger command", W::DebugCommand, nothing, CmdVmControl, 4, QByteArray(), CmdVmState, 0,
         W::DebugCommand, {silent}},
        {"RAM refresh", W::RamSync, nothing, CmdRam, 0, QByteArray(), -1, 0, W::Idle, {}},
    };
    return cases;
}

} // namespace

void DeviceHandlersTest::everySequenceEndsDespiteStrays_data()
{
    QTest::addColumn<int>("row");
    for (int row = 0; row < sequenceCases().size(); ++row)
        QTest::newRow(sequenceCases().at(row).name) << row;
}

// Device text, HAL replies, peer messages, replies to other requests, replies
// that echo another argument and copies of the reply never end a wait nor
// advance a sequence; the reply does, once; and what it asks next is
// answered or runs out, and the window is idle again.
void DeviceHandlersTest::everySequenceEndsDespiteStrays()
{
    QFETCH(int, row);
    const SequenceCase &c = sequenceCases().at(row);
    auto &p = *probe;
    DialogRecorder &dialogs = *recorder;
    for (int i = 0; i < c.boxes.size(); ++i)
        dialogs.press(QMessageBox::Ok);
    p.deviceAddress() = p.relayAddress() = 0x0042;
    c.prepare(p);
    p.setState(c.state);
    QVERIFY(p.sendCommand(c.command, c.argument));
    // Removes the request just sent, so that what is recorded from here on is a reaction to the
    // packets delivered below.
    messenger->sent.clear();

    // The payloads for other ports have no command and argument in front. The packet is therefore
    // built empty and its payload set as raw bytes.
    auto fromDevice = [](quint8 port, const QByteArray &payload, quint16 source = 0x0042) {
        VyHalPacket packet = controlReply(source, 0, 0, {}, port);
        packet.setPayload(payload, VyHalKey{});
        return packet;
    };
    // Must differ from the awaited command, or this stray would be the reply itself.
    const quint8 otherCommand = c.command == CmdVmState ? CmdRegisters : CmdVmState;
    // Two strays repeat the awaited command with another argument. For argument 1 these are 2 and
    // 0x0101; the second differs in the high byte alone, so both bytes have to be compared.
    const QList<VyHalPacket> strays = {
        fromDevice(TextPort, QByteArray("a line the script printed\n")),
        fromDevice(TextPort, hex("00ff01")),
        fromDevice(HalPort, hex("00" "00100040" "2a000000")),
        fromDevice(HalPort, hex("00" "00100040" "2a000000"), 0x0077),
        fromDevice(HalPort, hex("02"), 0x0077),
        fromDevice(HostPort, QByteArray("a chat message"), 0x0077),
        fromDevice(HostPort, hex("fffe3412"), 0x0077),
        fromDevice(5, QByteArray("advanced chat"), 0x0077),
        controlReply(0x0042, otherCommand, 0, QByteArray(16, '\0')),
        controlReply(0x0042, c.command, quint16(c.argument + 1), c.reply),
        controlReply(0x0042, c.command, quint16(c.argument ^ 0x0100), c.reply),
        fromDevice(ControlPort, QByteArray(1, char(c.command))),
        controlReply(0x0042, CmdInfo, InfoBattery, QByteArray(1, char(50))),
    };
    // The checks are repeated after each packet, so a failure names the stray that caused it by
    // its payload.
    for (const VyHalPacket &stray : strays) {
        messenger->deliver(stray);
        QVERIFY2(p.replyTimer().isActive(), qPrintable(stray.payload().toHex()));
        QVERIFY(p.exchange().awaiting());
        QCOMPARE(int(p.exchange().awaitedCommand()), int(c.command));
        QCOMPARE(int(p.exchange().awaitedArgument()), int(c.argument));
        QCOMPARE(p.state(), c.state);
    }
    // Requests only: a peer message is answered with its receipt.
    auto requests = [&]() {
        QList<QByteArray> payloads;
        for (const VyHalPacket &packet : messenger->sent) {
            if (packet.dstPort() == ControlPort)
                payloads << packet.payload();
        }
        return payloads;
    };
    QVERIFY(requests().isEmpty());

    // The reply and a copy of it: one step.
    const VyHalPacket reply = controlReply(0x0042, c.command, c.argument, c.reply);
    // The first delivery ends the wait and sends what comes next. The second no longer matches a
    // request in flight, so it must not send that request again or skip a step.
    messenger->deliver(reply);
    messenger->deliver(reply);
    if (c.nextCommand < 0) {
        QVERIFY(requests().isEmpty());
    } else {
        QCOMPARE(requests().size(), 1);
        const QByteArray next = requests().first();
        QCOMPARE(int(quint8(next.at(0))), c.nextCommand);
        QCOMPARE(int(readU16(next.constData() + 1)), c.nextArgument);
    }
    QCOMPARE(p.state(), c.stateAfterReply);

    // Whatever waits now runs out; the window ends up idle either way (a
    // silent device is disconnected, which takes the messenger).
    const QPointer<RecordingMessenger> transport = messenger;
    // Changing the interval of a running QTimer restarts it with the new value, so the wait ends
    // after a millisecond. A stopped timer stays stopped, which suits the rows that are idle
    // already.
    p.replyTimer().setInterval(1);
    QTRY_VERIFY_WITH_TIMEOUT(!p.exchange().busy(), 5000);
    QVERIFY(!p.replyTimer().isActive());
    if (transport)
        QCOMPARE(requests().size(), c.nextCommand < 0 ? 0 : 1);
    QStringList shown;
    for (const DialogRecorder::Record &record : dialogs.records())
        shown << record.text;
    QCOMPARE(shown, c.boxes);
}

// Covers what dispatch() does with packets that are not plain answers: device text, packets for
// another port, requests without a reply, and HAL packets.
void DeviceHandlersTest::dispatcherTextAndPorts()
{
    auto &p = *probe;
    p.deviceAddress() = p.relayAddress() = 0x0007;
    VyHalPacket text = controlReply(0x0007, 0, 0, {}, TextPort);
    text.setPayload(QByteArray("Hello"), VyHalKey{});
    p.dispatch(text);
    // Shown with its batch.
    QVERIFY(p.deviceTextTimer().isActive());
    // dispatch() just collects the text and starts the batch timer. Calling the timer's work
    // directly spares the test the wait.
    p.showDeviceTextBatch();
    QVERIFY(p.log().contains(QStringLiteral("PLC: Hello")));
    // The second byte is the letter A, but the first is a control character. The message as a
    // whole is then shown in hex, as 0141.
    text.setPayload(hex("0141"), VyHalKey{});
    p.dispatch(text);
    p.showDeviceTextBatch();
    QVERIFY(p.log().contains(QStringLiteral("PLC: 0141")));
    QVERIFY(p.ui()->actionLog->isChecked());
    QCOMPARE(p.ui()->msgZorvRxDataEdit->text(), QStringLiteral("0141"));

    // Not for the host's port: no effect.
    p.setState(VyASMWindow::Idle);
    VyHalPacket elsewhere = controlReply(0x0007, 1, 7, QByteArray(1, char(42)));
    elsewhere.setDstPort(ControlPort);
    p.dispatch(elsewhere);
    QVERIFY(!p.statusText().contains(QStringLiteral("42%")));

    // A handler asking for a reboot: sent, and no reply is awaited.
    p.setState(VyASMWindow::FactoryReset);
    QVERIFY(p.sendCommand(6, 0));
    messenger->deliver(controlReply(0x0007, 6, 0));
    QCOMPARE(messenger->sent.last().payload(), hex("060200"));
    QVERIFY(!p.replyTimer().isActive());

    // An answer that needs no handling restores the poll interval; a
    // sequence it leaves without a request would never end, so it ends.
    p.setState(VyASMWindow::ConfigRead);
    QVERIFY(p.sendCommand(5, 0));
    // Set away from the normal value, so that the return to 500 is a visible change.
    messenger->setPollInterval(50);
    p.dispatch(controlReply(0x0007, 5, 0, le32(0)));
    QCOMPARE(messenger->pollInterval(), 500);
    QCOMPARE(p.state(), int(VyASMWindow::Idle));
    QVERIFY(!p.replyTimer().isActive());

    // Every HAL packet is shown, from the device or from another sender,
    // and none ends the wait of a request.
    p.setState(VyASMWindow::InfoQuery);
    QVERIFY(p.sendCommand(1, 1));
    p.dispatch(controlReply(0x0007, 0, 0, {}, HalPort));
    QVERIFY(p.log().contains(QStringLiteral("Invalid HAL packet - too short")));
    VyHalPacket elsewhereHal = controlReply(0x0009, 0, 0, {}, HalPort);
    // After a leading byte come the address 00 10 00 40 and the value 2a 00 00 00, both
    // little-endian: 0x40001000 and 42.
    elsewhereHal.setPayload(hex("00" "00100040" "2a000000"), VyHalKey{});
    p.dispatch(elsewhereHal);
    QCOMPARE(p.ui()->msgHalValueInput->value(), 42LL);
    QVERIFY(p.log().contains(QStringLiteral("Received MC/HAL reply from the device with the address 0x40001000")));
    QVERIFY(p.replyTimer().isActive());
    QVERIFY(p.exchange().awaiting());
    QCOMPARE(p.state(), int(VyASMWindow::InfoQuery));
}

// Calls the timeout directly in two states. The information query keeps its connection, since the
// device has at least answered before; the script information gives it up. The second case ends
// the messenger, so it has to come last.
void DeviceHandlersTest::timeouts()
{
    auto &p = *probe;
    DialogRecorder &dialogs = *recorder;
    dialogs.press(QMessageBox::Ok);
    p.setState(VyASMWindow::InfoQuery);
    p.timeout();
    QCOMPARE(dialogs.records().last().title, QStringLiteral("Communication Failure"));
    QCOMPARE(lastDialogText(dialogs),
             QStringLiteral("MC did not provide all the required information.\nFurther communication may misbehave"));
    QVERIFY(p.messenger());
    QCOMPARE(p.state(), int(VyASMWindow::Idle));

    dialogs.press(QMessageBox::Ok);
    p.setState(VyASMWindow::ScriptInfo);
    p.timeout();
    QCOMPARE(dialogs.records().last().title, QStringLiteral("Communication Error"));
    QCOMPARE(lastDialogText(dialogs), QStringLiteral("MC is not responding"));
    QVERIFY(!p.messenger());
    QCOMPARE(p.state(), int(VyASMWindow::Idle));
}

// A factory reset may change the device's address. After the reboot the next matching reply is
// accepted from a new sender, whose address becomes both the device and the relay address.
void DeviceHandlersTest::followsTheDeviceToItsNewAddress()
{
    auto &p = *probe;
    p.deviceAddress() = p.relayAddress() = 0x0007;
    p.setState(VyASMWindow::FactoryReset);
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
    // Brings the window to the point where the local device has given its address and is asked for
    // its capabilities. A QCOMPARE that fails in here leaves just the lambda: the failure is
    // recorded, but the test goes on.
    const auto relayStart = [&]() {
        p.relayed() = true;
        p.setState(VyASMWindow::RelayQuery);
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
        // Reads the preset text before replacing it, to check that the dialog suggests the search
        // by default.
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
        // Typed in capitals, to show that the word is recognised regardless of case.
        qobject_cast<QInputDialog *>(dialog)->setTextValue(QStringLiteral("FIND"));
        return int(QDialog::Accepted);
    });
    messenger->sent.clear();
    // The handler sends the broadcast itself and returns nothing to send, because the answers are
    // collected by the ping timer and not by the wait for a single reply.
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
    // 0x0704 lacks the radio bit 0x0001. The check comes before the address dialog, so the warning
    // is the one box that needs an answer.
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
    // Enabled by hand, so that the refusal comes from the capability check when the action runs
    // and not from a disabled menu entry.
    p.ui()->actionFirmware_Update->setEnabled(true);
    p.ui()->actionFirmware_Update->trigger();
    QCOMPARE(recorder->records().last().title, QStringLiteral("Firmware Update"));
    QCOMPARE(recorder->records().last().text, QStringLiteral("This device does not support firmware update"));
    QVERIFY(messenger->sent.isEmpty());
    QVERIFY(p.messenger());
}

void DeviceHandlersTest::deviceActions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("capabilities");
    QTest::addColumn<int>("vm");
    QTest::addColumn<int>("scriptSize");
    QTest::addColumn<QString>("firmware");
    // Download shown, Download enabled, Upload, Launch, Start, Device Setup,
    // Chat, View menu, Debugger and Editor pages: 1 enabled (or shown), 0 not.
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("launchGlyph");
    QTest::addColumn<QString>("warning");
    using W = VyASMWindow;
    // Read digit by digit, 1111100111 means: Download shown and enabled, Upload, Launch and Start
    // enabled, Device Setup and Chat off, View menu, Debugger and Editor on.
    QTest::newRow("running script") << 0 << 0x0704 << int(W::VmRunning) << 100 << "" << "1111100111" << "cancel" << "";
    QTest::newRow("halted, with radio") << 0 << 0x0705 << int(W::VmHalted) << 0 << "" << "1110111111" << "input"
                                        << "";
    // While debugging an upload ends the debugging; Launch has nothing to do.
    QTest::newRow("debugging") << 0 << 0x0704 << int(W::VmDebugging) << 100 << "" << "1110000111" << "input" << "";
    QTest::newRow("configuration only") << 0 << 0x0100 << int(W::VmHalted) << 0 << "" << "1110110111" << "input"
                                        << "";
    QTest::newRow("scripts only") << 0 << 0x0400 << int(W::VmRunning) << 0 << "" << "1110100111" << "cancel" << "";
    // Download is enabled here but not shown, which is why the two have separate digits.
    QTest::newRow("takes no uploads") << 0 << 0x0004 << int(W::VmHalted) << 0 << "" << "0100110111" << "input" << "";
    QTest::newRow("radio bit alone") << 0 << 0x0001 << int(W::VmRunning) << 0 << "" << "0100101111" << "cancel"
                                     << "";
    QTest::newRow("VM state unknown") << 0 << 0x0704 << int(W::VmUnknown) << 100 << "" << "1000100000" << "input"
                                      << "";
    QTest::newRow("gateway") << 1 << 0x0705 << int(W::VmRunning) << 0 << "" << "1110101100" << "cancel" << "";
    QTest::newRow("other firmware") << 254 << 0x0704 << int(W::VmHalted) << 0 << "" << "1010110111" << "input"
                                    << "";
    // With no firmware text the warning names "test:1" instead; the next row shows the text itself
    // being quoted when there is one.
    QTest::newRow("firmware never named") << 255 << 0x0704 << int(W::VmRunning) << 0 << "" << "1010100011"
                                          << "cancel" << "Connected device test:1 is not known";
    QTest::newRow("firmware not known") << 255 << 0x0704 << int(W::VmRunning) << 0 << "Mystery 1.0" << "1010100011"
                                        << "cancel" << "Connected device Mystery 1.0 is not known";
}

// Which device actions a user can reach, by device kind, capability bits,
// the state of the device's script and whether it has one.
void DeviceHandlersTest::deviceActions()
{
    QFETCH(int, kind);
    QFETCH(int, capabilities);
    QFETCH(int, vm);
    QFETCH(int, scriptSize);
    QFETCH(QString, firmware);
    QFETCH(QString, expected);
    QFETCH(QString, launchGlyph);
    QFETCH(QString, warning);
    auto &p = *probe;
    Ui::VyASMWindow *ui = p.ui();
    // Everything off first, so each action shows what the update made of it.
    const QList<QAction *> actions = {ui->actionDownload, ui->actionUpload,       ui->actionLaunch,
                                      ui->actionStart_Debugging, ui->actionDevice_Setup, ui->actionChat,
                                      ui->menuView->menuAction(), ui->actionDebugger, ui->actionEditor};
    for (QAction *action : actions)
        action->setEnabled(false);
    ui->actionDownload->setVisible(false);
    if (!warning.isEmpty())
        recorder->press(QMessageBox::Ok);
    p.deviceKind() = kind;
    p.capabilities() = quint32(capabilities);
    p.vmRunState() = vm;
    p.scriptSize() = quint32(scriptSize);
    p.firmwareText() = firmware;
    p.updateDeviceActions();

    // A hidden action reads as disabled; shown for a moment, it tells
    // whether it was enabled (Chat is hidden in this window).
    auto enabledWhenShown = [](QAction *action) {
        if (action->isVisible())
            return action->isEnabled();
        action->setVisible(true);
        const bool enabled = action->isEnabled();
        // Hides the action again, so that the check leaves the window as the update made it.
        action->setVisible(false);
        return enabled;
    };
    QString actual = ui->actionDownload->isVisible() ? QStringLiteral("1") : QStringLiteral("0");
    for (QAction *action : actions)
        actual += enabledWhenShown(action) ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(actual, expected);
    const QSize size(16, 16);
    // QIcon has no comparison operator, so both icons are drawn at the same size and their images
    // compared.
    QVERIFY(IconProbe::sameImage(IconProbe::iconImage(ui->actionLaunch->icon(), size),
                                 IconProbe::iconImage(QMaterialIcon::instance()->icon(launchGlyph), size)));
    QVERIFY(ui->deviceBar->isEnabled());
    if (warning.isEmpty()) {
        QCOMPARE(recorder->records().size(), 0);
    } else {
        QCOMPARE(recorder->records().size(), 1);
        QCOMPARE(recorder->records().first().title, QStringLiteral("Unknown Device"));
        QCOMPARE(recorder->records().first().text, warning);
    }
    // Where the view menu is off, the editor page is shown.
    if (!ui->menuView->isEnabled())
        QCOMPARE(ui->stackedWidget->currentWidget(), static_cast<QWidget *>(ui->projectPage));
}

// Fills the fields that describe a device and then disconnects, so that an empty text or the kind
// 255 afterwards is the work of the disconnect.
void DeviceHandlersTest::deviceActionsWithoutConnection()
{
    auto &p = *probe;
    p.deviceInfoText() = QStringLiteral("<b>old device</b>");
    p.firmwareText() = QStringLiteral("Old PLC");
    p.capabilities() = 0x0705;
    p.disconnectDevice();
    Ui::VyASMWindow *ui = p.ui();
    QVERIFY(!ui->deviceBar->isEnabled());
    QVERIFY(!ui->menuOptions->menuAction()->isEnabled());
    QVERIFY(!ui->menuView->menuAction()->isEnabled());
    QCOMPARE(ui->stackedWidget->currentWidget(), static_cast<QWidget *>(ui->projectPage));
    // Nothing of the device that was connected is kept for the next one.
    QVERIFY(p.deviceInfoText().isEmpty());
    QVERIFY(p.firmwareText().isEmpty());
    QCOMPARE(p.deviceKind(), 255);
    QVERIFY(p.statusText().isEmpty());
}

void DeviceHandlersTest::connectDelays()
{
    // The address is asked 400 ms after opening, 1000 ms under reset, which
    // halts the script first.
    auto &p = *probe;
    for (bool nrst : {false, true}) {
        messenger->sent.clear();
        p.startSequence(messenger, nrst);
        QVERIFY(p.connectTimer().isActive());
        QVERIFY(p.connectTimer().isSingleShot());
        QCOMPARE(p.connectTimer().interval(), nrst ? 1000 : 400);
        QCOMPARE(messenger->sent.size(), nrst ? 1 : 0);
        // Command 0x23 with argument 0 is the halt sent under reset. It goes out as soon as the
        // sequence is started, before the longer wait.
        if (nrst)
            QCOMPARE(messenger->sent.first().payload(), hex("230000"));
        // The halt is not answered; nothing waits before the sequence starts.
        QVERIFY(!p.replyTimer().isActive());
        QCOMPARE(p.state(), int(VyASMWindow::Idle));
    }
    // The wait ends in the address request.
    messenger->sent.clear();
    // Replaces the real delay with none; the timer still fires through the event loop, so the
    // request has to be waited for.
    p.connectTimer().setInterval(0);
    p.connectTimer().start();
    QTRY_COMPARE_WITH_TIMEOUT(messenger->sent.size(), 1, 5000);
    QCOMPARE(messenger->sent.first().payload(), hex("010000"));
    QCOMPARE(p.state(), int(VyASMWindow::AddressQuery));
    // A connection that ends stops the wait.
    p.startSequence(messenger, false);
    p.disconnectDevice();
    QVERIFY(!p.connectTimer().isActive());
}

// With "TimeSync" the clock is set a while after the connection sequence.
// A connection that ends first takes that with it: the next connection's
// sequence, in its wait before the address, gets no clock request, which
// would leave a reply awaited and keep the sequence from starting.
void DeviceHandlersTest::clockSyncEndsWithItsConnection()
{
    auto &p = *probe;
    // Has to be stored before connectionEstablished(), the call that decides whether the clock
    // will be set later.
    QSettings().setValue(QStringLiteral("TimeSync"), true);
    p.shortenWaits();
    p.deviceAddress() = p.relayAddress() = 0x0042;
    p.connectionEstablished();
    p.disconnectDevice();
    messenger = new RecordingMessenger;
    p.startSequence(messenger, false);
    // With the sequence's own timer stopped, a packet recorded during the wait below could come
    // only from the clock of the ended connection.
    p.connectTimer().stop();
    // Timers of one kind run out in order: once this one has, the clock's
    // would have too.
    bool later = false;
    QTimer::singleShot(50, [&later] { later = true; });
    QVERIFY(waitUntil([&] { return later; }));
    QVERIFY2(!p.log().contains(QStringLiteral("Setting the device clock")), qPrintable(p.log()));
    QVERIFY(messenger->sent.isEmpty());
    QVERIFY(!p.exchange().awaiting());
    // The sequence starts with the address request.
    p.connectTimer().setInterval(0);
    p.connectTimer().start();
    QTRY_VERIFY_WITH_TIMEOUT(!messenger->sent.isEmpty() && messenger->sent.last().payload() == hex("010000"), 5000);
    QCOMPARE(messenger->sent.size(), 1);
    QCOMPARE(p.state(), int(VyASMWindow::AddressQuery));
}

// A move the exchange's table refuses leaves the sequence where it was, and
// the log says so. (The fixture's windows fail the test instead, so this one
// is a window of its own.)
void DeviceHandlersTest::refusedMoveIsLogged()
{
    VyASMWindow own;
    // Declared after the window, so it is destroyed before the window it refers to.
    VyASMWindowDeviceProbe p(&own);
    p.setState(VyASMWindow::ScriptWrite);
    QVERIFY(!p.exchange().moveTo(VyASMWindow::ConfigWrite));
    QCOMPARE(p.state(), int(VyASMWindow::ScriptWrite));
    QVERIFY2(p.log().contains(
                 QStringLiteral("Internal error: the device exchange refused the move from ScriptWrite to ConfigWrite")),
             qPrintable(p.log()));
}

void DeviceHandlersTest::failedDisassemblyAbortsTheDebugStart_data()
{
    QTest::addColumn<bool>("processOk");
    // The text expected in either place: a failed process is reported in a box, an unreadable
    // document in the log.
    QTest::addColumn<QString>("said");
    QTest::newRow("the process failed") << false << "Disassembly process failed. Debugger will be disabled";
    // The process ended well but its document cannot be read (here: none).
    QTest::newRow("unreadable document") << true << "The disassembly cannot be read";
}

// After the debug upload the disassembly fails: the start is undone, the
// halted script may be debugged again, and no command steps on a listing of
// an earlier session.
void DeviceHandlersTest::failedDisassemblyAbortsTheDebugStart()
{
    QFETCH(bool, processOk);
    QFETCH(QString, said);
    auto &p = *probe;
    Ui::VyASMWindow *ui = p.ui();
    p.capabilities() = 0x0704;
    p.scriptSize() = 100;
    p.vmRunState() = VyASMWindow::VmDebugging;
    p.updateDeviceActions();
    QVERIFY(!ui->actionStart_Debugging->isEnabled());
    // Opens the debugger page and enables its toolbar, as during a debugging session. Otherwise
    // the disabled toolbar and the editor page found at the end would prove nothing.
    ui->actionDebugger->trigger();
    ui->debugToolbar->setEnabled(true);
    if (!processOk)
        recorder->press(QMessageBox::Ok);

    p.disassemblyFinished(processOk);
    const QString shown =
        processOk ? p.log() : (recorder->records().isEmpty() ? QString() : recorder->records().last().text);
    QVERIFY2(shown.contains(said), qPrintable(shown));
    QCOMPARE(p.vmRunState(), int(VyASMWindow::VmHalted));
    QVERIFY(ui->actionStart_Debugging->isEnabled());
    QVERIFY(!ui->debugToolbar->isEnabled());
    QCOMPARE(ui->stackedWidget->currentWidget(), static_cast<QWidget *>(ui->projectPage));
    QCOMPARE(p.state(), int(VyASMWindow::Idle));
    // The script was halted before the upload, so undoing the start is a matter of the window
    // alone and needs no request to the device.
    QVERIFY(messenger->sent.isEmpty());
}

// Provides main() with a QApplication, which the widgets need. The class with Q_OBJECT is defined
// in a source file, so its generated moc code has to be included below it.
QTEST_MAIN(DeviceHandlersTest)
#include "tst_device_handlers.moc"
