// The main road of the IDE end to end, against the real velmora-zdb emulator
// child over loopback TCP: a new project from a script and the emulator's
// board package, build, connect, upload, launch with the script's text in
// the log, halt; a debug session with run to main, step, next, continue,
// interrupt and restart; the refusals with their boxes; open, save, close and
// the recent menu. Every box is answered through the window's dialog hook.
#include "AppIdentity.h"
#include "DialogRecorder.h"
#include "ExchangeAccess.h"
#include "Gallery.h"
#include "Scenario.h"
#include "ShellResources.h"
#include "AsmViewModel.h"
#include "VyASMDebugger.h"
#include "VyASMWindow.h"
#include "VyASMWindowForm.h"
#include "VyHalAbstractMessenger.h"
#include "VyScriptUpload.h"
#include "WindowFixture.h"
#include "ZorvProject.h"
#include "ZorvProjectWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <QTextBrowser>
#include <QToolBar>

#include "QDirEdit.h"

#include <memory>

#include <csignal>
#include <cerrno>
#include <sys/types.h>

namespace {

const QString DataDir = QStringLiteral(MAINROAD_DATA_DIR);
constexpr int RoadWaitMs = 20000;

QString describe(const DialogRecorder &dialogs)
{
    QStringList lines;
    for (const DialogRecorder::Record &record : dialogs.records())
        lines << QStringLiteral("%1%2 [%3] %4")
                     .arg(record.unexpected ? QStringLiteral("UNEXPECTED ") : QString(), record.className,
                          record.title, record.text);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Reaches the window's device and debug state; the window names it a friend.
class VyASMWindowRoadProbe
{
public:
    static int operationState(const VyASMWindow &window) { return window.operationState(); }
    static int vmRunState(const VyASMWindow &window) { return window.vmRunState; }
    static bool connected(const VyASMWindow &window) { return window.messenger != nullptr; }
    static Ui::VyASMWindow *ui(const VyASMWindow &window) { return window.ui; }
    static void setRoom(VyASMWindow &window, quint32 configSize, quint32 room)
    {
        window.configSize = configSize;
        window.scriptRoom = room;
    }
    static void setState(VyASMWindow &window, VyASMWindow::OperationState operation, int vm)
    {
        DeviceExchangeTestAccess::setState(window.exchange, operation);
        window.vmRunState = vm;
    }
    static void setImage(VyASMWindow &window, const QByteArray &image)
    {
        window.scriptImage = image;
        window.scriptSize = quint32(image.size());
        window.writeOffset = 0;
    }
    static bool nextScriptChunk(VyASMWindow &window, VyASMWindow::NextRequest *next)
    {
        return window.nextScriptChunk(next);
    }
    static void scriptWriteReply(VyASMWindow &window, const QByteArray &data, VyASMWindow::NextRequest *next)
    {
        window.handleScriptWriteReply(0, reinterpret_cast<const uchar *>(data.constData()), data.size(), next);
    }
    static void ramReply(VyASMWindow &window, quint16 offset, const QByteArray &data, VyASMWindow::NextRequest *next)
    {
        window.handleRamReply(offset, reinterpret_cast<const uchar *>(data.constData()), data.size(), next);
    }
    static void registersReply(VyASMWindow &window, const QByteArray &data, VyASMWindow::NextRequest *next)
    {
        window.handleRegistersReply(0, reinterpret_cast<const uchar *>(data.constData()), data.size(), next);
    }
    static void vmControlReply(VyASMWindow &window, quint16 argument, VyASMWindow::NextRequest *next)
    {
        window.handleVmControlReply(argument, nullptr, 0, next);
    }
};

using Probe = VyASMWindowRoadProbe;

class MainRoadTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> fixture;

    // The window on the local emulator, with velmora-zdb of this build.
    VyASMWindow *makeWindow() { return &fixture->openWindow(); }
    static QString logText(const VyASMWindow &window) { return Probe::ui(window)->logBrowser->toPlainText(); }
    static QAction *action(const VyASMWindow &window, const char *name)
    {
        return window.findChild<QAction *>(QString::fromLatin1(name));
    }
    static VyASMDebugger *debuggerPage(const VyASMWindow &window) { return Probe::ui(window)->vydbgPage; }
    static bool idle(const VyASMWindow &window) { return Probe::operationState(window) == VyASMWindow::Idle; }

    // New project "Road" from a script outside its folder, on the emulator's package.
    void createProject(VyASMWindow &window, DialogRecorder &dialogs, const QString &scriptName);
    void connectEmulator(VyASMWindow &window, DialogRecorder &dialogs);
    void waitDebugStop(VyASMWindow &window);
    void debugRoad(const QString &look);

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral(ZORV_IDE_ORGANISATION));
        QCoreApplication::setApplicationName(QStringLiteral(ZORV_IDE_APPLICATION));
        QCoreApplication::setApplicationVersion(QStringLiteral(ZORV_IDE_VERSION));
        initShellResources();
    }
    void init()
    {
        ZORV_SCENARIO_INIT();
        fixture = std::make_unique<WindowFixture>();
        QVERIFY(fixture->isValid());
        QVERIFY(fixture->useEmulator());
    }
    void cleanup() { fixture.reset(); }

    void uploadSizeRules();
    void replyHandlers();
    void runRoad();
    void debugRoadLight();
    void debugRoadDark();
    void debugStartOnAFreshEmulator();
    void refusals();
    void gpioHelper();
    void projectFiles();
    void addSeveralFiles();
};

void MainRoadTest::createProject(VyASMWindow &window, DialogRecorder &dialogs, const QString &scriptName)
{
    const QString outside = fixture->workFile(QStringLiteral("sources"));
    QVERIFY(QDir().mkpath(outside));
    const QString script = outside + QLatin1Char('/') + scriptName;
    QFile::remove(script);
    QVERIFY(QFile::copy(DataDir + QLatin1Char('/') + scriptName, script));

    dialogs.answer([&](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("nameEdit"))->setText(QStringLiteral("Road"));
        dialog->findChild<QDirEdit *>(QStringLiteral("dirEdit"))->setText(fixture->workPath());
        dialog->findChild<QCheckBox *>(QStringLiteral("selfSubDirCheck"))->setChecked(true);
        dialog->findChild<QComboBox *>(QStringLiteral("scriptSourceSelector"))->setCurrentIndex(1);
        dialog->findChild<QLineEdit *>(QStringLiteral("mainExistEdit"))->setText(script);
        auto *board = dialog->findChild<QComboBox *>(QStringLiteral("boardCombo"));
        board->setCurrentIndex(board->findText(QStringLiteral("sys://Emulator.zbsp")));
        dialog->findChild<QLineEdit *>(QStringLiteral("authorEdit"))->setText(QStringLiteral("Road Tester"));
        QPushButton *ok = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
        if (ok && ok->isEnabled())
            ok->click();
        return dialog->result();
    });
    action(window, "actionNew_Script")->trigger();
    ZorvProject *project = Probe::ui(window)->projectPage->project;
    QVERIFY2(project, qPrintable(describe(dialogs)));
    // A script from elsewhere is copied in as "main.zos".
    const QString folder = fixture->workFile(QStringLiteral("Road"));
    QCOMPARE(QFileInfo(project->filePath()).absoluteFilePath(), QFileInfo(folder + "/Road.zcpro").absoluteFilePath());
    QVERIFY(QFile::exists(folder + QStringLiteral("/main.zos")));
    QVERIFY2(project->bsp().endsWith(QStringLiteral("Emulator.zbsp")), qPrintable(project->bsp()));
    QVERIFY(action(window, "actionBuild")->isEnabled());
    QVERIFY(!action(window, "actionUpload")->isEnabled());
    QCOMPARE(debuggerPage(window)->project(), project);
}

void MainRoadTest::connectEmulator(VyASMWindow &window, DialogRecorder &dialogs)
{
    // The connection choice: the local emulator is preselected.
    QVERIFY(fixture->connectEmulator(RoadWaitMs));
    QVERIFY(Probe::connected(window) && idle(window) && Probe::vmRunState(window) != VyASMWindow::VmUnknown);
    QVERIFY(fixture->emulatorRunning());
    QCOMPARE(dialogs.unexpectedCount(), 0);
}

void MainRoadTest::waitDebugStop(VyASMWindow &window)
{
    QToolBar *debugBar = Probe::ui(window)->debugToolbar;
    QTRY_VERIFY_WITH_TIMEOUT(idle(window) && debugBar->isEnabled(), RoadWaitMs);
}

// ---- Plain rules ----

// Scenario processes run one function each, so the cases are a table here
// rather than test data rows.
void MainRoadTest::uploadSizeRules()
{
    using C = VyScriptUpload::Check;
    const struct
    {
        const char *name;
        quint32 image;
        bool scriptDevice;
        quint32 configSize, room, configLength;
        C::Result result;
        quint32 written;
        quint64 overflow;
    } cases[] = {
        {"fits", 100, true, 8, 200, 8, C::Fits, 100, 0},
        {"over by 20", 120, true, 8, 100, 8, C::OutOfMemory, 120, 20},
        // 117 bytes are written as 120: the padding counts.
        {"padding counts", 117, true, 8, 100, 8, C::OutOfMemory, 120, 20},
        {"exact fit after padding", 97, true, 8, 100, 8, C::Fits, 100, 0},
        {"largest addressable", 0xFFFD, true, 0, 0x20000, 0, C::Fits, 0x10000, 0},
        {"offsets would wrap", 0x10001, true, 0, 0x20000, 0, C::TooLarge, 0x10004, 0},
        {"room sum beyond 32 bits", 64, true, 0xFFFFFFF0u, 0x20, 8, C::Fits, 64, 0},
        {"needed sum beyond 32 bits", 64, true, 8, 100, 0xFFFFFFF0u, C::OutOfMemory, 64,
         quint64(0xFFFFFFF0u) + 64 - 108},
        {"no script device: unpadded, unchecked", 0x20001, false, 0, 0, 0, C::Fits, 0x20001, 0},
    };
    for (const auto &row : cases) {
        const C check = VyScriptUpload::check(row.image, row.scriptDevice, row.configSize, row.room, row.configLength);
        QVERIFY2(check.result == row.result, row.name);
        QVERIFY2(check.writtenSize == row.written, row.name);
        QVERIFY2(check.overflow == row.overflow, row.name);
    }
}

// Reply handlers fed with data: chunking, flash errors, the register
// count check, the RAM read and its synchronisation.
void MainRoadTest::replyHandlers()
{
    DialogRecorder &dialogs = fixture->dialogs();
    WindowFixture::WindowOptions hidden;
    hidden.show = false;
    VyASMWindow &window = fixture->openWindow(hidden);

    // 100 bytes go out as 48 + 48 + 4 at offsets 0, 48, 96; a multiple of 48
    // ends without an empty chunk.
    const struct
    {
        int size;
        QList<int> offsets;
        QList<int> lengths;
    } chunkings[] = {{100, {0, 48, 96}, {48, 48, 4}}, {96, {0, 48}, {48, 48}}, {4, {0}, {4}}};
    for (const auto &chunking : chunkings) {
        Probe::setImage(window, QByteArray(chunking.size, 'x'));
        QList<int> offsets, lengths;
        for (int guard = 0; guard < 10; ++guard) {
            VyASMWindow::NextRequest next;
            if (!Probe::nextScriptChunk(window, &next))
                break;
            QCOMPARE(int(next.command), 34);
            offsets << next.argument;
            lengths << next.data.size();
        }
        QCOMPARE(offsets, chunking.offsets);
        QCOMPARE(lengths, chunking.lengths);
    }

    // A failed chunk write shows its first status byte and ends the upload.
    const struct
    {
        QByteArray status;
        QString text;
    } failures[] = {{QByteArray::fromHex("05010000"), QStringLiteral("Flash Error 5")},
                    {QByteArray::fromHex("0000"), QStringLiteral("Communication error - invalid reply")}};
    for (const auto &failure : failures) {
        Probe::setImage(window, QByteArray(100, 'x'));
        Probe::setState(window, VyASMWindow::ScriptWrite, VyASMWindow::VmHalted);
        dialogs.press(QMessageBox::Ok);
        VyASMWindow::NextRequest next;
        Probe::scriptWriteReply(window, failure.status, &next);
        QVERIFY(!next.send);
        QCOMPARE(dialogs.records().last().title, QStringLiteral("Write Script"));
        QCOMPARE(dialogs.records().last().text, failure.text);
        QCOMPARE(Probe::operationState(window), int(VyASMWindow::Idle));
    }

    // Registers: the count must match the register view; a match goes to the
    // page and, outside stepping, starts the RAM read (with no RAM window
    // announced, the stop ends there).
    VyASMDebugger *page = debuggerPage(window);
    page->setRegisterCount(7);
    page->setMode(VyASMDebugger::Step);
    {
        Probe::setState(window, VyASMWindow::DebugCommand, VyASMWindow::VmDebugging);
        VyASMWindow::NextRequest next;
        Probe::registersReply(window, QByteArray(7 * 4, '\0'), &next);
        QVERIFY(next.done && !next.send);
        QCOMPARE(Probe::operationState(window), int(VyASMWindow::Idle));
    }
    page->setRamSize(0x300);
    {
        Probe::setState(window, VyASMWindow::DebugCommand, VyASMWindow::VmDebugging);
        dialogs.press(QMessageBox::Ok);
        VyASMWindow::NextRequest next;
        Probe::registersReply(window, QByteArray(6 * 4, '\0'), &next);
        QVERIFY(next.done && !next.send);
        QVERIFY(dialogs.records().last().text.contains(QStringLiteral("Expected 7 machine registers, got 6")));
        QCOMPARE(Probe::vmRunState(window), int(VyASMWindow::VmUnknown));
    }
    {
        Probe::setState(window, VyASMWindow::DebugCommand, VyASMWindow::VmDebugging);
        VyASMWindow::NextRequest next;
        Probe::registersReply(window, QByteArray(7 * 4, '\0'), &next);
        QVERIFY(next.send);
        QCOMPARE(int(next.command), 38);
        QCOMPARE(int(next.argument), 0);
    }

    // RAM: 0x300 bytes in replies of 55 continue at 0, 55, 110, ... until the
    // announced window is read (or an empty reply comes); both a debug stop
    // and a synchronisation end idle.
    for (VyASMWindow::OperationState state : {VyASMWindow::DebugCommand, VyASMWindow::RamSync}) {
        Probe::setState(window, state, VyASMWindow::VmDebugging);
        quint16 offset = 0;
        QList<int> asked;
        for (int guard = 0; guard < 40; ++guard) {
            const int length = qMin(55, 0x300 - offset);
            VyASMWindow::NextRequest next;
            Probe::ramReply(window, offset, QByteArray(length, char(0x5a)), &next);
            if (!next.send) {
                QVERIFY(next.done);
                break;
            }
            QCOMPARE(int(next.command), 38);
            QCOMPARE(int(next.argument), offset + length);
            asked << next.argument;
            offset = next.argument;
        }
        QCOMPARE(asked.size(), 13); // after 0: 12 full chunks and the tail, which fills the window
        QCOMPARE(Probe::operationState(window), int(VyASMWindow::Idle));
        QCOMPARE(page->ramModel()->bytes().left(0x300), QByteArray(0x300, char(0x5a)));
    }
    // A read that reaches the end of the 16-bit offsets stops instead of
    // wrapping, also inside a larger window.
    page->setRamSize(0x20000);
    Probe::setState(window, VyASMWindow::RamSync, VyASMWindow::VmDebugging);
    {
        VyASMWindow::NextRequest next;
        Probe::ramReply(window, 0xFFD0, QByteArray(55, '\0'), &next);
        QVERIFY(next.done && !next.send);
        QCOMPARE(Probe::operationState(window), int(VyASMWindow::Idle));
    }

    // The halt during a debug upload keeps the debugging state; a plain
    // upload's halt leaves the VM halted.
    for (int vm : {int(VyASMWindow::VmDebugging), int(VyASMWindow::VmRunning)}) {
        Probe::setState(window, VyASMWindow::Upload, vm);
        VyASMWindow::NextRequest next;
        Probe::vmControlReply(window, 0, &next);
        QVERIFY(next.send);
        QCOMPARE(int(next.command), 1);
        QCOMPARE(int(next.argument), 5);
        QCOMPARE(Probe::vmRunState(window),
                 vm == VyASMWindow::VmDebugging ? int(VyASMWindow::VmDebugging) : int(VyASMWindow::VmHalted));
    }
    // Launch: busy only says so; a VM in an unknown state or under the
    // debugger is left alone (nothing sent, so no error either).
    for (int vm : {int(VyASMWindow::VmUnknown), int(VyASMWindow::VmDebugging)}) {
        Probe::setState(window, VyASMWindow::Idle, vm);
        action(window, "actionLaunch")->trigger();
        QCOMPARE(Probe::operationState(window), int(VyASMWindow::Idle));
    }
    Probe::setState(window, VyASMWindow::ScriptWrite, VyASMWindow::VmRunning);
    window.show();
    QMetaObject::invokeMethod(&window, "on_actionLaunch_triggered", Qt::DirectConnection);
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Cannot start - device is busy"));
    QCOMPARE(Probe::operationState(window), int(VyASMWindow::ScriptWrite));

    // The halt before a debug upload, with an upload that cannot start (no
    // project): the start is aborted, idle and not debugging.
    Probe::setState(window, VyASMWindow::DebugStart, VyASMWindow::VmRunning);
    dialogs.press(QMessageBox::Ok);
    {
        VyASMWindow::NextRequest next;
        Probe::vmControlReply(window, 0, &next);
        QCOMPARE(dialogs.records().last().text, QStringLiteral("No active project"));
        QCOMPARE(Probe::operationState(window), int(VyASMWindow::Idle));
        QCOMPARE(Probe::vmRunState(window), int(VyASMWindow::VmHalted));
    }
    QCOMPARE(dialogs.unexpectedCount(), 0);
}

// ---- The road with the emulator ----

void MainRoadTest::runRoad()
{
    DialogRecorder &dialogs = fixture->dialogs();
    qint64 emulatorPid = 0;
    {
        auto window = makeWindow();
        createProject(*window, dialogs, QStringLiteral("road.zos"));
        action(*window, "actionBuild")->trigger();
        QVERIFY(Probe::ui(*window)->projectPage->compiled);
        QVERIFY(action(*window, "actionLog")->isChecked());

        connectEmulator(*window, dialogs);
        emulatorPid = fixture->emulatorPid();
        QVERIFY(emulatorPid > 0);
        QVERIFY(action(*window, "actionUpload")->isEnabled());

        const int written = (Probe::ui(*window)->projectPage->uploadImage().size() + 3) & ~3;
        action(*window, "actionUpload")->trigger();
        const QString writtenLine = QStringLiteral("Written %1 bytes of script to the device").arg(written);
        QTRY_VERIFY_WITH_TIMEOUT(logText(*window).contains(writtenLine) && idle(*window), RoadWaitMs);
        QVERIFY(action(*window, "actionLaunch")->isEnabled());

        action(*window, "actionLaunch")->trigger(); // halted after the upload: restart
        QTRY_VERIFY_WITH_TIMEOUT(logText(*window).contains(QStringLiteral("PLC: Road test says 40")), RoadWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(Probe::vmRunState(*window), int(VyASMWindow::VmRunning), RoadWaitMs);
        QVERIFY(logText(*window).contains(QStringLiteral("Script execution has been started")));

        action(*window, "actionLaunch")->trigger(); // running: halt
        QTRY_VERIFY_WITH_TIMEOUT(Probe::vmRunState(*window) == VyASMWindow::VmHalted && idle(*window), RoadWaitMs);
        QVERIFY(logText(*window).contains(QStringLiteral("The virtual machine has been stopped")));

        // Closing the IDE with the emulator running ends the child.
        QVERIFY(window->close());
        QVERIFY(!fixture->emulatorRunning());
    }
    fixture->destroyWindow();
    QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(emulatorPid), 0) != 0 && errno == ESRCH, 5000);
    QCOMPARE(dialogs.unexpectedCount(), 0);
}

void MainRoadTest::debugRoad(const QString &look)
{
    WindowFixture::useLook(look == QLatin1String("dark"));
    DialogRecorder &dialogs = fixture->dialogs();
    auto window = makeWindow();
    createProject(*window, dialogs, QStringLiteral("road.zos"));
    connectEmulator(*window, dialogs);
    VyASMDebugger *page = debuggerPage(*window);

    const QString said = QStringLiteral("PLC: Road test says 40");
    auto saidCount = [&]() { return logText(*window).count(said); };

    // The script runs first, so the debug start has to halt it.
    action(*window, "actionBuild")->trigger();
    action(*window, "actionUpload")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(logText(*window).contains(QStringLiteral("of script to the device")) && idle(*window),
                             RoadWaitMs);
    action(*window, "actionLaunch")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(saidCount(), 1, RoadWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(Probe::vmRunState(*window), int(VyASMWindow::VmRunning), RoadWaitMs);

    // Start: halt, upload, disassemble, then run to main.
    action(*window, "actionStart_Debugging")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(logText(*window).contains(QStringLiteral("Disassembly completed")), RoadWaitMs);
    waitDebugStop(*window);
    QCOMPARE(Probe::vmRunState(*window), int(VyASMWindow::VmDebugging));
    QVERIFY(!action(*window, "actionStart_Debugging")->isEnabled());
    QCOMPARE(Probe::ui(*window)->stackedWidget->currentWidget(), static_cast<QWidget *>(Probe::ui(*window)->vydbgPage));
    QCOMPARE(page->mode(), VyASMDebugger::Step);
    QCOMPARE(page->registersModel()->rowCount(), 7);
    QCOMPARE(page->stackModel()->rowCount(), 128);
    QVERIFY(page->ramModel()->size() >= 768);
    QVERIFY(page->currentLocation());
    QCOMPARE(int(page->currentLocation()->fromLine), 12); // main's first statement
    QCOMPARE(saidCount(), 1);

    // Step: exactly one instruction (the program counter moves to the next
    // one in the listing), the mode stays; Next: on to another line.
    const AsmViewModel *listing = page->listingModel();
    const tvar eipBefore = page->registersModel()->value(4);
    const int rowBefore = listing->rowOf(eipBefore);
    QVERIFY(rowBefore >= 0 && rowBefore + 1 < listing->rowCount());
    const QString stepped = listing->row(rowBefore).opname;
    QVERIFY2(!stepped.startsWith(QLatin1Char('J')) && !stepped.startsWith(QLatin1String("CALL")), qPrintable(stepped));
    action(*window, "actionDebug_Step")->trigger();
    waitDebugStop(*window);
    QCOMPARE(page->mode(), VyASMDebugger::Step);
    QCOMPARE(page->registersModel()->value(4), listing->row(rowBefore + 1).eip);
    QCOMPARE(listing->eip(), listing->row(rowBefore + 1).eip);
    action(*window, "actionDebug_Next")->trigger();
    waitDebugStop(*window);
    QCOMPARE(page->mode(), VyASMDebugger::Step);
    QVERIFY(page->currentLocation());
    QVERIFY(page->currentLocation()->fromLine != 12);

    // Restart: back to main's first statement.
    action(*window, "actionRestart_Debugging")->trigger();
    waitDebugStop(*window);
    QVERIFY(page->currentLocation());
    QCOMPARE(int(page->currentLocation()->fromLine), 12);

    // Continue: the script says its line again; then interrupt it.
    action(*window, "actionContinue")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(idle(*window) && Probe::vmRunState(*window) == VyASMWindow::VmRunning, RoadWaitMs);
    QCOMPARE(page->mode(), VyASMDebugger::Run);
    QTRY_VERIFY2_WITH_TIMEOUT(saidCount() == 2, qPrintable(logText(*window)), RoadWaitMs);
    action(*window, "actionInterrupt")->trigger();
    waitDebugStop(*window);
    QVERIFY(logText(*window).contains(QStringLiteral("Script execution has been paused")));
    QCOMPARE(page->mode(), VyASMDebugger::Step);
    QVERIFY(page->currentLocation());
    QCOMPARE(page->registersModel()->rowCount(), 7);

    Gallery gallery(look);
    QVERIFY(!gallery.save(window, QStringLiteral("mainroad-debug-stopped")).isEmpty());
    QCOMPARE(dialogs.unexpectedCount(), 0);
    QVERIFY(window->close());
    QVERIFY(!fixture->emulatorRunning());
}

void MainRoadTest::debugRoadLight()
{
    debugRoad(QStringLiteral("light"));
}

void MainRoadTest::debugRoadDark()
{
    debugRoad(QStringLiteral("dark"));
}

// The emulator holds no script yet: the debug start halts it before the
// upload, and that halt is no crash the user should read about.
void MainRoadTest::debugStartOnAFreshEmulator()
{
    DialogRecorder &dialogs = fixture->dialogs();
    auto window = makeWindow();
    createProject(*window, dialogs, QStringLiteral("road.zos"));
    connectEmulator(*window, dialogs);
    QVERIFY(logText(*window).contains(QStringLiteral("The device does not have a script")));
    action(*window, "actionStart_Debugging")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(logText(*window).contains(QStringLiteral("Disassembly completed")), RoadWaitMs);
    waitDebugStop(*window);
    const QString log = logText(*window);
    const int halt = log.indexOf(QStringLiteral("Preparing script upload - halt the virtual machine"));
    QVERIFY2(halt >= 0, qPrintable(log));
    QVERIFY2(log.indexOf(QStringLiteral("The virtual machine has been stopped"), halt) > halt, qPrintable(log));
    QVERIFY2(!log.contains(QStringLiteral("segmentation fault")), qPrintable(log));
    QCOMPARE(Probe::vmRunState(*window), int(VyASMWindow::VmDebugging));
    QVERIFY(debuggerPage(*window)->currentLocation());
    QCOMPARE(dialogs.unexpectedCount(), 0);
}

// Every refusal is a box answered through the hook, and nothing is sent.
void MainRoadTest::refusals()
{
    DialogRecorder &dialogs = fixture->dialogs();
    auto window = makeWindow();
    auto expectBox = [&](const char *actionName, const QString &title, const QString &text) {
        const int before = dialogs.records().size();
        dialogs.press(QMessageBox::Ok);
        action(*window, actionName)->trigger();
        QVERIFY2(dialogs.records().size() == before + 1, actionName);
        QCOMPARE(dialogs.records().last().title, title);
        QVERIFY2(dialogs.records().last().text.contains(text), qPrintable(dialogs.records().last().text));
    };

    // No project, no connection.
    expectBox("actionUpload", QStringLiteral("Upload Script"), QStringLiteral("No active project"));
    expectBox("actionStart_Debugging", QStringLiteral("ZORV Debugger"), QStringLiteral("No active connection"));

    connectEmulator(*window, dialogs);
    expectBox("actionStart_Debugging", QStringLiteral("ZORV Debugger"),
              QStringLiteral("A project must be opened in order to start the debugger"));

    // A project that does not build: the compile's own report, then the refusal.
    createProject(*window, dialogs, QStringLiteral("broken.zos"));
    dialogs.press(QMessageBox::Ok);
    action(*window, "actionStart_Debugging")->trigger();
    QCOMPARE(dialogs.pending(), 0);
    QVERIFY(logText(*window).contains(QStringLiteral("main.zos")));
    QCOMPARE(dialogs.records().last().text, QStringLiteral("A project must be compiled in order to start the debugger"));
    QVERIFY(action(*window, "actionLog")->isChecked());
    QCOMPARE(Probe::vmRunState(*window), int(VyASMWindow::VmHalted));

    // An image too big for the room: refused before anything is written, and
    // an aborted debug start does not leave the window "debugging".
    Probe::ui(*window)->projectPage->closeProject();
    QDir(fixture->workFile(QStringLiteral("Road"))).removeRecursively();
    createProject(*window, dialogs, QStringLiteral("road.zos"));
    action(*window, "actionBuild")->trigger();
    QVERIFY(Probe::ui(*window)->projectPage->compiled);
    Probe::setRoom(*window, 8, 16);
    expectBox("actionUpload", QStringLiteral("Out of Memory"),
              QStringLiteral("Cannot write config and compiled script - out of memory"));
    QVERIFY(idle(*window));
    dialogs.press(QMessageBox::Ok);
    action(*window, "actionStart_Debugging")->trigger();
    QCOMPARE(dialogs.records().last().title, QStringLiteral("Out of Memory"));
    QCOMPARE(Probe::vmRunState(*window), int(VyASMWindow::VmHalted));
    QVERIFY(action(*window, "actionStart_Debugging")->isEnabled());
    QVERIFY(idle(*window));
    QVERIFY(!logText(*window).contains(QStringLiteral("Written")));

    QCOMPARE(dialogs.unexpectedCount(), 0);
    QVERIFY(window->close());
}

// The GPIO helper opens only for the two built-in board packages, by their
// exact file names, also at the end of a path.
void MainRoadTest::gpioHelper()
{
    DialogRecorder &dialogs = fixture->dialogs();
    auto window = makeWindow();
    action(*window, "actionGPIO_Helper")->trigger();
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("No active project"));
    QCOMPARE(dialogs.records().size(), 0);

    createProject(*window, dialogs, QStringLiteral("road.zos"));
    ZorvProject *project = Probe::ui(*window)->projectPage->project;
    // Packages inside the project folder are kept by their file names.
    const QString folder = QFileInfo(project->filePath()).absolutePath() + QLatin1Char('/');
    const struct
    {
        QString bsp;
        bool opens;
    } cases[] = {
        {QStringLiteral("sys://STM32F0.zbsp"), true},      {folder + QStringLiteral("Emulator.zbsp"), true},
        {folder + QStringLiteral("emulator.zbsp"), false}, {folder + QStringLiteral("stm32f0.ZBSP"), false},
        {folder + QStringLiteral("Other.zbsp"), false},
    };
    for (const auto &row : cases) {
        project->setBsp(row.bsp);
        QVERIFY2(project->bsp().endsWith(QFileInfo(row.bsp).fileName()), qPrintable(project->bsp()));
        dialogs.answer([](QDialog *dialog) {
            dialog->reject();
            return int(QDialog::Rejected);
        });
        action(*window, "actionGPIO_Helper")->trigger();
        const DialogRecorder::Record &shown = dialogs.records().last();
        if (row.opens) {
            QVERIFY2(shown.className == QLatin1String("VyGPIOSetupHelper"), qPrintable(row.bsp));
        } else {
            QVERIFY2(shown.title == QLatin1String("GPIO Helper"), qPrintable(row.bsp));
            QVERIFY(shown.text.startsWith(QStringLiteral("This tool can only be used with projects based on")));
        }
    }
    QCOMPARE(dialogs.unexpectedCount(), 0);
}

// Open, save, close and the recent menu, as a user meets them.
void MainRoadTest::projectFiles()
{
    DialogRecorder &dialogs = fixture->dialogs();
    auto window = makeWindow();
    createProject(*window, dialogs, QStringLiteral("road.zos"));
    ZorvProjectWindow *projectWindow = Probe::ui(*window)->projectPage;
    const QString roadPath = projectWindow->project->filePath();
    QMenu *recent = action(*window, "actionOpen_Script")->menu();
    QVERIFY(recent);
    auto recentList = [&]() { return recent->actions().last()->data().toStringList(); };
    QCOMPARE(recentList(), QStringList({roadPath}));

    // Two more projects, saved next to it.
    QStringList paths;
    for (const QString &name : {QStringLiteral("Alpha"), QStringLiteral("Beta")}) {
        ZorvProject *project = ZorvProject::create(QFileInfo(roadPath).absolutePath() + QStringLiteral("/main.zos"),
                                                   {}, name, QString(), QStringLiteral("sys://Emulator.zbsp"));
        const QString path = QFileInfo(roadPath).absolutePath() + QLatin1Char('/') + name + QStringLiteral(".zcpro");
        QVERIFY(project->save(path));
        delete project;
        paths << path;
    }
    // Open through the file dialog, then by path: each goes to the top.
    dialogs.answer([&](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (!files)
            return int(QDialog::Rejected);
        files->selectFile(paths[0]);
        return int(QDialog::Accepted);
    });
    action(*window, "actionOpen_Script")->trigger();
    QCOMPARE(dialogs.records().last().title, QStringLiteral("Open Project"));
    QVERIFY(window->openProject(paths[1]));
    QCOMPARE(recentList(), QStringList({paths[1], paths[0], roadPath}));
    QCOMPARE(projectWindow->project->filePath(), paths[1]);
    QCOMPARE(debuggerPage(*window)->project(), projectWindow->project);
    // The third one moves to the top; the others keep their order; menu
    // entries follow the list.
    QVERIFY(window->openProject(roadPath));
    QCOMPARE(recentList(), QStringList({roadPath, paths[1], paths[0]}));
    QStringList texts;
    for (int i = 0; i < 3; ++i)
        texts << recent->actions().at(i)->text();
    QCOMPARE(texts, recentList());
    // Opening the first again changes nothing; a missing file does nothing.
    QVERIFY(window->openProject(roadPath));
    QCOMPARE(recentList(), QStringList({roadPath, paths[1], paths[0]}));
    QVERIFY(!window->openProject(fixture->workFile(QStringLiteral("gone.zcpro"))));
    QCOMPARE(recentList().size(), 3);
    // Paths that differ only in letter case are different entries.
    const QString lowerCase = QFileInfo(roadPath).absolutePath() + QStringLiteral("/road.zcpro");
    QVERIFY(QFile::copy(roadPath, lowerCase));
    QVERIFY(window->openProject(lowerCase));
    QCOMPARE(recentList(), QStringList({lowerCase, roadPath, paths[1], paths[0]}));
    QVERIFY(window->openProject(roadPath));
    QCOMPARE(recentList(), QStringList({roadPath, lowerCase, paths[1], paths[0]}));

    // A file that is not a project: a box, the current project stays.
    const QString junk = fixture->workFile(QStringLiteral("junk.zcpro"));
    {
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not json");
    }
    dialogs.press(QMessageBox::Ok);
    QVERIFY(!window->openProject(junk));
    QCOMPARE(dialogs.records().last().title, QStringLiteral("Open Project"));
    QCOMPARE(dialogs.records().last().text, QStringLiteral("Project junk.zcpro could not be opened"));
    QCOMPARE(projectWindow->project->filePath(), roadPath);
    QCOMPARE(recentList().size(), 4);

    // Save: the project file is written and the status bar says so.
    projectWindow->project->setAuthor(QStringLiteral("Someone Else"));
    action(*window, "actionSave_Script")->trigger();
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("%1 saved").arg(projectWindow->projectName()));
    {
        ZorvProject reread;
        QVERIFY(reread.load(roadPath));
        QCOMPARE(reread.author(), QStringLiteral("Someone Else"));
    }

    // Close: the debugger page forgets the project, the HAL console is off.
    action(*window, "actionClose_Script")->trigger();
    QVERIFY(!projectWindow->project);
    QVERIFY(!debuggerPage(*window)->project());
    QVERIFY(!Probe::ui(*window)->msgHalGroup->isEnabled());

    // A recent entry opens its project, which refreshes the HAL console from
    // its board package; Clear Menu empties list and setting at once.
    recent->actions().at(2)->trigger();
    QCOMPARE(projectWindow->project->filePath(), paths[1]);
    QCOMPARE(debuggerPage(*window)->project(), projectWindow->project);
    QVERIFY(Probe::ui(*window)->msgHalGroup->isEnabled());
    QVERIFY(Probe::ui(*window)->msgHalPeriphCombo->count() > 0);
    recent->actions().last()->trigger();
    QCOMPARE(recent->actions().size(), 3); // separator, "Open Project", "Clear Menu"
    QVERIFY(recentList().isEmpty());
    QCOMPARE(QSettings().value(QStringLiteral("Editor/RecentFiles")).toStringList(), QStringList());
    QCOMPARE(dialogs.unexpectedCount(), 0);
}

// "Add Files" in the window takes every file chosen in one dialog.
void MainRoadTest::addSeveralFiles()
{
    DialogRecorder &dialogs = fixture->dialogs();
    auto window = makeWindow();
    createProject(*window, dialogs, QStringLiteral("road.zos"));
    ZorvProjectWindow *projectWindow = Probe::ui(*window)->projectPage;
    const QString folder = QFileInfo(projectWindow->project->filePath()).absolutePath();
    for (const char *name : {"first.zos", "second.zos"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("var helper() { return 1; }\n");
    }
    bool severalAllowed = false;
    dialogs.answer([&](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (!files)
            return int(QDialog::Rejected);
        severalAllowed = files->fileMode() == QFileDialog::ExistingFiles;
        files->setDirectory(folder);
        files->selectFile(QStringLiteral("\"first.zos\" \"second.zos\""));
        return int(QDialog::Accepted);
    });
    Probe::ui(*window)->projectPage->findChild<QToolButton *>(QStringLiteral("codeAddTool"))->click();
    QCOMPARE(dialogs.records().last().title, QStringLiteral("Add Files"));
    QVERIFY(severalAllowed);
    QCOMPARE(projectWindow->project->fileCount(), 3);
    auto *selector = projectWindow->findChild<QComboBox *>(QStringLiteral("codeSelectorCombo"));
    QStringList listed;
    for (int i = 0; i < selector->count(); ++i)
        listed << selector->itemText(i);
    QVERIFY2(listed.contains(QStringLiteral("first.zos")) && listed.contains(QStringLiteral("second.zos")),
             qPrintable(listed.join(QLatin1Char(','))));
    QCOMPARE(dialogs.unexpectedCount(), 0);
}

QTEST_MAIN(MainRoadTest)
#include "tst_mainroad.moc"
