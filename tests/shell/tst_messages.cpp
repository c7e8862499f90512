// The message page against the real emulator of velmora-zdb over loopback
// TCP: the script text console (port 0), the device core console (port 1)
// and the HAL console (port 3) with the emulator's board support package.
#include "AppIdentity.h"
#include "Bsp.h"
#include "Gallery.h"
#include "QNumberInput.h"
#include "QStatusLabel.h"
#include "WindowFixture.h"
#include "WindowProbe.h"
#include <QTextEdit>
#include "ZorvProjectWindow.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>

#include <memory>

namespace {

// Finds a descendant by its Qt object name and type, so the names in these tests must match the
// ones set in the window. When either differs, the result is null and the warning names the object
// that was sought.
template <typename T>
T *child(QObject *parent, const char *name)
{
    T *object = parent->findChild<T *>(QString::fromLatin1(name));
    if (!object)
        qWarning("no child %s", name);
    return object;
}

} // namespace

// Tests that talk to the emulator go through connectWindow() first. fieldConversions() and
// halReplies() build a window of their own instead and need no peer. The helpers with checks
// return void because QVERIFY and QCOMPARE leave the function with a bare return.
class MessagePageTest : public QObject
{
    Q_OBJECT

private:
    // velmora-zdb run by the fixture, its messenger given to the window.
    std::unique_ptr<WindowFixture> fixture;
    // Points at the window the fixture opened and does not own it. It is null until
    // connectWindow() has run, so a test must call that first.
    VyASMWindow *window = nullptr;

    void connectWindow()
    {
        WindowFixture::WindowOptions options;
        options.size = QSize();
        window = &fixture->openWindow(options);
        // A disconnected window opens on the editor page; the tests work on the message page.
        child<QAction>(window, "actionTerminal")->trigger();
        QVERIFY(fixture->attachEmulatorPeer());
    }
    // Waits for the emulator's answer and routes it as the dispatcher does.
    bool awaitReply()
    {
        // Pumps the peer's messenger until at least one packet has been handled, and gives false
        // after the time limit. It tells nothing about which packet came, so the tests send one
        // request and await its answer before they send the next.
        return waitUntil([&] { return VyASMWindowProbe::pump(*window, fixture->peerMessenger()) > 0; }, 10000);
    }
    void loadEmulatorBsp()
    {
        auto *bsp = new zorv::Bsp;
        std::string error;
        QVERIFY2(bsp->load(ZORV_SOURCE_DIR "/resources/Emulator.zbsp", &error), error.c_str());
        child<ZorvProjectWindow>(window, "projectPage")->bspModel = bsp; // owned by the page
        // Setting bspModel is followed by this call so that the HAL group takes up the new
        // peripherals; halConsole() then finds the group enabled and the list filled.
        window->updateHalPeripherals();
    }
    void chooseRegister(const char *peripheral, const char *reg)
    {
        // The peripheral is chosen before the register, whose combo is searched afterwards. A name
        // that is not found gives index -1 and an empty current text, so the comparison at the end
        // fails instead of letting a test go on with the wrong register.
        auto *periph = child<QComboBox>(window, "msgHalPeriphCombo");
        periph->setCurrentIndex(periph->findText(QLatin1String(peripheral)));
        auto *registers = child<QComboBox>(window, "msgHalRegisterCombo");
        registers->setCurrentIndex(registers->findText(QLatin1String(reg)));
        QCOMPARE(registers->currentText(), QLatin1String(reg));
    }
    void savePictures(const QString &look);

private slots:
    void initTestCase()
    {
        // A QSettings object made without arguments takes its storage place from these two names,
        // so they are set once, before the first window exists.
        QCoreApplication::setOrganizationName(QStringLiteral(ZORV_IDE_ORGANISATION));
        QCoreApplication::setApplicationName(QStringLiteral(ZORV_IDE_APPLICATION));
    }
    void init()
    {
        fixture = std::make_unique<WindowFixture>();
        QVERIFY(fixture->isValid());
    }
    void cleanup()
    {
        // The pointer is dropped before the fixture goes. The dialog count has to be read while
        // the fixture still lives, and it fails a test that raised a dialog nobody expected.
        window = nullptr;
        QCOMPARE(fixture->dialogs().unexpectedCount(), 0);
        fixture.reset();
    }

    void fieldConversions()
    {
        VyASMWindow page;
        auto *data = child<QLineEdit>(&page, "msgMcDataInput");
        auto *hex = child<QRadioButton>(&page, "msgMcHexRadio");
        auto *ascii = child<QRadioButton>(&page, "msgMcAsciiRadio");
        QVERIFY(hex->isChecked());
        QVERIFY(data->validator()); // hex digits only from the start
        QVERIFY(child<QGroupBox>(&page, "msgHalGroup")->isEnabled() == false);
        QCOMPARE(child<QNumberInput>(&page, "msgMcCommandInput")->value(), 1LL);
        // The bytes are 0x41, 0x00 and 0x42. Switching to ASCII keeps the "A" and loses the zero
        // byte with the "B" behind it, so this conversion cannot be undone. The blanks between the
        // pairs are accepted.
        data->setText(QStringLiteral("41 00 42"));
        ascii->setChecked(true);
        QCOMPARE(data->text(), QStringLiteral("A")); // ends before the zero byte
        QVERIFY(!data->validator());
        // The way back has no such loss: Z, o, r, v become 5a, 6f, 72, 76, written in lower case
        // without blanks.
        data->setText(QStringLiteral("Zorv"));
        hex->setChecked(true);
        QCOMPARE(data->text(), QStringLiteral("5a6f7276"));

        auto *vm = child<QLineEdit>(&page, "msgZorvTxDataEdit");
        QVERIFY(!vm->validator());
        auto *type = child<QComboBox>(&page, "msgZorvTypeCombo");
        // Index 1 turns the hex digits into text, here a line feed and a vertical tab. Index 0
        // turns them back in normal form, so "0a 0B" returns as "0a0b", and only then does the
        // field carry a validator.
        vm->setText(QStringLiteral("0a 0B"));
        type->setCurrentIndex(1);
        QCOMPARE(vm->text(), QStringLiteral("\n\x0b"));
        type->setCurrentIndex(0);
        QCOMPARE(vm->text(), QStringLiteral("0a0b"));
        QVERIFY(vm->validator());

        // Without a device nothing is sent, and the log says why.
        child<QPushButton>(&page, "msgZorvSendButton")->click();
        QVERIFY(logText(page).contains(QStringLiteral("Cannot send message - no device")));
    }

    void coreConsole()
    {
        connectWindow();
        auto *command = child<QNumberInput>(window, "msgMcCommandInput");
        auto *param = child<QNumberInput>(window, "msgMcParamInput");
        auto *data = child<QLineEdit>(window, "msgMcDataInput");
        // Command 1 with parameter 4 asks for the version text. The data field is emptied so that
        // what stands in it later can only be the reply.
        command->setValue(1, QNumberInput::Dec);
        param->setValue(4, QNumberInput::Dec);
        data->clear();
        child<QPushButton>(window, "msgMcSendButton")->click();
        QVERIFY(logText(*window).contains(QStringLiteral("Packet sent to MC port 1")));
        QVERIFY(awaitReply());
        // The Hex radio is still on from the start, so the reply is compared in its hex form.
        // Command and parameter must show the same numbers as were sent.
        QCOMPARE(data->text(), QString::fromLatin1(QByteArray("ZOD-UDI (Dec 16 2020) 0.1o").toHex()));
        QCOMPARE(command->value(), 1LL);
        QCOMPARE(param->value(), 4LL);
        QVERIFY(logText(*window).contains(QStringLiteral("Received reply from the MC core")));
        QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Reply received"));
        // The page is shown: no notification.
        auto *notification = child<QStatusLabel>(window, "messageStatus");
        QCOMPARE(child<QStackedWidget>(window, "stackedWidget")->currentIndex(), 3);
        QVERIFY(notification->pixmap(Qt::ReturnByValue).isNull());
        child<QAction>(window, "actionEditor")->trigger();

        // In ASCII the reply shows as text; command 1/7 answers the battery level.
        child<QRadioButton>(window, "msgMcAsciiRadio")->setChecked(true);
        QCOMPARE(data->text(), QStringLiteral("ZOD-UDI (Dec 16 2020) 0.1o"));
        // The editor page is now in front, so this second reply has to raise the notification that
        // the first one did not. The "d" expected below is the byte 0x64, which is 100.
        param->setValue(7, QNumberInput::Dec);
        data->clear();
        child<QPushButton>(window, "msgMcSendButton")->click();
        QVERIFY(awaitReply());
        QCOMPARE(data->text(), QStringLiteral("d"));
        QCOMPARE(notification->toolTip(), QStringLiteral("New message"));
        QVERIFY(!notification->pixmap(Qt::ReturnByValue).isNull());

        // A reply with command byte 0 shows the input's minimum; a busy window sends nothing.
        VyHalPacket zero;
        // The packet is built by hand and dispatched directly, without the emulator. Source port 1
        // makes it a core reply. Its payload is the command byte 00, shown as 1 because the input
        // goes no lower, and the parameter ffff, shown as 65535.
        zero.setSrcPort(1);
        zero.setDstPort(2);
        zero.setSource(fixture->peerAddress());
        zero.setPayload(QByteArray::fromHex("00ffff"), VyHalKey{});
        VyASMWindowProbe::dispatch(*window, zero);
        QCOMPARE(command->value(), 1LL);
        QCOMPARE(param->value(), 65535LL);
        // Put last because the window stays in the busy state from here on; a request after this
        // line would be refused too.
        VyASMWindowProbe::setOperationState(*window, VyASMWindow::Upload);
        child<QPushButton>(window, "msgMcSendButton")->click();
        QVERIFY(logText(*window).contains(QStringLiteral("Cannot send message - device busy")));
    }

    void halConsole()
    {
        connectWindow();
        loadEmulatorBsp();
        QVERIFY(child<QGroupBox>(window, "msgHalGroup")->isEnabled());
        auto *periph = child<QComboBox>(window, "msgHalPeriphCombo");
        // The first item shows the order of the list, so this check depends on the peripherals in
        // Emulator.zbsp.
        QCOMPARE(periph->itemText(0), QStringLiteral("FLASH")); // sorted, case-sensitive
        auto *value = child<QNumberInput>(window, "msgHalValueInput");

        // Set pin PA3 and read it back.
        chooseRegister("PA3", "VALUE");
        value->setValue(1, QNumberInput::Dec);
        child<QPushButton>(window, "msgHalSetButton")->click();
        QVERIFY(awaitReply());
        QVERIFY(logText(*window).contains(QStringLiteral("Received MC/HAL reply from the device with the address 0x40030000")));
        // The field is set to 0 first, so the 1 found after the read must have come from the
        // device and not from the earlier input.
        value->setValue(0, QNumberInput::Dec);
        child<QPushButton>(window, "msgHalGetButton")->click();
        QVERIFY(awaitReply());
        QCOMPARE(value->value(), 1LL);
        QCOMPARE(value->text(), QStringLiteral("0x1")); // the Hex radio is on

        // Write to the user flash and read it back.
        auto *data = child<QLineEdit>(window, "msgHalDataEdit");
        chooseRegister("FLASH", "USER");
        // With an empty field the write button sends nothing and logs the reason, so there is no
        // reply to wait for here.
        data->clear();
        child<QPushButton>(window, "msgHalWriteButton")->click();
        QVERIFY(logText(*window).contains(QStringLiteral("Cannot send HAL data - data field is empty")));
        data->setText(QStringLiteral("5a 6f 72 76"));
        child<QPushButton>(window, "msgHalWriteButton")->click();
        QVERIFY(awaitReply());
        // The reply to a write carries the number of bytes written: 5a 6f 72 76 makes 4. Waiting
        // for it also keeps it from being taken for the answer to the read that follows.
        QVERIFY(logText(*window).contains(QStringLiteral("4 (0x00000004)")));
        data->clear();
        child<QPushButton>(window, "msgHalReadButton")->click();
        QVERIFY(awaitReply());
        // Only the start is compared because the read may bring more bytes than the four just
        // written.
        QVERIFY2(data->text().startsWith(QStringLiteral("5a6f7276")), qPrintable(data->text()));

        // Text written to the PC link comes back from the script port.
        chooseRegister("PC", "TX");
        child<QRadioButton>(window, "msgHalAsciiRadio")->setChecked(true);
        data->setText(QStringLiteral("hello host"));
        child<QPushButton>(window, "msgHalWriteButton")->click();
        // awaitReply() would not do here: it ends at the first packet handled, which may be the
        // reply to the write itself. This loop goes on pumping until the text has reached the
        // receive field of the script port.
        QVERIFY(waitUntil([&] {
            VyASMWindowProbe::pump(*window, fixture->peerMessenger());
            return !child<QLineEdit>(window, "msgZorvRxDataEdit")->text().isEmpty();
        }, 10000));
        QCOMPARE(child<QLineEdit>(window, "msgZorvRxDataEdit")->text(), QStringLiteral("hello host"));
    }

    // Each payload starts with the operation byte and a four-byte address, low byte first: 07 78
    // 56 34 12 is operation 7 at 0x12345678. Four bytes cannot hold that head and are too short.
    // The rows with 8 and 10 bytes lie on either side of the 9 that a head with a four-byte value
    // takes.
    void halReplies_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("line");
        QTest::newRow("too short") << QByteArray::fromHex("00000000") << "Invalid HAL packet - too short";
        QTest::newRow("get 8 bytes") << QByteArray::fromHex("0000000040010000") << "Invalid HAL GET packet - wrong size";
        QTest::newRow("set 8 bytes") << QByteArray::fromHex("0100000040010000") << "HAL SET/WRITE returned an error";
        QTest::newRow("write 10 bytes") << QByteArray::fromHex("03000000400100000000")
                                        << "HAL SET/WRITE returned an error";
        QTest::newRow("read no data") << QByteArray::fromHex("0200000040") << "HAL READ did not return any data";
        QTest::newRow("send&recv no data") << QByteArray::fromHex("0400000040")
                                           << "HAL SEND&RECV did not return any data";
        QTest::newRow("unknown operation") << QByteArray::fromHex("0778563412")
                                           << "Received MC/HAL reply from the device with the address 0x12345678";
    }
    void halReplies()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, line);
        VyASMWindow page;
        page.show();
        // Text is put into the field beforehand so that the rows without returned data can show
        // that the field was emptied. Left empty, it would pass that check whatever the dispatch
        // did.
        child<QLineEdit>(&page, "msgHalDataEdit")->setText(QStringLiteral("abcd"));
        VyHalPacket reply;
        // Source port 3 sends the packet down the HAL path. No device is attached, so the log
        // holds what the page made of this one payload.
        reply.setSrcPort(3);
        reply.setDstPort(2);
        reply.setPayload(payload, VyHalKey{});
        VyASMWindowProbe::dispatch(page, reply);
        QVERIFY2(logText(page).contains(line), qPrintable(logText(page)));
        if (line.contains(QLatin1String("did not return")))
            QCOMPARE(child<QLineEdit>(&page, "msgHalDataEdit")->text(), QString());
    }

    void scriptPort()
    {
        connectWindow();
        auto *type = child<QComboBox>(window, "msgZorvTypeCombo");
        type->setCurrentIndex(1);
        child<QLineEdit>(window, "msgZorvTxDataEdit")->setText(QStringLiteral("ping"));
        child<QPushButton>(window, "msgZorvSendButton")->click();
        QVERIFY(logText(*window).contains(QStringLiteral("Packet sent to MC port 0")));
        // The emulator's log arrives in pieces, and the line looked for may be split between two
        // of them. The pieces are therefore joined and the whole is searched each time.
        QString log;
        QVERIFY(waitUntil([&] {
            log += fixture->peerLog();
            return log.contains(QStringLiteral("sending to the zorv script"));
        }, 10000));
        QVERIFY2(log.contains(QStringLiteral(" ping")), qPrintable(log));

        // Unprintable device text shows as hex.
        window->findChild<QAction *>(QStringLiteral("actionTerminal"))->trigger();
        VyHalPacket text;
        text.setSrcPort(0);
        text.setDstPort(2);
        // The last byte is a plain "A", yet the whole text goes to hex because of the other two.
        // The receive field shows it in upper case and the log in lower case, and both forms are
        // checked.
        text.setPayload(QByteArray::fromHex("01ff41"), VyHalKey{});
        VyASMWindowProbe::dispatch(*window, text);
        // Shown with the batch of device text.
        QTRY_COMPARE_WITH_TIMEOUT(child<QLineEdit>(window, "msgZorvRxDataEdit")->text(), QStringLiteral("01FF41"), 5000);
        QVERIFY(logText(*window).contains(QStringLiteral("PLC: 01ff41")));
    }

    void lightLook() { savePictures(QStringLiteral("light")); }
    void darkLook() { savePictures(QStringLiteral("dark")); }
};

void MessagePageTest::savePictures(const QString &look)
{
    // The look is chosen before connectWindow() creates the window, so that the window is built
    // with it.
    WindowFixture::useLook(look == QLatin1String("dark"));
    connectWindow();
    loadEmulatorBsp();
    // A fixed size keeps the light and the dark picture comparable.
    window->resize(1051, 711);
    child<QAction>(window, "actionTerminal")->trigger();
    child<QNumberInput>(window, "msgMcParamInput")->setValue(4, QNumberInput::Dec);
    child<QRadioButton>(window, "msgMcAsciiRadio")->setChecked(true);
    child<QPushButton>(window, "msgMcSendButton")->click();
    QVERIFY(awaitReply());
    // The second request waits for the first reply, so that both the core and the HAL fields are
    // filled when the picture is taken.
    chooseRegister("TIME", "EPOCH");
    child<QPushButton>(window, "msgHalGetButton")->click();
    QVERIFY(awaitReply());
    Gallery gallery(look);
    QVERIFY(!gallery.save(window, QStringLiteral("message-page")).isEmpty());
}

// Supplies main() with an application object and runs the slots. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(MessagePageTest)
#include "tst_messages.moc"
