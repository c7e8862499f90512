// Closing the main window against a scripted device. While an operation
// writes to the device (an upload, from its halt to its last chunk, or a
// factory reset) the user is asked first: close once it has ended, close
// anyway, or stay. The held reply of each such operation is answered by the
// test when it says so. With nothing written the window closes at once,
// unasked.
#include "AppIdentity.h"
#include "Gallery.h"
#include "Scenario.h"
#include "ShellResources.h"
#include "TestSupport.h"
#include "WindowFixture.h"
#include "ZorvProjectWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>

#include <memory>

using namespace VyDevice;

// A request whose reply the device holds back until the test answers it.
struct Held
{
    quint8 command;
    quint16 argument;
    QByteArray reply; // the data of the answer, when it comes
};

namespace {

const QString Question = QStringLiteral("Wait for it to end and close then, or close now?");
const QString UploadWriting = QStringLiteral("A script upload is writing to the device.");
const QString ResetWriting = QStringLiteral("The device's configuration is being reset to the factory defaults.");

} // namespace

Q_DECLARE_METATYPE(Held)

class CloseTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> fixture;
    VyASMWindow *window = nullptr;
    VyASMWindowDeviceProbe *probe = nullptr;
    FakeDevice *device = nullptr;
    int held = 0; // times the held request came

    Ui::VyASMWindow *ui() const { return probe->ui(); }
    DialogRecorder &dialogs() const { return fixture->dialogs(); }
    int logCount(const QString &text) const { return fixture->log().count(text); }
    // Connected to the scripted device, which holds back the reply to the
    // first `request`, with the built project open. The device has a script
    // of `scriptSize` bytes, running.
    // An `upgradable` device offers the firmware update.
    void setUp(const Held &request, int replyTimeoutMs = 0, quint32 scriptSize = 0, bool upgradable = false);
    // Starts the upload (Ctrl+U) or the factory reset (Options menu), and
    // waits until the device holds the reply.
    bool startWriting(const Held &request);
    void answerHeld(const Held &request, const QByteArray &reply)
    {
        device->push(ControlPort, makeCommandPayload(request.command, request.argument, reply));
    }
    bool isUpload(const Held &request) const
    {
        return request.command != CmdSystem || request.argument != SysFactoryReset;
    }
    // The writing operation went through to its end on the device: every
    // chunk of the image and the success, or the reboot after the reset.
    bool writtenToTheEnd(const Held &request) const;
    // The question, as the last box asked it.
    void checkQuestion(const Held &request);
    // Connected, the operation under way and held, then the window closed
    // and the question answered with `button`.
    void closeWhileHeld(const Held &request, QMessageBox::StandardButton button, int replyTimeoutMs = 0);
    // The question and the window waiting to close, in a look.
    void look(bool dark);
    int chunksOfTheImage() const
    {
        const int image = (probe->ui()->projectPage->uploadImage().size() + 3) & ~3;
        return (image + MaxChunk - 1) / MaxChunk;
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
        fixture = std::make_unique<WindowFixture>();
        QVERIFY(fixture->isValid());
        held = 0;
    }
    void cleanup()
    {
        if (fixture) {
            fixture->destroyWindow();
            QCOMPARE(fixture->dialogs().unexpectedCount(), 0);
        }
        window = nullptr;
        probe = nullptr;
        device = nullptr;
        fixture.reset();
    }

    void closeAnyway_data();
    void closeAnyway();
    void closeWhenDone_data() { closeAnyway_data(); }
    void closeWhenDone();
    void cancelStaysOpen_data() { closeAnyway_data(); }
    void cancelStaysOpen();
    void aReplyThatNeverComes_data();
    void aReplyThatNeverComes();
    void closingAgainWhileWaiting();
    void nothingWritten_data();
    void nothingWritten();
    void aCancelAfterTheWrite_data();
    void aCancelAfterTheWrite();
    void firmwareUpdateWaitsForTheWrite_data() { closeAnyway_data(); }
    void firmwareUpdateWaitsForTheWrite();
    void lightLook() { look(false); }
    void darkLook() { look(true); }
};

void CloseTest::setUp(const Held &request, int replyTimeoutMs, quint32 scriptSize, bool upgradable)
{
    WindowFixture::WindowOptions options;
    options.shortWaits = true;
    options.replyTimeoutMs = replyTimeoutMs;
    window = &fixture->openWindow(options);
    probe = &fixture->probe();
    device = &fixture->device();
    QVERIFY(device->port() != 0);
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QVERIFY(fixture->openBuiltProject(QStringLiteral("Written")));
    const FakeDevice::Script answering = FakeDevice::defaultScript(scriptSize);
    device->script = [this, answering, request, upgradable](quint8 c, quint16 a,
                                                            const QByteArray &d) -> std::optional<QByteArray> {
        if (c == request.command && a == request.argument && held++ == 0)
            return std::nullopt;
        if (upgradable && c == CmdInfo && a == InfoCapabilities)
            return u32Bytes(0x704 | CapUpgradable);
        return answering(c, a, d);
    };
    QVERIFY(fixture->connectDevice());
    // In the window's language: the pictures are taken in Russian too.
    const QString connected = QCoreApplication::translate("VyASMWindow", "Connected to %1").arg("0042h");
    QVERIFY(waitUntil([&] { return logCount(connected) == 1 && fixture->idle(); }));
}

bool CloseTest::startWriting(const Held &request)
{
    if (isUpload(request)) {
        QTest::keyClick(window, Qt::Key_U, Qt::ControlModifier);
    } else {
        dialogs().press(QMessageBox::Yes); // "Reset Device": proceed
        QMenu *menu = ui()->menuOptions;
        menu->popup(window->mapToGlobal(QPoint(20, 20)));
        if (!QTest::qWaitForWindowExposed(menu))
            return false;
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(ui()->actionReset_Device).center());
        menu->hide();
    }
    const bool holding = waitUntil([&] { return held == 1; }, 10000);
    if (!holding)
        qWarning("the device was not asked for the held reply; the log:\n%s", qPrintable(fixture->log()));
    return holding;
}

bool CloseTest::writtenToTheEnd(const Held &request) const
{
    if (!isUpload(request))
        return device->count(CmdSystem, SysReboot) == 1;
    return device->count(CmdScriptChunk) == chunksOfTheImage() &&
           logCount(QStringLiteral("of script to the device")) == 1;
}

void CloseTest::checkQuestion(const Held &request)
{
    QVERIFY(!dialogs().records().isEmpty());
    const DialogRecorder::Record &asked = dialogs().records().last();
    QCOMPARE(asked.title, QStringLiteral("Closing ZorvIDE"));
    QVERIFY2(asked.text.startsWith(isUpload(request) ? UploadWriting : ResetWriting), qPrintable(asked.text));
    QVERIFY2(asked.text.endsWith(Question), qPrintable(asked.text));
}

void CloseTest::closeWhileHeld(const Held &request, QMessageBox::StandardButton button, int replyTimeoutMs)
{
    setUp(request, replyTimeoutMs);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(startWriting(request));
    dialogs().press(button);
    window->close();
    checkQuestion(request);
}

void CloseTest::closeAnyway_data()
{
    QTest::addColumn<Held>("request");
    QTest::newRow("upload, at the erase") << Held{CmdSystem, SysEraseConfig, {}};
    QTest::newRow("upload, at the configuration") << Held{CmdConfigWrite, 0, {}};
    QTest::newRow("upload, at the second script chunk") << Held{CmdScriptChunk, 48, u32Bytes(0)};
    QTest::newRow("factory reset") << Held{CmdSystem, SysFactoryReset, {}};
}

// "Close Anyway": the window closes at once, and nothing more reaches the
// device, even when its reply comes.
void CloseTest::closeAnyway()
{
    QFETCH(Held, request);
    closeWhileHeld(request, QMessageBox::Discard);
    if (QTest::currentTestFailed())
        return;
    const int sent = device->requests.size();
    QVERIFY(!window->isVisible());
    answerHeld(request, request.reply);
    pumpEvents(300);
    QCOMPARE(device->requests.size(), sent);
    QVERIFY(!writtenToTheEnd(request));
}

// "Close When Done": the window stays open and says so; the operation goes
// on to its end on the device, and then the window closes by itself.
void CloseTest::closeWhenDone()
{
    QFETCH(Held, request);
    closeWhileHeld(request, QMessageBox::Yes);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(window->isVisible());
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("ZorvIDE closes once the device has been written"));
    answerHeld(request, request.reply);
    QVERIFY(waitUntil([&] { return !window->isVisible(); }, 10000));
    QVERIFY(writtenToTheEnd(request));
    QCOMPARE(dialogs().records().size(), isUpload(request) ? 1 : 2); // the reset's own question first
}

// Cancel: the window stays open and the operation goes on; once it has
// ended the window still stays, and closing it then asks nothing.
void CloseTest::cancelStaysOpen()
{
    QFETCH(Held, request);
    closeWhileHeld(request, QMessageBox::Cancel);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(window->isVisible());
    answerHeld(request, request.reply);
    QVERIFY(waitUntil([&] { return writtenToTheEnd(request) && fixture->idle(); }, 10000));
    pumpEvents(500);
    QVERIFY(window->isVisible());
    const int asked = dialogs().records().size();
    window->close();
    QVERIFY(!window->isVisible());
    QCOMPARE(dialogs().records().size(), asked);
}

void CloseTest::aReplyThatNeverComes_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::newRow("the reply timer runs out") << false;
    QTest::newRow("the device drops the connection") << true;
}

// A reply that never comes does not keep a waiting window open for good:
// the reply timer ends the upload (and the user is told), or the connection
// ends; either way the window closes.
void CloseTest::aReplyThatNeverComes()
{
    QFETCH(bool, dropped);
    const Held chunk{CmdScriptChunk, 48, u32Bytes(0)};
    closeWhileHeld(chunk, QMessageBox::Yes, dropped ? 0 : 1500);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(window->isVisible());
    if (dropped)
        device->drop();
    else
        dialogs().press(QMessageBox::Ok); // "MC is not responding"
    QVERIFY(waitUntil([&] { return !window->isVisible(); }, 10000));
    if (dropped) {
        QCOMPARE(dialogs().records().size(), 1);
        QVERIFY2(fixture->log().contains(QStringLiteral("The connection to the device was lost: the upload was "
                                                        "interrupted after 48 of ")),
                 qPrintable(fixture->log()));
    } else {
        QCOMPARE(dialogs().records().size(), 2);
        QCOMPARE(dialogs().records().last().text, QStringLiteral("MC is not responding"));
    }
    QVERIFY(!writtenToTheEnd(chunk));
}

// Closing again while the window waits asks again; "Close Anyway" closes.
void CloseTest::closingAgainWhileWaiting()
{
    const Held chunk{CmdScriptChunk, 48, u32Bytes(0)};
    closeWhileHeld(chunk, QMessageBox::Yes);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(window->isVisible());
    dialogs().press(QMessageBox::Discard);
    window->close();
    QVERIFY(!window->isVisible());
    QCOMPARE(dialogs().records().size(), 2);
    checkQuestion(chunk);
    QVERIFY(!writtenToTheEnd(chunk));
}

void CloseTest::aCancelAfterTheWrite_data()
{
    QTest::addColumn<Held>("request");
    QTest::addColumn<bool>("answered");
    QTest::newRow("factory reset") << Held{CmdSystem, SysFactoryReset, {}} << true;
    QTest::newRow("upload, its reply never comes") << Held{CmdScriptChunk, 48, u32Bytes(0)} << false;
}

// "Close When Done" with the script edited: once the write has ended, the
// window asks about the edit, and Cancel keeps it open. It no longer says
// that it closes, and closing it later asks about the edit again.
void CloseTest::aCancelAfterTheWrite()
{
    QFETCH(Held, request);
    QFETCH(bool, answered);
    setUp(request, answered ? 0 : 1500);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(startWriting(request));
    ui()->actionEditor->trigger();
    auto *editor = ui()->projectPage->findChild<QTextEdit *>(QStringLiteral("codeEditor"));
    QVERIFY(editor);
    QTextCursor(editor->document()).insertText(QStringLiteral("// edited\n"));
    dialogs().press(QMessageBox::Yes);
    window->close();
    checkQuestion(request);
    const QString closing = QStringLiteral("ZorvIDE closes once the device has been written");
    QCOMPARE(window->statusBar()->currentMessage(), closing);
    const int asked = dialogs().records().size();
    if (answered)
        answerHeld(request, request.reply);
    else
        dialogs().press(QMessageBox::Ok); // "MC is not responding"
    dialogs().press(QMessageBox::Cancel);
    const QString edited = QStringLiteral("File main.zos has been modified. Save changes?");
    QVERIFY(waitUntil([&] { return !dialogs().records().isEmpty() && dialogs().records().last().text == edited; },
                      10000));
    pumpEvents(300);
    QVERIFY(window->isVisible());
    QCOMPARE(dialogs().records().size(), asked + (answered ? 1 : 2));
    QVERIFY2(window->statusBar()->currentMessage() != closing, qPrintable(window->statusBar()->currentMessage()));

    dialogs().press(QMessageBox::Discard);
    window->close();
    QVERIFY(!window->isVisible());
    QCOMPARE(dialogs().records().last().text, edited);
}

void CloseTest::nothingWritten_data()
{
    QTest::addColumn<QString>("busy");
    QTest::newRow("idle") << QString();
    QTest::newRow("Time Sync's reply held") << "clock";
    QTest::newRow("Launch's halt held") << "launch";
}

// With nothing being written the window closes at once, unasked.
void CloseTest::nothingWritten()
{
    QFETCH(QString, busy);
    const Held request = busy == QLatin1String("clock") ? Held{CmdClock, ClockSet, u32Bytes(0)}
                                                           : Held{CmdVmControl, VmStop, {}};
    // The scripted device runs a script: Launch halts it.
    setUp(request, 0, 100);
    if (QTest::currentTestFailed())
        return;
    if (busy == QLatin1String("clock")) {
        ui()->actionTime_Sync->trigger();
        QVERIFY(waitUntil([&] { return held == 1; }));
    } else if (busy == QLatin1String("launch")) {
        QCOMPARE(probe->vmRunState(), int(VyASMWindow::VmRunning));
        QTest::mouseClick(ui()->deviceBar->widgetForAction(ui()->actionLaunch), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return held == 1; }));
        QVERIFY(!fixture->idle());
    }
    window->close();
    QVERIFY(!window->isVisible());
    QCOMPARE(dialogs().records().size(), 0);
}

// Firmware Update ends the IDE and reboots the device: while a write is under
// way it is refused as busy, and the write goes on to its end.
void CloseTest::firmwareUpdateWaitsForTheWrite()
{
    QFETCH(Held, request);
    setUp(request, 0, 0, true);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(startWriting(request));
    const int asked = dialogs().records().size();
    ui()->actionFirmware_Update->trigger();
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Cannot start - device is busy"));
    QCOMPARE(device->count(CmdSystem, SysFirmwareUpdate), 0);
    QVERIFY(window->isVisible());
    answerHeld(request, request.reply);
    QVERIFY(waitUntil([&] { return writtenToTheEnd(request) && fixture->idle(); }, 10000));
    QCOMPARE(dialogs().records().size(), asked);
    // That the update acts once nothing is written is tried in the project
    // close test: its exit ends every event loop of the process.
}

void CloseTest::look(bool dark)
{
    // The look is the whole process's.
    ZORV_SCENARIO_INIT();
    WindowFixture::useLook(dark);
    const Gallery gallery(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    const Held chunk{CmdScriptChunk, 48, u32Bytes(0)};
    setUp(chunk);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(startWriting(chunk));
    QString question;
    dialogs().answer([&](QDialog *dialog) {
        question = gallery.save(dialog, QStringLiteral("close-while-writing-question"));
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            box->button(QMessageBox::Yes)->click();
        return int(QMessageBox::Yes);
    });
    window->close();
    QVERIFY2(!question.isEmpty(), "no question");
    QVERIFY(window->isVisible());
    QVERIFY(!gallery.save(window, QStringLiteral("close-while-writing-waits")).isEmpty());
    answerHeld(chunk, chunk.reply);
    QVERIFY(waitUntil([&] { return !window->isVisible(); }, 10000));
}

QTEST_MAIN(CloseTest)
#include "tst_close.moc"
