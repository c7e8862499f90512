// The device link against scripted devices on loopback TCP: a halted
// script, silence, replies of the wrong length or outside the record, and a
// device that drops the connection. Every failure leaves the window idle.
#include "AppIdentity.h"
#include "ConnectionWidget.h"
#include "PlcConfigV1.h"
#include "QNumberInput.h"
#include "ShellResources.h"
#include "TestSupport.h"
#include "VyASMDebugger.h"
#include "WindowFixture.h"
#include "ZorvProjectWindow.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTcpServer>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include <memory>

using namespace VyDevice;

// Runs the window against a FakeDevice, a TCP peer whose replies each test shapes before
// connecting: script answers a request or stays silent, and further hooks copy replies, change the
// echoed argument, add a second reply or drop the line. Connecting only starts the exchange; the
// sequence then runs in the event loop, which is why most checks first wait with QTRY macros. The
// peer records the requests it received, so a test can prove what was asked, how often and in
// which order, besides what the window told in its log and boxes.
class DeviceFakePeerTest : public QObject
{
    Q_OBJECT

private:
    // Owns the window, the probe and the fake device that the three pointers below refer to.
    std::unique_ptr<WindowFixture> fixture;
    VyASMWindow *window = nullptr;
    VyASMWindowDeviceProbe *probe = nullptr;
    FakeDevice *device = nullptr;

    // Answers have to be queued here before the event that raises the box; cleanup() fails a test
    // that met a box nobody had prepared for.
    DialogRecorder &dialogs() const { return fixture->dialogs(); }
    bool connectToFake(bool nrst = false) { return fixture->connectDevice(nrst); }
    bool connectTo(const FakeDevice &peer, bool nrst = false) { return fixture->connectTo(peer, nrst); }
    // A built project on the emulator's board package, open in the window.
    bool openBuiltProject() { return fixture->openBuiltProject(QStringLiteral("Fake")); }
    QList<int> chunkOffsets() const
    {
        QList<int> offsets;
        for (const QByteArray &request : device->requests) {
            // A request starts with the command byte, followed by a 16-bit argument with the low
            // byte first: 01 03 00 is command 1 with argument 3. For a script chunk the argument
            // is its byte offset in the script.
            if (quint8(request.at(0)) == CmdScriptChunk)
                offsets << readU16(request.constData() + 1);
        }
        return offsets;
    }
    QString dialogTexts() const
    {
        QStringList texts;
        for (const auto &record : dialogs().records())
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
        // A new fixture for each test, so hooks set on one test's device do not reach the next.
        fixture = std::make_unique<WindowFixture>();
        QVERIFY(fixture->isValid());
        WindowFixture::WindowOptions options;
        options.shortWaits = true;
        // Tests with a silent device sit out this time for real. At 400 ms it ends well within the
        // 5 second limits of the waits.
        options.replyTimeoutMs = 400;
        // The window stays unshown, so the tests ask isHidden() of the progress bar: isVisible()
        // would be false for a child of an unshown window in any case.
        options.show = false;
        window = &fixture->openWindow(options);
        probe = &fixture->probe();
        device = &fixture->device();
        QVERIFY(device->port() != 0);
    }
    void cleanup()
    {
        // The window goes first, while the device it may still be connected to exists; the
        // recorder is checked next and the fixture is released last.
        fixture->destroyWindow();
        window = nullptr;
        probe = nullptr;
        device = nullptr;
        QCOMPARE(dialogs().unexpectedCount(), 0);
        fixture.reset();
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
    void uploadToAVersionOneDevice();
    void copiedChunkRepliesDoNotHideAFlashError();
    void aChunkConfirmedThenTakenBack_data();
    void aChunkConfirmedThenTakenBack();
    void connectionLostAfterTheLastChunk();
    void aContradictionBehindAFloodOfText_data();
    void aContradictionBehindAFloodOfText();
    void aContradictionAfterTheUploadEndedIsAnError();
    void closingTheConnectionWhileTheUploadSettles();
    void oversizedFramesAreToldAFewASecond();
    void copiedRepliesDuringADebuggerStop();
    void copiedRepliesDuringTheConnection();
    void strayTextThenSilence();
    void echoesOfAnotherArgument_data();
    void echoesOfAnotherArgument();
    void floodsLeaveTheWindowUsable();
    void halPacketsOfAnySender();
    void connectionLostDuringTheUpload();
    void unknownDeviceIsNotTheOneBefore();
};

void DeviceFakePeerTest::haltedScriptCompletesTheConnection()
{
    // A device holding a script of 100 bytes, the size expected in the log below.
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
    // The first three bytes are the command and its argument; data behind them is cut off. In the
    // list below, 200100 is command 32 with argument 1 and 010300 is command 1 with argument 3.
    for (const QByteArray &request : device->requests)
        asked << QString::fromLatin1(request.left(3).toHex());
    QCOMPARE(asked, QStringList({"010000", "010300", "010600", "010400", "010700", "020000", "010100", "010200",
                                 "030000", "200100", "240000", "200000"}));
    // A connection without trouble raises no box at all.
    QCOMPARE(dialogs().records().size(), 0);
}

void DeviceFakePeerTest::silentDevice()
{
    // An empty optional means that the request is received but gets no reply, so the reply timer
    // has to end the wait.
    device->script = [](quint8, quint16, const QByteArray &) { return std::optional<QByteArray>(); };
    dialogs().press(QMessageBox::Ok);
    QVERIFY(connectToFake());
    QTRY_COMPARE_WITH_TIMEOUT(dialogs().records().size(), 1, 5000);
    QCOMPARE(dialogs().records().first().title, QStringLiteral("Communication Failure"));
    QCOMPARE(dialogs().records().first().text,
             QStringLiteral("MC did not respond to an address request.\nAborting connection..."));
    QTRY_VERIFY_WITH_TIMEOUT(!probe->messenger(), 5000);
    QCOMPARE(probe->state(), int(VyASMWindow::Idle));
}

void DeviceFakePeerTest::silentAfterTheInformation()
{
    // The usual answers are kept in a copy and wrapped, so the device behaves normally up to the
    // one request that is left unanswered.
    const FakeDevice::Script answering = FakeDevice::defaultScript();
    device->script = [answering](quint8 command, quint16 argument, const QByteArray &data) {
        return command == CmdScriptInfo ? std::optional<QByteArray>() : answering(command, argument, data);
    };
    dialogs().press(QMessageBox::Ok);
    QVERIFY(connectToFake());
    QTRY_COMPARE_WITH_TIMEOUT(dialogs().records().size(), 1, 5000);
    QCOMPARE(dialogs().records().first().title, QStringLiteral("Communication Error"));
    QCOMPARE(dialogs().records().first().text, QStringLiteral("MC is not responding"));
    // Silence at this stage closes the connection, unlike the malformed replies in badReplies(),
    // after which it stays open.
    QVERIFY(!probe->messenger());
    QCOMPARE(probe->state(), int(VyASMWindow::Idle));
    QVERIFY(probe->ui()->progressBar->isHidden());
}

void DeviceFakePeerTest::badReplies_data()
{
    // Command and argument pick the one request whose reply is replaced by data; text is the start
    // of the message expected for it. The types have to match those fetched in badReplies().
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("argument");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");
    // Two bytes where four are due. The rows cover replies that are too short as well as too long.
    QTest::newRow("capabilities") << 1 << 3 << QByteArray::fromHex("0407")
                                  << "Device capabilities packet must contain exactly 4 bytes";
    QTest::newRow("size") << 1 << 1 << QByteArray::fromHex("080000")
                          << "'Configuration size' packet must contain exactly 4 bytes";
    QTest::newRow("script size") << 32 << 1 << QByteArray(8, '\0')
                                 << "'Script binary size' packet must contain exactly 4 bytes";
    QTest::newRow("vm record") << 36 << 0 << QByteArray(15, '\0')
                               << "'ASM VM' packet must contain exactly 16 bytes";
    // Twelve bytes in answer to the first read, more than the 8-byte record that the fake device
    // has.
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
        // Only the content is exchanged. The reply still belongs to its request, so it is its
        // length that gets it rejected and not a mismatch of command or argument.
        return c == command && a == argument ? std::optional<QByteArray>(data) : answering(c, a, d);
    };
    dialogs().press(QMessageBox::Ok);
    QVERIFY(connectToFake());
    QTRY_COMPARE_WITH_TIMEOUT(dialogs().records().size(), 1, 5000);
    QCOMPARE(dialogs().records().first().title, QStringLiteral("Read from the Device"));
    // Only the beginning is compared, so the box may say more after the text of the row.
    QVERIFY2(dialogs().records().first().text.startsWith(QStringLiteral("Cannot retrieve configuration<br>") + text),
             qPrintable(dialogTexts()));
    QCOMPARE(probe->state(), int(VyASMWindow::Idle));
    QVERIFY(probe->ui()->progressBar->isHidden());
    QVERIFY(!probe->replyTimer().isActive());
    QVERIFY(probe->messenger()); // the connection stays open

    // Idle again: a later command goes through.
    probe->ui()->actionTime_Sync->setEnabled(true);
    probe->ui()->actionTime_Sync->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("The device clock has been synchronized")), 5000);
    // Still the one box from the bad reply: the clock command raised none.
    QCOMPARE(dialogs().records().size(), 1);
}

void DeviceFakePeerTest::shortConfigurationChunks()
{
    const FakeDevice::Script answering = FakeDevice::defaultScript();
    const QByteArray record = QByteArray::fromHex("9204420000000000");
    device->script = [=](quint8 c, quint16 a, const QByteArray &d) {
        // mid() cuts at the end of the record: offset 0 gives 3 bytes, offset 3 gives 3, and
        // offset 6 gives the last 2. The window has to advance by the bytes it received, or it
        // would leave gaps.
        return c == CmdConfigRead ? std::optional<QByteArray>(record.mid(a, 3)) : answering(c, a, d);
    };
    QVERIFY(connectToFake());
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("Connected to 0042h")), 5000);
    // The pieces have to join to the exact record, without a repeated or missing byte.
    QCOMPARE(probe->configData(), record);
    int reads = 0;
    for (const QByteArray &request : device->requests)
        reads += request.at(0) == char(CmdConfigRead) ? 1 : 0;
    // After 3 + 3 + 2 bytes all 8 are there, so no read at offset 8 may follow.
    QCOMPARE(reads, 3); // offsets 0, 3, 6
    QVERIFY(probe->configWidget());
}

void DeviceFakePeerTest::deviceDropsTheConnection()
{
    // The device still answers this request and then closes the line, so the loss falls in the
    // middle of the sequence and not into a wait for a silent device.
    device->dropAfterReplyTo = [](quint8 c, quint16 a) { return c == CmdInfo && a == InfoUuid; };
    QVERIFY(connectToFake());
    QTRY_VERIFY_WITH_TIMEOUT(!probe->messenger(), 5000);
    QVERIFY(probe->ui()->progressBar->isHidden());
    QCOMPARE(probe->vmRunState(), int(VyASMWindow::VmUnknown));
    QVERIFY(!probe->replyTimer().isActive());
    // A lost connection is told in the log and not in a box; none was prepared, so one would also
    // fail cleanup().
    QCOMPARE(dialogs().records().size(), 0);
    QVERIFY2(probe->log().contains(QStringLiteral("The connection to the device was lost: the connection sequence "
                                                  "was interrupted; the device was only queried")),
             qPrintable(probe->log()));
}

void DeviceFakePeerTest::underResetWithClockSync()
{
    // Stored before connecting, since the clock is synchronized as the last part of this
    // connection sequence.
    QSettings().setValue(QStringLiteral("TimeSync"), true);
    QVERIFY(connectToFake(true));
    // The clock comes last, so once this line is there the whole sequence can be examined without
    // further waits.
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("The device clock has been synchronized")), 5000);
    const QString log = probe->log();
    QVERIFY(log.indexOf(QStringLiteral("Connected to 0042h")) < log.indexOf(QStringLiteral("Setting the device clock")));
    // Compared as a whole, not cut to three bytes: the request carries no data. The 010000 after
    // it is what an ordinary connection starts with.
    QCOMPARE(device->requests.first().toHex(), QByteArray("230000")); // halt before anything else
    QCOMPARE(device->requests.at(1).toHex(), QByteArray("010000"));
    // Cut to command and argument, because this request may carry data behind them that changes
    // with the time.
    QCOMPARE(device->requests.last().left(3).toHex(), QByteArray("070100"));
    QCOMPARE(probe->state(), int(VyASMWindow::Idle));
    QCOMPARE(dialogs().records().size(), 0);
}

void DeviceFakePeerTest::refusedConnection()
{
    // A port nobody listens on: the attempt ends at once, clearly, and no
    // emulator is started for an entry that is not the emulator's.
    int closedPort = 0;
    {
        // The server serves only to obtain a free port number. It is destroyed at the end of this
        // block, so nobody listens when the window connects.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        closedPort = server.serverPort();
    }
    const QString target = QStringLiteral("127.0.0.1:%1").arg(closedPort);
    dialogs().answer([&](QDialog *dialog) {
        auto *selection = qobject_cast<ConnectionWidget *>(dialog);
        // The entry is put into the open dialog by hand, as the list would not offer this address
        // by itself, and has to be there before it can be selected.
        selection->addDevices(2, {VyHalDeviceInfo{target, "Remote", "PLC", "1"}});
        selection->selectDevice(target);
        dialog->accept();
        return int(QDialog::Accepted);
    });
    probe->ui()->actionConnect->trigger();
    // The refusal is dealt with before trigger() returns, so this and the following checks do not
    // wait.
    QVERIFY(!probe->messenger());
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Connection failed"));
    QVERIFY2(probe->log().contains(QStringLiteral("Connection to %1 failed").arg(target)), qPrintable(probe->log()));
    QCOMPARE(probe->emulator()->state(), QProcess::NotRunning);
}

void DeviceFakePeerTest::connectThroughTheSelectionDialog()
{
    dialogs().answer([&](QDialog *dialog) {
        auto *selection = qobject_cast<ConnectionWidget *>(dialog);
        // The fake device is offered like a found one, so this test goes through the Connect
        // action and the dialog, where the others connect through the fixture.
        selection->addDevices(2, {VyHalDeviceInfo{device->device(), "Fake", "PLC", "1"}});
        selection->selectDevice(device->device());
        dialog->accept();
        return int(QDialog::Accepted);
    });
    probe->ui()->actionConnect->trigger();
    QVERIFY(probe->messenger());
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("Connected to 0042h")), 5000);
    // The tooltip follows the connection, as the same action both connects and disconnects.
    QCOMPARE(probe->ui()->actionConnect->toolTip(), QStringLiteral("Disconnect"));
    // Triggered again: disconnects without a dialog.
    probe->ui()->actionConnect->trigger();
    QVERIFY(!probe->messenger());
    QCOMPARE(probe->ui()->actionConnect->toolTip(), QStringLiteral("Connect"));
    // One dialog for two triggers: the second trigger only disconnected.
    QCOMPARE(dialogs().records().size(), 1);
}

void DeviceFakePeerTest::nextDeviceWithoutConfiguration()
{
    QVERIFY(connectToFake());
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("Connected to 0042h")), 5000);
    // The first device has to have a page, or its absence after the second connection would prove
    // nothing.
    QVERIFY(probe->configWidget());
    probe->ui()->actionConnect->trigger(); // disconnect
    QVERIFY(!probe->messenger());

    // A device without configuration and without scripts: its page is not
    // built from the previous device's record.
    FakeDevice plain;
    const FakeDevice::Script answering = FakeDevice::defaultScript();
    // The return type is written out because the branches return a QByteArray and an optional,
    // which the compiler would not bring to one type by itself.
    plain.script = [=](quint8 c, quint16 a, const QByteArray &d) -> std::optional<QByteArray> {
        if (c == CmdInfo && a == InfoConfigSize)
            return u32Bytes(0);
        if (c == CmdInfo && a == InfoCapabilities)
            return u32Bytes(0x0004);
        return answering(c, a, d);
    };
    dialogs().press(QMessageBox::Ok);
    QVERIFY(connectTo(plain));
    QTRY_COMPARE_WITH_TIMEOUT(dialogs().records().size(), 1, 5000);
    QCOMPARE(dialogs().records().first().text,
             QStringLiteral("Cannot setup the current device - device config is missing/unknown"));
    QVERIFY(!probe->configWidget());
    QCOMPARE(probe->state(), int(VyASMWindow::Idle));
    // Both devices report the same address, so the line is there once for each connection. The log
    // is not emptied between them.
    QVERIFY(probe->log().count(QStringLiteral("Connected to 0042h")) == 2);
    // Disconnects while the local device still exists.
    probe->ui()->actionConnect->trigger();
}

// A version 1 device (radio, Header other than the factory default): the
// upload writes its own Header back, then the whole script, chunk by chunk.
void DeviceFakePeerTest::uploadToAVersionOneDevice()
{
    // The value is used twice, in the record and as the reply to the version request, and the
    // upload has to write it back unchanged.
    const quint16 header = 0x2A51;
    CFG_V1::VYC_RFPLCCONFIG record;
    record.Header = header;
    record.Address = 0x0042;
    const QByteArray bytes = record.serialize();
    const FakeDevice::Script answering = FakeDevice::defaultScript();
    device->script = [=](quint8 c, quint16 a, const QByteArray &d) -> std::optional<QByteArray> {
        // The three overrides agree with each other: a size of 16, the version taken from the
        // Header, and the bytes of the same record.
        if (c == CmdInfo && a == InfoConfigSize)
            return u32Bytes(16);
        if (c == CmdInfo && a == InfoConfigVersion)
            return u32Bytes(header);
        if (c == CmdConfigRead)
            return bytes.mid(a, 10);
        return answering(c, a, d);
    };
    // The project is opened and built before connecting, as the upload needs an image to send.
    QVERIFY(openBuiltProject());
    QVERIFY(connectToFake());
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("Connected to 0042h")), 5000);
    QVERIFY(probe->ui()->actionUpload->isEnabled());
    const int image = probe->ui()->projectPage->uploadImage().size();
    // The script is written in whole 4-byte words, so the size is rounded up: 101 bytes become
    // 104, while 100 stay 100.
    const int written = (image + 3) & ~3;
    QVERIFY(written > 96);
    probe->ui()->actionUpload->trigger();
    // The log names the rounded size, not that of the image.
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("Written %1 bytes of script").arg(written)), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(probe->state(), int(VyASMWindow::Idle), 5000);
    QCOMPARE(dialogs().records().size(), 0);
    // The record went out in one write, with the device's own Header.
    QCOMPARE(device->count(CmdConfigWrite), 1);
    QByteArray configWrite;
    for (const QByteArray &request : device->requests) {
        // Drops the command byte and the two argument bytes. The count above makes sure that there
        // is a single write to pick.
        if (quint8(request.at(0)) == CmdConfigWrite)
            configWrite = request.mid(3);
    }
    CFG_V1::VYC_RFPLCCONFIG sent;
    QVERIFY(sent.parse(configWrite));
    QCOMPARE(sent.Header, header);
    // The record holds the exact image size, without the padding that the chunks and the log line
    // include.
    QCOMPARE(sent.ASMBin, quint32(image));
    QList<int> expected;
    // One chunk begins at each multiple of MaxChunk below the padded size, and the offsets have to
    // arrive in this order with none repeated.
    for (int offset = 0; offset < written; offset += MaxChunk)
        expected << offset;
    QCOMPARE(chunkOffsets(), expected);
    QVERIFY(probe->ui()->actionLaunch->isEnabled());
}

// Every script chunk's reply arrives twice and the last chunk fails: the
// copies answer nothing, each chunk waits for its own reply, and the flash
// error is reported instead of a success.
void DeviceFakePeerTest::copiedChunkRepliesDoNotHideAFlashError()
{
    QVERIFY(openBuiltProject());
    const int written = (probe->ui()->projectPage->uploadImage().size() + 3) & ~3;
    // Offset at which the last chunk starts. Subtracting 1 matters when the size is an exact
    // multiple: with chunks of 50 and 200 bytes, 199 / 50 * 50 gives 150, where 200 / 50 * 50
    // would give an offset behind the end.
    const int last = (written - 1) / MaxChunk * MaxChunk;
    const FakeDevice::Script answering = FakeDevice::defaultScript();
    device->script = [=](quint8 c, quint16 a, const QByteArray &d) -> std::optional<QByteArray> {
        // Zero confirms a chunk; any other number is a flash error, told as Flash Error 5 here.
        // The earlier chunks are confirmed as usual.
        if (c == CmdScriptChunk && a == last)
            return u32Bytes(5);
        return answering(c, a, d);
    };
    // Two replies for each chunk and one for everything else. If a copy passed for the next
    // chunk's reply, the confirmations would run ahead of the writes and the error would come too
    // late.
    device->copies = [](quint8 command, quint16) { return command == CmdScriptChunk ? 2 : 1; };
    QVERIFY(connectToFake());
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("Connected to 0042h")), 5000);
    dialogs().press(QMessageBox::Ok);
    probe->ui()->actionUpload->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(dialogs().records().size(), 1, 5000);
    QCOMPARE(dialogs().records().first().title, QStringLiteral("Write Script"));
    QCOMPARE(dialogs().records().first().text, QStringLiteral("Flash Error 5"));
    QVERIFY(!probe->log().contains(QStringLiteral("Written")));
    // No message at all, so neither a success nor a leftover of the progress is shown.
    QCOMPARE(window->statusBar()->currentMessage(), QString());
    // One request per chunk, in order.
    QList<int> expected;
    for (int offset = 0; offset < written; offset += MaxChunk)
        expected << offset;
    QCOMPARE(chunkOffsets(), expected);
    // A flash error ends the connection as well as the upload.
    QVERIFY(!probe->messenger());
    QCOMPARE(probe->state(), int(VyASMWindow::Idle));
}

void DeviceFakePeerTest::aChunkConfirmedThenTakenBack_data()
{
    // second is what the device sends after its confirmation, for the first or the last chunk. An
    // empty failure marks the rows in which the upload has to succeed.
    QTest::addColumn<bool>("lastChunk");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("failure");
    QTest::newRow("a flash error for the first chunk, the next one awaited")
        << false << u32Bytes(5) << QStringLiteral("Flash Error 5");
    // The bytes 05 01 00 00 make 0105h with the low byte first, yet the text expected is Flash
    // Error 5: the error told is the first byte alone.
    QTest::newRow("a flash error for the last chunk, after the write")
        << true << QByteArray::fromHex("05010000") << QStringLiteral("Flash Error 5");
    // All bytes are zero, but there are two instead of four, so the reply cannot pass for a
    // confirmation.
    QTest::newRow("a short reply for the last chunk")
        << true << QByteArray::fromHex("0000") << QStringLiteral("Communication error - invalid reply");
    QTest::newRow("an identical copy for the first chunk") << false << u32Bytes(0) << QString();
    QTest::newRow("an identical copy for the last chunk") << true << u32Bytes(0) << QString();
}

// The device confirms a chunk, then sends another reply for the same offset:
// one that tells otherwise fails the upload with the device's error and the
// offset, also after the last chunk, before any success is told; an
// identical copy is only a copy.
void DeviceFakePeerTest::aChunkConfirmedThenTakenBack()
{
    QFETCH(bool, lastChunk);
    QFETCH(QByteArray, second);
    QFETCH(QString, failure);
    QVERIFY(openBuiltProject());
    const int written = (probe->ui()->projectPage->uploadImage().size() + 3) & ~3;
    // At least three chunks are needed: the first is taken back while the second is awaited, and a
    // third has to remain that must not be sent.
    QVERIFY(written > 2 * MaxChunk);
    const int offset = lastChunk ? (written - 1) / MaxChunk * MaxChunk : 0;
    // The hook runs in addition to the normal reply: the device first confirms the chunk and then
    // sends what is returned here. Without a value nothing more is sent.
    device->secondReply = [=](quint8 c, quint16 a) -> std::optional<QByteArray> {
        if (c == CmdScriptChunk && a == offset)
            return second;
        return std::nullopt;
    };
    QVERIFY(connectToFake());
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("Connected to 0042h")), 5000);
    const QString writtenLine = QStringLiteral("Written %1 bytes of script to the device").arg(written);
    const QString success = QStringLiteral("Script successfully flashed");
    // The rows with an identical copy end here; the upload has to finish as if the copy had not
    // come.
    if (failure.isEmpty()) {
        probe->ui()->actionUpload->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(writtenLine), 5000);
        QCOMPARE(window->statusBar()->currentMessage(), success);
        QCOMPARE(probe->state(), int(VyASMWindow::Idle));
        QVERIFY(probe->messenger());
        QCOMPARE(dialogs().records().size(), 0);
        // A copy is not even mentioned in the log.
        QVERIFY(!probe->log().contains(QStringLiteral("took back")));
        return;
    }
    dialogs().press(QMessageBox::Ok);
    probe->ui()->actionUpload->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(dialogs().records().size(), 1, 5000);
    QCOMPARE(dialogs().records().first().title, QStringLiteral("Write Script"));
    QCOMPARE(dialogs().records().first().text, failure);
    // The offset goes in first and the error text second, so the inserted text is not searched for
    // place markers again.
    const QString told = QStringLiteral("The device took back its confirmation of the script chunk at offset %1: %2")
                             .arg(offset)
                             .arg(failure);
    QVERIFY2(probe->log().contains(told), qPrintable(probe->log()));
    QVERIFY(!probe->messenger());
    QCOMPARE(probe->state(), int(VyASMWindow::Idle));
    // Nothing is told as a success afterwards either.
    pumpEvents(2 * DeviceExchange::SettleMs);
    QVERIFY2(!probe->log().contains(QStringLiteral("Written")), qPrintable(probe->log()));
    QVERIFY(window->statusBar()->currentMessage() != success);
    // The first chunk's copy came while the second was awaited: no more chunks.
    QList<int> expected;
    // For the last chunk every offset is expected. For the first one the condition lets through 0
    // and MaxChunk alone, since the second chunk was already on its way when the confirmation was
    // taken back.
    for (int at = 0; at < written && (lastChunk || at <= MaxChunk); at += MaxChunk)
        expected << at;
    QCOMPARE(chunkOffsets(), expected);
}

// The connection ends right after the last chunk's confirmation, while the
// window still listens for a contradicting copy: a loss, not a success, and
// not an incomplete script either.
void DeviceFakePeerTest::connectionLostAfterTheLastChunk()
{
    QVERIFY(openBuiltProject());
    const int written = (probe->ui()->projectPage->uploadImage().size() + 3) & ~3;
    const int last = (written - 1) / MaxChunk * MaxChunk;
    // The last confirmation is still delivered, so all bytes count as confirmed when the line goes
    // down.
    device->dropAfterReplyTo = [=](quint8 c, quint16 a) { return c == CmdScriptChunk && a == last; };
    // However late the loss is seen, it is seen while the window listens.
    probe->exchange().settleTimer().setInterval(60000);
    QVERIFY(connectToFake());
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("Connected to 0042h")), 5000);
    probe->ui()->actionUpload->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!probe->messenger(), 5000);
    const QString expected = QStringLiteral("The connection to the device was lost: the upload was interrupted after "
                                            "all %1 script bytes were confirmed, while the device's last replies were "
                                            "checked")
                                 .arg(written);
    QVERIFY2(probe->log().contains(expected), qPrintable(probe->log()));
    // The loss has to end the settling too, or the timer could still report a success for a
    // connection that is gone.
    QVERIFY(!probe->exchange().settling());
    QVERIFY(!probe->log().contains(QStringLiteral("Written")));
    QVERIFY(window->statusBar()->currentMessage() != QStringLiteral("Script successfully flashed"));
    QVERIFY(probe->ui()->progressBar->isHidden());
    QCOMPARE(dialogs().records().size(), 0);
}

void DeviceFakePeerTest::aContradictionBehindAFloodOfText_data()
{
    // A settleMs of 0 leaves the usual interval in place. With numbered set, each line differs
    // from the others; without it they are all the same.
    QTest::addColumn<int>("settleMs");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("numbered");
    // Over at once: all the lines and the copy wait in the window's buffers
    // when the settle time ends.
    QTest::newRow("10,000 lines, the settle time over at once") << 1 << 10000 << false;
    QTest::newRow("20,000 lines, the usual settle time") << 0 << 20000 << true;
}

// The device confirms the last chunk, prints 10,000 to 20,000 lines, then
// takes the confirmation back. The window handles everything it received
// before it calls the upload done, so the upload fails: the box and the log
// line name the device's error, no success is told, and nothing follows (the
// script is not launched).
void DeviceFakePeerTest::aContradictionBehindAFloodOfText()
{
    QFETCH(int, settleMs);
    QFETCH(int, lines);
    QFETCH(bool, numbered);
    QVERIFY(openBuiltProject());
    const int written = (probe->ui()->projectPage->uploadImage().size() + 3) & ~3;
    const int last = (written - 1) / MaxChunk * MaxChunk;
    // A copy of the pointer for the lambda, which would otherwise reach the member through this.
    FakeDevice *fake = device;
    device->secondReply = [=](quint8 c, quint16 a) -> std::optional<QByteArray> {
        if (c != CmdScriptChunk || a != last)
            return std::nullopt;
        // The lines are pushed before the function returns its payload, so the contradicting reply
        // stands behind all of them in the stream.
        for (int i = 0; i < lines; ++i)
            fake->push(TextPort, numbered ? "x" + QByteArray::number(i) + "\n" : QByteArray("x"));
        return u32Bytes(5);
    };
    // Set before connecting, so it holds for the upload that follows.
    if (settleMs > 0)
        probe->exchange().settleTimer().setInterval(settleMs);
    QVERIFY(connectToFake());
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("Connected to 0042h")), 5000);
    // With this checked, a successful upload would go on to start the script. That gives the
    // checks for a missing restart below their meaning.
    probe->ui()->actionAutoStart->setChecked(true);
    dialogs().press(QMessageBox::Ok);
    probe->ui()->actionUpload->trigger();
    // Up to 20,000 lines have to be worked through before the box appears, hence the longer limit.
    QTRY_COMPARE_WITH_TIMEOUT(dialogs().records().size(), 1, 20000);
    QCOMPARE(dialogs().records().first().title, QStringLiteral("Write Script"));
    QCOMPARE(dialogs().records().first().text, QStringLiteral("Flash Error 5"));
    const QString told =
        QStringLiteral("The device took back its confirmation of the script chunk at offset %1: Flash Error 5").arg(last);
    // Only the end of the log goes into the failure message, as the whole may hold thousands of
    // lines.
    QVERIFY2(probe->log().contains(told), qPrintable(probe->log().right(2000)));
    QVERIFY(!probe->messenger());
    QCOMPARE(probe->state(), int(VyASMWindow::Idle));
    // Leaves time for a late success or restart before their absence is checked.
    pumpEvents(2 * DeviceExchange::SettleMs);
    QVERIFY(!probe->log().contains(QStringLiteral("Written")));
    QVERIFY(window->statusBar()->currentMessage() != QStringLiteral("Script successfully flashed"));
    // Asks the device itself: no restart request arrived, whatever the log says.
    QCOMPARE(device->count(CmdVmControl, VmRestart), 0);
    QVERIFY(!probe->log().contains(QStringLiteral("Restarting the virtual machine")));
    QCOMPARE(dialogs().records().size(), 1);
}

// After the upload was told done, the device sends another reply for a
// confirmed chunk: a copy is nothing new, a reply for a chunk never written
// is no confirmation taken back, but one that contradicts the confirmation
// is an error line naming the offset and the device's error.
void DeviceFakePeerTest::aContradictionAfterTheUploadEndedIsAnError()
{
    QVERIFY(openBuiltProject());
    const int written = (probe->ui()->projectPage->uploadImage().size() + 3) & ~3;
    const int last = (written - 1) / MaxChunk * MaxChunk;
    QVERIFY(connectToFake());
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("Connected to 0042h")), 5000);
    probe->ui()->actionUpload->trigger();
    // This line is written once the settle time is over, so the replies pushed below arrive after
    // the upload has ended.
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("Written %1 bytes").arg(written)), 5000);
    QCOMPARE(probe->state(), int(VyASMWindow::Idle));

    const QString lateLine = QStringLiteral("After the upload, the device took back its confirmation");
    // Three replies in a row: a plain copy, an error for an offset that was not written, and an
    // error for a confirmed chunk. Only the third may be told.
    device->push(ControlPort, makeCommandPayload(CmdScriptChunk, quint16(last), u32Bytes(0)));
    device->push(ControlPort, makeCommandPayload(CmdScriptChunk, 0xF000, u32Bytes(5)));
    device->push(ControlPort, makeCommandPayload(CmdScriptChunk, quint16(last), u32Bytes(5)));
    // A marker behind the three replies. The stream keeps its order, so once this text is in the
    // log, the replies before it have been handled.
    device->push(TextPort, QByteArray("after"));
    device->flush();
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("PLC: after")), 5000);
    const QString told = QStringLiteral("After the upload, the device took back its confirmation of the script chunk "
                                        "at offset %1: Flash Error 5")
                             .arg(last);
    QVERIFY2(probe->log().contains(told), qPrintable(probe->log()));
    // The beginning of the line is counted without its offset, so a line for either of the other
    // two replies would be caught as well.
    QCOMPARE(probe->log().count(lateLine), 1);
    // The upload is already over, so a late contradiction is only told; the connection stays and
    // no box appears.
    QVERIFY(probe->messenger());
    QCOMPARE(dialogs().records().size(), 0);
}

// The user closes the connection while the window still listens for a
// contradicting reply after the last chunk: the log says what was cut off.
void DeviceFakePeerTest::closingTheConnectionWhileTheUploadSettles()
{
    QVERIFY(openBuiltProject());
    const int written = (probe->ui()->projectPage->uploadImage().size() + 3) & ~3;
    // Keeps the window settling for as long as the test needs to close the connection by hand.
    probe->exchange().settleTimer().setInterval(60000);
    QVERIFY(connectToFake());
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("Connected to 0042h")), 5000);
    const QString closed = QStringLiteral("The connection to the device was closed");
    probe->ui()->actionUpload->trigger();
    // Waits until the last chunk is confirmed and settling has begun. Closing earlier would
    // interrupt the write itself and give another text.
    QTRY_VERIFY_WITH_TIMEOUT(probe->exchange().settling(), 5000);
    probe->ui()->actionConnect->trigger();
    QVERIFY(!probe->messenger());
    // The text begins as for any interrupted connection that the user closes, and says closed
    // where a dropped line is told as lost.
    const QString expected = QStringLiteral("%1: the upload was interrupted after all %2 script bytes were confirmed, "
                                            "while the device's last replies were checked")
                                 .arg(closed)
                                 .arg(written);
    QVERIFY2(probe->log().contains(expected), qPrintable(probe->log()));
    QVERIFY(!probe->log().contains(QStringLiteral("Written")));
    QVERIFY(!probe->exchange().settling());
    QCOMPARE(dialogs().records().size(), 0);

    // Closing an idle connection cuts nothing off and tells nothing.
    FakeDevice next;
    QVERIFY(connectTo(next));
    // The log still holds the line of the first connection, so the second is complete at a count
    // of 2 and with the window idle.
    QTRY_VERIFY_WITH_TIMEOUT(fixture->idle() && probe->log().count(QStringLiteral("Connected to 0042h")) == 2, 5000);
    probe->ui()->actionConnect->trigger();
    // The one line is that of the interrupted upload; the second closing added none.
    QCOMPARE(probe->log().count(closed), 1);
}

// Frames longer than the transport's 255 bytes are dropped with a line
// each, a few a second; a flood of them is counted in one more line.
void DeviceFakePeerTest::oversizedFramesAreToldAFewASecond()
{
    QVERIFY(connectToFake());
    QTRY_VERIFY_WITH_TIMEOUT(fixture->idle() && probe->log().contains(QStringLiteral("Connected to 0042h")), 5000);
    const QString one = QStringLiteral("A frame longer than 255 bytes from the device was dropped");
    const QRegularExpression more(QStringLiteral("More frames longer than 255 bytes from the device dropped: (\\d+)"));
    // Adds up the frames told one by one and those in the counting lines. Five single lines and a
    // counting line with 995 make 1000, however the window divides them.
    auto told = [&]() {
        int frames = probe->log().count(one);
        QRegularExpressionMatchIterator counts = more.globalMatch(probe->log());
        while (counts.hasNext())
            frames += counts.next().captured(1).toInt();
        return frames;
    };
    device->push(TextPort, QByteArray(300, 'a'));
    device->flush();
    QTRY_COMPARE_WITH_TIMEOUT(told(), 1, 5000);
    // A lone frame gets its own line, so the sum of 1 must not come from a counting line.
    QCOMPARE(probe->log().count(one), 1);

    const int frames = 1000;
    // Started before the frames are pushed, as the limit of lines checked below grows with the
    // time the flood took.
    QElapsedTimer flood;
    flood.start();
    for (int i = 0; i < frames; ++i)
        device->push(i % 2 ? TextPort : ControlPort, QByteArray(256 + i % 50, 'b'));
    device->push(TextPort, QByteArray("after"));
    device->flush();
    // All 1000 frames and the single one before them have to be accounted for, none lost and none
    // counted twice.
    QTRY_COMPARE_WITH_TIMEOUT(told(), frames + 1, 10000);
    // A frame of normal length behind the flood still gets through, so dropping the long ones did
    // not lose the place in the stream.
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("PLC: after")), 5000);
    // A line each for at most five a second, and a count.
    const int seconds = int(flood.elapsed() / 1000) + 2;
    QVERIFY2(probe->log().count(one) <= 5 * seconds, qPrintable(QString::number(probe->log().count(one))));
    QVERIFY(more.match(probe->log()).hasMatch());
    QVERIFY(probe->messenger());
}

// A line that duplicates every frame during a debugger step: each request of
// the stop sequence goes out once, and the RAM is read once, chunk by chunk.
void DeviceFakePeerTest::copiedRepliesDuringADebuggerStop()
{
    // Every reply is sent twice, whatever its command and argument.
    device->copies = [](quint8, quint16) { return 2; };
    QVERIFY(connectToFake());
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("Connected to 0042h")), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(probe->state(), int(VyASMWindow::Idle), 5000);
    // As after a debug start: the page knows the registers, the VM is debugged.
    VyASMDebugger *page = probe->ui()->vydbgPage;
    // The state of a running debug session is set by hand, without starting one, so the only
    // exchange under test is that of the step.
    page->setRegisterCount(7);
    page->setMode(VyASMDebugger::Step);
    // The probe returns a reference to the window's own state, so this assignment changes the
    // window.
    probe->vmRunState() = VyASMWindow::VmDebugging;
    // Forgets the requests of the connection, so the counts below belong to the step alone.
    device->requests.clear();
    probe->ui()->actionDebug_Step->trigger();
    // Both conditions are needed: the window can be idle before the debugger is ready for the next
    // step.
    QTRY_VERIFY_WITH_TIMEOUT(probe->state() == VyASMWindow::Idle && probe->ui()->debugToolbar->isEnabled(), 5000);
    QCOMPARE(device->count(CmdVmControl, 4), 1);
    QCOMPARE(device->count(CmdVmState, 0), 1);
    QCOMPARE(device->count(CmdVmState, 2), 1);
    QCOMPARE(device->count(CmdRegisters), 1);
    // 0, 55, 110, 165, 220, then the empty reply at 256.
    QCOMPARE(device->count(CmdRam), 6);
    // The requests counted above add up to 1 + 1 + 1 + 1 + 6 = 10, so nothing else was sent.
    QCOMPARE(device->requests.size(), 10);
    // The model is compared over the size of the device's RAM, as it may hold more than that.
    // Bytes stored twice or at a wrong offset would break the pattern or leave a gap.
    QCOMPARE(page->ramModel()->bytes().left(int(FakeDevice::RamSize)), QByteArray(FakeDevice::RamSize, '\x5a'));
    QCOMPARE(dialogs().records().size(), 0);
}

// Every reply of the connection sequence arrives twice: each request goes
// out once, in the usual order, and the device is described once.
void DeviceFakePeerTest::copiedRepliesDuringTheConnection()
{
    device->script = FakeDevice::defaultScript(100, 0x800);
    device->copies = [](quint8, quint16) { return 2; };
    QVERIFY(connectToFake());
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("Connected to 0042h")), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(probe->state(), int(VyASMWindow::Idle), 5000);
    QStringList asked;
    for (const QByteArray &request : device->requests)
        asked << QString::fromLatin1(request.left(3).toHex());
    // The same list as without copies in haltedScriptCompletesTheConnection(); a change to the
    // sequence has to be made in both.
    QCOMPARE(asked, QStringList({"010000", "010300", "010600", "010400", "010700", "020000", "010100", "010200",
                                 "030000", "200100", "240000", "200000"}));
    // A reply handled twice would add its paragraph to the description a second time.
    QCOMPARE(probe->deviceInfoText().count(QStringLiteral("Device capabilities:")), 1);
    QCOMPARE(probe->log().count(QStringLiteral("Connected to 0042h")), 1);
    QCOMPARE(probe->statusText(), QStringLiteral(" Address: 0042h Battery: 80%"));
    QCOMPARE(dialogs().records().size(), 0);
}

// The device prints a line and then never answers the UUID request: the
// line does not end the wait, the reply timer does.
void DeviceFakePeerTest::strayTextThenSilence()
{
    const FakeDevice::Script answering = FakeDevice::defaultScript();
    FakeDevice *fake = device;
    device->script = [=](quint8 c, quint16 a, const QByteArray &d) -> std::optional<QByteArray> {
        if (c == CmdInfo && a == InfoUuid) {
            // The text arrives while the UUID is awaited. It has to be logged without being taken
            // for the reply and without ending the wait.
            fake->push(TextPort, QByteArray("a line the script printed"));
            return std::nullopt;
        }
        return answering(c, a, d);
    };
    dialogs().press(QMessageBox::Ok);
    dialogs().press(QMessageBox::Ok); // the firmware was never named
    QVERIFY(connectToFake());
    QTRY_COMPARE_WITH_TIMEOUT(dialogs().records().size(), 2, 5000);
    // The missing UUID ends the collection of information early, which this first box tells; the
    // second follows because the firmware is not known by then.
    QCOMPARE(dialogs().records().first().text,
             QStringLiteral("MC did not provide all the required information.\nFurther communication may misbehave"));
    QCOMPARE(dialogs().records().last().title, QStringLiteral("Unknown Device"));
    QVERIFY(probe->log().contains(QStringLiteral("PLC: a line the script printed")));
    QCOMPARE(probe->state(), int(VyASMWindow::Idle));
    QVERIFY(probe->ui()->progressBar->isHidden());
    // Not busy: a command goes through.
    probe->ui()->actionTime_Sync->setEnabled(true);
    probe->ui()->actionTime_Sync->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("The device clock has been synchronized")), 5000);
}

void DeviceFakePeerTest::echoesOfAnotherArgument_data()
{
    // echo is the argument that the device puts into its replies to command, whatever it was
    // asked; stays tells whether the connection survives the timeout.
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("echo");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("stays");
    // Every auxiliary chunk claims offset 0: once taken as the reply to 2/0,
    // it answers no later request.
    QTest::newRow("auxiliary text") << int(CmdAuxData) << 0
                                    << "MC did not provide all the required information.\nFurther communication "
                                       "may misbehave"
                                    << true;
    // The first read asks for offset 0, so a reply for offset 6 never fits. The row below does the
    // same with argument 0 where 1 is asked first.
    QTest::newRow("configuration read") << int(CmdConfigRead) << 6 << "MC is not responding" << false;
    QTest::newRow("script size") << int(CmdScriptInfo) << 0 << "MC is not responding" << false;
}

// A device that echoes another argument than it was asked: its reply is not
// the request's reply, nothing is asked again, and the sequence ends when
// the reply timer runs out.
void DeviceFakePeerTest::echoesOfAnotherArgument()
{
    QFETCH(int, command);
    QFETCH(int, echo);
    QFETCH(QString, box);
    QFETCH(bool, stays);
    const FakeDevice::Script answering = FakeDevice::defaultScript(40, 0);
    device->script = [=](quint8 c, quint16 a, const QByteArray &d) -> std::optional<QByteArray> {
        if (c == CmdAuxData)
            return a == 0 ? QByteArray("PA0/IO1;") : QByteArray();
        return answering(c, a, d);
    };
    // Replies to the other commands keep their own argument, so the sequence runs normally up to
    // the command under test.
    device->echoedArgument = [=](quint8 c, quint16 a) { return c == command ? quint16(echo) : a; };
    dialogs().press(QMessageBox::Ok);
    QVERIFY(connectToFake());
    QTRY_COMPARE_WITH_TIMEOUT(dialogs().records().size(), 1, 5000);
    QCOMPARE(dialogs().records().first().text, box);
    QTRY_COMPARE_WITH_TIMEOUT(probe->state(), int(VyASMWindow::Idle), 5000);
    QVERIFY(!probe->replyTimer().isActive());
    QVERIFY(probe->ui()->progressBar->isHidden());
    QCOMPARE(bool(probe->messenger()), stays);
    // The auxiliary text is asked for at offset 0 and once behind the piece received; the other
    // two commands stop at their first request. More would mean that a wrong echo caused a repeat.
    QVERIFY(device->count(quint8(command)) <= 2);
}

// Floods of unsolicited frames of every kind: the battery shows one value,
// the window keeps its size, and a command afterwards goes through.
void DeviceFakePeerTest::floodsLeaveTheWindowUsable()
{
    QVERIFY(connectToFake());
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("Connected to 0042h")), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(probe->state(), int(VyASMWindow::Idle), 5000);
    // init() leaves the window unshown. It is given a size and shown here, since a layout pushed
    // wider by its content shows only in a visible window.
    window->resize(1051, 711);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The size is read back after showing, as the window system may not grant the one that was
    // asked for.
    const QSize size = window->size();
    QCOMPARE(probe->statusText(), QStringLiteral(" Address: 0042h Battery: 80%"));

    const int frames = 2000;
    for (int i = 0; i < frames; ++i)
        device->push(ControlPort, makeCommandPayload(CmdInfo, InfoBattery, QByteArray(1, char(i % 100))));
    device->flush();
    QTRY_COMPARE_WITH_TIMEOUT(probe->statusText(), QStringLiteral(" Address: 0042h Battery: %1%").arg((frames - 1) % 100),
                              20000);
    for (int i = 0; i < frames; ++i) {
        device->push(TextPort, QByteArray("tick ") + QByteArray::number(i));
        // The two literals join to five bytes: 00, then the address 0x40001000 with its low byte
        // first. The value follows as four more bytes.
        device->push(HalPort, QByteArray::fromHex("00" "00100040") + u32Bytes(quint32(i)));
    }
    device->push(TextPort, QByteArray("last tick"));
    device->flush();
    // The last text frame stands behind the whole flood, so its line shows that the frames before
    // it have been read.
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("PLC: last tick")), 20000);
    QCoreApplication::processEvents();
    QCOMPARE(window->size(), size);
    // Text and HAL frames must leave the battery at the value from the first flood.
    QCOMPARE(probe->statusText(), QStringLiteral(" Address: 0042h Battery: %1%").arg((frames - 1) % 100));

    probe->ui()->actionTime_Sync->setEnabled(true);
    probe->ui()->actionTime_Sync->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("The device clock has been synchronized")), 5000);
    QCOMPARE(dialogs().records().size(), 0);
}

// HAL packets from the device and from another sender, one of them while
// a request of the connection waits for its reply: the HAL console shows
// each, and the connection goes on as without them.
void DeviceFakePeerTest::halPacketsOfAnySender()
{
    auto *value = probe->ui()->msgHalValueInput;
    // The script already set on the device is wrapped, so the sequence is answered as before.
    const FakeDevice::Script answering = device->script;
    device->script = [this, answering](quint8 c, quint16 a, const QByteArray &d) -> std::optional<QByteArray> {
        if (c == CmdInfo && a == InfoFirmware)
            device->push(HalPort, QByteArray::fromHex("00" "00100040") + u32Bytes(7), 0x0077);
        return answering(c, a, d);
    };
    QVERIFY(connectToFake());
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("Connected to 0042h")), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(probe->state(), int(VyASMWindow::Idle), 5000);
    // The packet sent during the sequence was shown and not thrown away because a request was
    // pending.
    QCOMPARE(value->value(), 7LL);
    // A single request shows that the packet was neither taken for the firmware reply nor the
    // cause of a repeat.
    QCOMPARE(device->count(CmdInfo, InfoFirmware), 1);
    QCOMPARE(probe->statusText(), QStringLiteral(" Address: 0042h Battery: 80%"));

    const QString shown = QStringLiteral("Received MC/HAL reply from the device with the address 0x40001000");
    for (const quint16 sender : {quint16(0x0042), quint16(0x0077)}) {
        // The line is the same for both senders and was already written during the connection, so
        // each round waits for one more than before.
        const int before = probe->log().count(shown);
        // The sender's address serves as the value too, 66 and then 119, so the field has to
        // change in each round and cannot pass with an old value.
        device->push(HalPort, QByteArray::fromHex("00" "00100040") + u32Bytes(sender), sender);
        device->flush();
        QTRY_COMPARE_WITH_TIMEOUT(probe->log().count(shown), before + 1, 5000);
        QCOMPARE(value->value(), qlonglong(sender));
    }
    QCOMPARE(dialogs().records().size(), 0);
}

// The device drops the line in the middle of the script write: the log says
// the connection was lost, what was interrupted and how far it got.
void DeviceFakePeerTest::connectionLostDuringTheUpload()
{
    QVERIFY(openBuiltProject());
    const int written = (probe->ui()->projectPage->uploadImage().size() + 3) & ~3;
    // The chunk at offset MaxChunk is the second, and its reply still goes out before the line
    // drops. Two chunks are therefore confirmed, which gives the 2 * MaxChunk in the text below.
    device->dropAfterReplyTo = [](quint8 c, quint16 a) { return c == CmdScriptChunk && a == MaxChunk; };
    QVERIFY(connectToFake());
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("Connected to 0042h")), 5000);
    probe->ui()->actionUpload->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!probe->messenger(), 5000);
    // The configuration is written before the script, so at this point the device has the new
    // record but only part of the script.
    const QString expected = QStringLiteral("The connection to the device was lost: the upload was interrupted after "
                                            "%1 of %2 script bytes were confirmed; the device has the new "
                                            "configuration but an incomplete script")
                                 .arg(2 * MaxChunk)
                                 .arg(written);
    QVERIFY2(probe->log().contains(expected), qPrintable(probe->log()));
    QVERIFY(!probe->log().contains(QStringLiteral("Written")));
    QVERIFY(probe->ui()->progressBar->isHidden());
    // With the connection gone, a timer left running would report a missing reply on top of the
    // loss.
    QVERIFY(!probe->replyTimer().isActive());
    QCOMPARE(dialogs().records().size(), 0);
}

// A device that never names its firmware after one that did: the warning
// names this connection, not the previous device.
void DeviceFakePeerTest::unknownDeviceIsNotTheOneBefore()
{
    QVERIFY(connectToFake());
    QTRY_VERIFY_WITH_TIMEOUT(probe->log().contains(QStringLiteral("Connected to 0042h")), 5000);
    // The first device has to be known by its name, or the check for a leftover name below would
    // prove nothing.
    QCOMPARE(probe->firmwareText(), QStringLiteral("Fake PLC"));
    probe->ui()->actionConnect->trigger(); // disconnect
    QVERIFY(!probe->messenger());

    FakeDevice mute;
    const FakeDevice::Script answering = FakeDevice::defaultScript();
    mute.script = [=](quint8 c, quint16 a, const QByteArray &d) -> std::optional<QByteArray> {
        if (c == CmdInfo && a == InfoFirmware)
            return std::nullopt;
        return answering(c, a, d);
    };
    // Two answers, for the timeout and for the unknown device, in the order in which the boxes
    // appear.
    dialogs().press(QMessageBox::Ok);
    dialogs().press(QMessageBox::Ok);
    QVERIFY(connectTo(mute));
    QTRY_COMPARE_WITH_TIMEOUT(dialogs().records().size(), 2, 5000);
    QCOMPARE(dialogs().records().at(0).title, QStringLiteral("Communication Failure"));
    QCOMPARE(dialogs().records().at(1).title, QStringLiteral("Unknown Device"));
    // The text names the address of the present connection; a firmware name kept from the first
    // device would appear here or suppress the box.
    QCOMPARE(dialogs().records().at(1).text, QStringLiteral("Connected device %1 is not known").arg(mute.device()));
    QVERIFY(probe->messenger());
    // Disconnects before the local device goes out of scope.
    probe->ui()->actionConnect->trigger();
}

// Supplies main() and runs the slots in the order of their declaration, with one run of a test for
// each row of its _data() function.
QTEST_MAIN(DeviceFakePeerTest)
#include "tst_device_fakepeer.moc"
