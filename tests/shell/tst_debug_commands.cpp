// The debugger's commands against a scripted device, with velmora-zdb of this
// build as the disassembler: Restart, Step, Next, Continue and Interrupt reach
// the device only while the debugger page shows the listing of the script on
// it, from the debug start that loaded that listing until the next upload
// starts, the project changes or the connection ends. Each command is tried
// as a user would: from the Debug menu (Next from the debug tool bar) and by
// its key. An upload or another project ends the debugging: Start and Launch
// act again. The source pane shows the text the listing was built from, and
// a stop reads the RAM window the VM announced, no further. An upload or a
// start refused while an upload runs changes nothing of that upload, and a
// disassembly that outlives its start steps nothing of the next one. A stop
// after Continue holds the script in the debugger again.
#include "AppIdentity.h"
#include "Gallery.h"
#include "QDirEdit.h"
#include "Scenario.h"
#include "ShellResources.h"
#include "SourceRangeText.h"
#include "TestSupport.h"
#include "VyASMDebugger.h"
#include "WindowFixture.h"
#include "ZorvProject.h"
#include "ZorvProjectBuild.h"
#include "ZorvProjectWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>

#include <functional>
#include <memory>

using namespace VyDevice;

namespace {

constexpr int StartWaitMs = 20000;

struct DebugCommand
{
    const char *action;
    int key; // 0: the command has no key
};

const DebugCommand Commands[] = {
    {"actionRestart_Debugging", 0}, {"actionDebug_Step", Qt::Key_F11}, {"actionDebug_Next", Qt::Key_F10},
    {"actionContinue", Qt::Key_F5}, {"actionInterrupt", 0},
};

QString requestText(const QByteArray &request)
{
    return QString::fromLatin1(request.left(3).toHex());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class DebugCommandsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> fixture;
    VyASMWindow *window = nullptr;
    VyASMWindowDeviceProbe *probe = nullptr;
    FakeDevice *device = nullptr;
    QString zdb; // velmora-zdb of this build

    Ui::VyASMWindow *ui() const { return probe->ui(); }
    int logCount(const QString &text) const { return fixture->log().count(text); }
    int steps() const { return device->count(CmdVmControl, VmStep); }
    // The script of the fake peers' tests, built on the emulator's board package.
    bool openBuiltProject() { return fixture->openBuiltProject(QStringLiteral("Debugged")); }
    // A disassembler of its own: a shell script.
    QString writeDisassembler(const QString &name, const QByteArray &script)
    {
        const QString path = fixture->workFile(name);
        QFile tool(path);
        if (!tool.open(QIODevice::WriteOnly) || tool.write("#!/bin/sh\n" + script + "\n") < 0)
            return QString();
        tool.close();
        tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    void setUp();
    // Start Debugging (triggered, or by its key, which only an enabled
    // action takes), then the first stop (run to main is off, so the first
    // stop ends the start).
    bool startDebugging(bool byKey = false);
    bool waitDebugStop()
    {
        return waitUntil([&] { return fixture->idle() && ui()->debugToolbar->isEnabled(); }, StartWaitMs);
    }
    void choose(const char *name);
    void clickLaunch() { QTest::mouseClick(ui()->deviceBar->widgetForAction(ui()->actionLaunch), Qt::LeftButton); }
    QString sentBy(const QString &what, const std::function<void()> &act);
    QString sentByEveryCommand();
    void failedStartPicture(const QString &look);
    // Project `name` of `source` (as `scriptName`) written to the work
    // folder, not opened; the path of its project file.
    QString writeProject(const QString &name, const QByteArray &source, const QString &scriptName);
    // The registers the scripted device answers carry this program counter.
    void answerProgramCounter(tvar eip);
    // The debugger's source view and the project page's editor.
    QTextEdit *sourceView() const { return ui()->vydbgPage->findChild<QTextEdit *>(QStringLiteral("codeEditor")); }
    QTextEdit *editor() const { return ui()->projectPage->findChild<QTextEdit *>(QStringLiteral("codeEditor")); }
    // The script bytes the scripted device was sent since request `mark`.
    QByteArray uploadedSince(int mark) const;
    // velmora-zdb on the image it is given, kept as "<tool>.image"; while
    // "<tool>.hold" exists it waits for "<tool>.go" (or 30 s). Set as the
    // window's disassembler; its path.
    QString useHeldDisassembler();
    static bool touch(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly);
    }
    // Of the listing's locations: the smallest range that starts on the
    // first line of `source` holding `text`, and the smallest range holding
    // `eip` (where the source pane highlights a stop at `eip`).
    const DebugLocation *rangeOnLineOf(const QByteArray &source, const char *text) const;
    const DebugLocation *smallestRangeAt(tvar eip) const;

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

    void commandsAfterAFailedStart_data();
    void commandsAfterAFailedStart();
    void commandsEndWithAnUploadAndTheConnection();
    void commandsEndWhenTheVmStateIsLost();
    void aStartOutlivedByItsConnection();
    void anUploadEndsTheDebugging_data();
    void anUploadEndsTheDebugging();
    void commandsEndWithTheProject_data();
    void commandsEndWithTheProject();
    void sourcePaneShowsTheUploadedText_data();
    void sourcePaneShowsTheUploadedText();
    void ramReadStopsAtTheAnnouncedWindow();
    void startAndUploadWhileAnUploadRuns();
    void aStartTheDeviceRefuses();
    void aCancelledCloseKeepsTheDebugging();
    void interruptedAfterContinue();
    void aListingOfAnEndedStart_data();
    void aListingOfAnEndedStart();
    void failedStartLight() { failedStartPicture(QStringLiteral("light")); }
    void failedStartDark() { failedStartPicture(QStringLiteral("dark")); }
};

void DebugCommandsTest::setUp()
{
    // The first stop ends a start: no stepping to main on the scripted
    // device, whose program counter never moves.
    QSettings().setValue(QStringLiteral("DbgToMain"), false);
    QVERIFY(fixture->useEmulator()); // velmora-zdb as the window's disassembler
    WindowFixture::WindowOptions options;
    options.shortWaits = true;
    window = &fixture->openWindow(options);
    probe = &fixture->probe();
    zdb = probe->disassembler()->program();
    device = &fixture->device();
    QVERIFY(device->port() != 0);
    // Keys reach the actions of the active window.
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QVERIFY(openBuiltProject());
    QVERIFY(fixture->connectDevice());
    QVERIFY(waitUntil([&] { return logCount(QStringLiteral("Connected to 0042h")) == 1 && fixture->idle(); }));
}

bool DebugCommandsTest::startDebugging(bool byKey)
{
    const int loaded = logCount(QStringLiteral("Disassembly completed"));
    if (byKey)
        QTest::keyClick(window, Qt::Key_D, Qt::ControlModifier);
    else
        ui()->actionStart_Debugging->trigger();
    return waitUntil([&] { return logCount(QStringLiteral("Disassembly completed")) > loaded; }, StartWaitMs) &&
           waitDebugStop() && probe->vmRunState() == VyASMWindow::VmDebugging;
}

// Chooses a command as a click would: its entry of the Debug (or Project)
// menu, or its button on the debug tool bar while that is shown. (QAction::trigger()
// would run a disabled action too.)
void DebugCommandsTest::choose(const char *name)
{
    auto *action = window->findChild<QAction *>(QLatin1String(name));
    QVERIFY(action);
    for (QMenu *menu : {ui()->menuDebug, ui()->menuProject}) {
        if (!menu->actions().contains(action))
            continue;
        menu->popup(window->mapToGlobal(QPoint(20, 20)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
        menu->hide(); // a disabled entry leaves it open
        return;
    }
    QToolBar *bar = ui()->debugToolbar;
    QVERIFY(bar->actions().contains(action));
    if (bar->isVisible())
        QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
}

// What the device receives when the user does `act`, up to Time Sync: the
// device gets that request after whatever `act` sent, so once it has it,
// nothing of theirs is still on its way. Empty when `act` sent nothing,
// else `what` and the requests.
QString DebugCommandsTest::sentBy(const QString &what, const std::function<void()> &act)
{
    const int mark = device->requests.size();
    act();
    // A sequence that started ends first.
    const bool ended = waitUntil([&] { return fixture->idle(); }, 10000);
    const int clocks = device->count(CmdClock);
    ui()->actionTime_Sync->trigger();
    const bool fenced =
        ended && waitUntil([&] { return device->count(CmdClock) > clocks && fixture->idle(); }, 10000);
    QStringList sent;
    for (int i = mark; i < device->requests.size(); ++i) {
        if (quint8(device->requests.at(i).at(0)) != CmdClock)
            sent << requestText(device->requests.at(i));
    }
    if (!fenced)
        sent << QStringLiteral("(Time Sync did not go through)");
    return sent.isEmpty() ? QString() : what + QStringLiteral(": ") + sent.join(QLatin1Char(' '));
}

// Every debug command from its menu entry (or tool bar button) and by its
// key, on the debugger page, where its tool bar is shown; what reached the
// device, by command and way.
QString DebugCommandsTest::sentByEveryCommand()
{
    ui()->actionDebugger->trigger();
    QStringList sent;
    for (const DebugCommand &command : Commands) {
        const QString name = QLatin1String(command.action);
        sent << sentBy(name + QStringLiteral(" chosen"), [&] { choose(command.action); });
        if (command.key)
            sent << sentBy(name + QStringLiteral(" by its key"),
                           [&] { QTest::keyClick(window, Qt::Key(command.key)); });
    }
    sent.removeAll(QString());
    return sent.join(QLatin1Char('\n'));
}

void DebugCommandsTest::commandsAfterAFailedStart_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("logged");
    QTest::newRow("the disassembler fails")
        << QByteArray("cat >/dev/null\nexit 3") << "Disassembly process failed. Debugger will be disabled" << QString();
    QTest::newRow("the listing cannot be read")
        << QByteArray("cat >/dev/null\necho 'no listing'") << QString() << "The disassembly cannot be read";
}

// A start that succeeded, then one whose disassembly fails: none of the
// commands reaches the device, until a start succeeds again.
void DebugCommandsTest::commandsAfterAFailedStart()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, box);
    QFETCH(QString, logged);
    setUp();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(startDebugging());
    // The commands and their keys reach the device while the listing is the
    // device's script.
    QTest::keyClick(window, Qt::Key_F11);
    QVERIFY(waitDebugStop());
    QCOMPARE(steps(), 1);
    choose("actionDebug_Step");
    QVERIFY(waitDebugStop());
    QCOMPARE(steps(), 2);
    // Continue, so that Start is offered again.
    QTest::keyClick(window, Qt::Key_F5);
    QVERIFY(waitUntil([&] { return fixture->idle() && probe->vmRunState() == VyASMWindow::VmRunning; }));
    QCOMPARE(device->count(CmdVmControl, VmContinue), 1);

    const QString failing = writeDisassembler(QStringLiteral("disassembler"), script);
    QVERIFY(!failing.isEmpty());
    probe->disassembler()->setProgram(failing);
    if (!box.isEmpty())
        fixture->dialogs().press(QMessageBox::Ok);
    const int written = logCount(QStringLiteral("of script to the device"));
    ui()->actionStart_Debugging->trigger();
    QVERIFY(waitUntil(
        [&] {
            return logCount(QStringLiteral("of script to the device")) > written && fixture->idle() &&
                   probe->vmRunState() == VyASMWindow::VmHalted && probe->disassembler()->isRunning() == false &&
                   (box.isEmpty() ? fixture->log().contains(logged) : fixture->dialogs().records().size() == 1);
        },
        StartWaitMs));
    if (!box.isEmpty())
        QCOMPARE(fixture->dialogs().records().first().text, box);

    const QString afterFailure = sentByEveryCommand();
    QVERIFY2(afterFailure.isEmpty(), qPrintable(afterFailure));
    QCOMPARE(probe->vmRunState(), int(VyASMWindow::VmHalted));

    // A start that succeeds opens them again.
    probe->disassembler()->setProgram(zdb);
    QVERIFY(startDebugging());
    QTest::keyClick(window, Qt::Key_F11);
    QVERIFY(waitDebugStop());
    QCOMPARE(steps(), 3);
}

// An upload replaces the script whose listing the page shows, and a new
// connection may reach another script: the commands stay shut after either.
void DebugCommandsTest::commandsEndWithAnUploadAndTheConnection()
{
    setUp();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(startDebugging());
    choose("actionContinue");
    QVERIFY(waitUntil([&] { return fixture->idle() && probe->vmRunState() == VyASMWindow::VmRunning; }));
    const int written = logCount(QStringLiteral("of script to the device"));
    ui()->actionUpload->trigger();
    QVERIFY(waitUntil([&] { return logCount(QStringLiteral("of script to the device")) > written && fixture->idle(); },
                      StartWaitMs));
    QCOMPARE(probe->vmRunState(), int(VyASMWindow::VmHalted));
    const QString afterUpload = sentByEveryCommand();
    QVERIFY2(afterUpload.isEmpty(), qPrintable(afterUpload));

    QVERIFY(startDebugging());
    ui()->actionConnect->trigger(); // disconnects
    QVERIFY(!probe->messenger());
    // A device answers one connection; the next is another (of the same address).
    FakeDevice next;
    device = &next;
    QVERIFY(fixture->connectTo(next));
    QVERIFY(waitUntil([&] { return logCount(QStringLiteral("Connected to 0042h")) == 2 && fixture->idle(); }));
    QCOMPARE(probe->vmRunState(), int(VyASMWindow::VmHalted));
    const QString afterReconnect = sentByEveryCommand();
    QVERIFY2(afterReconnect.isEmpty(), qPrintable(afterReconnect));
}

// A stop whose registers do not fit the VM record leaves the window without
// knowledge of the VM: the commands shut until the next start.
void DebugCommandsTest::commandsEndWhenTheVmStateIsLost()
{
    setUp();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(startDebugging());
    const FakeDevice::Script answering = device->script;
    device->script = [answering](quint8 c, quint16 a, const QByteArray &d) -> std::optional<QByteArray> {
        if (c == CmdRegisters)
            return QByteArray(3 * 4, '\0');
        return answering(c, a, d);
    };
    fixture->dialogs().press(QMessageBox::Ok);
    QTest::keyClick(window, Qt::Key_F11);
    QVERIFY(waitUntil([&] { return fixture->dialogs().records().size() == 1 && fixture->idle(); }));
    QCOMPARE(probe->vmRunState(), int(VyASMWindow::VmUnknown));
    const QString vmUnknown = sentByEveryCommand();
    QVERIFY2(vmUnknown.isEmpty(), qPrintable(vmUnknown));

    device->script = answering;
    QVERIFY(startDebugging());
    QTest::keyClick(window, Qt::Key_F11);
    QVERIFY(waitDebugStop());
    QCOMPARE(steps(), 2);
}

// The connection ends while the disassembler runs, and another device is
// connected before it is done: the listing loads, but the start ended with
// its connection. Nothing goes to the new device, and the commands stay shut.
void DebugCommandsTest::aStartOutlivedByItsConnection()
{
    setUp();
    if (QTest::currentTestFailed())
        return;
    // velmora-zdb on the image, once the test creates the file "<tool>.go".
    const QString held = useHeldDisassembler();
    QVERIFY(!held.isEmpty());
    QVERIFY(touch(held + QStringLiteral(".hold")));
    ui()->actionStart_Debugging->trigger();
    QVERIFY(waitUntil([&] { return probe->disassembler()->isRunning(); }, StartWaitMs));

    ui()->actionConnect->trigger(); // disconnects
    FakeDevice next;
    device = &next;
    QVERIFY(fixture->connectTo(next));
    QVERIFY(waitUntil([&] { return logCount(QStringLiteral("Connected to 0042h")) == 2 && fixture->idle(); }));
    const QString atTheEnd = sentBy(QStringLiteral("the end of the disassembly"), [&] {
        QVERIFY(touch(held + QStringLiteral(".go")));
        QVERIFY(waitUntil([&] { return !probe->disassembler()->isRunning(); }, StartWaitMs));
    });
    QVERIFY2(atTheEnd.isEmpty(), qPrintable(atTheEnd));
    QCOMPARE(logCount(QStringLiteral("Disassembly completed")), 1);
    const QString afterTheEnd = sentByEveryCommand();
    QVERIFY2(afterTheEnd.isEmpty(), qPrintable(afterTheEnd));
}

QString DebugCommandsTest::writeProject(const QString &name, const QByteArray &source, const QString &scriptName)
{
    const QString script = fixture->workFile(scriptName);
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly) || file.write(source) != source.size())
        return QString();
    file.close();
    std::unique_ptr<ZorvProject> project(
        ZorvProject::create(script, {}, name, QString(), QStringLiteral("sys://Emulator.zbsp")));
    const QString path = fixture->workFile(name + QStringLiteral(".zcpro"));
    return project->save(path) ? path : QString();
}

void DebugCommandsTest::answerProgramCounter(tvar eip)
{
    const FakeDevice::Script answering = device->script;
    device->script = [answering, eip](quint8 c, quint16 a, const QByteArray &d) -> std::optional<QByteArray> {
        if (c != CmdRegisters)
            return answering(c, a, d);
        QByteArray registers(7 * 4, '\0');
        registers.replace(4 * 4, 4, u32Bytes(eip));
        return registers;
    };
}

QByteArray DebugCommandsTest::uploadedSince(int mark) const
{
    QByteArray script;
    for (int i = mark; i < device->requests.size(); ++i) {
        const QByteArray &request = device->requests.at(i);
        if (quint8(request.at(0)) == CmdScriptChunk)
            script += request.mid(3);
    }
    return script;
}

QString DebugCommandsTest::useHeldDisassembler()
{
    const QString tool = writeDisassembler(
        QStringLiteral("held-disassembler"),
        "cat > \"$0.image\"\n"
        "n=0\n"
        "while [ -e \"$0.hold\" ] && [ ! -e \"$0.go\" ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n + 1)); done\n"
        "exec '" + zdb.toUtf8() + "' -j -d \"$0.image\"");
    if (!tool.isEmpty())
        probe->disassembler()->setProgram(tool);
    return tool;
}

const DebugLocation *DebugCommandsTest::rangeOnLineOf(const QByteArray &source, const char *text) const
{
    const tvar line = tvar(source.left(source.indexOf(text)).count('\n') + 1);
    const DebugLocation *chosen = nullptr;
    for (const DebugLocation &loc : ui()->vydbgPage->locations())
        if (loc.fromLine == line && (!chosen || loc.length() < chosen->length()))
            chosen = &loc;
    return chosen;
}

const DebugLocation *DebugCommandsTest::smallestRangeAt(tvar eip) const
{
    const DebugLocation *smallest = nullptr;
    for (const DebugLocation &loc : ui()->vydbgPage->locations())
        if (loc.contains(eip) && (!smallest || loc.length() < smallest->length()))
            smallest = &loc;
    return smallest;
}

void DebugCommandsTest::anUploadEndsTheDebugging_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("the device takes the upload") << false;
    QTest::newRow("the device refuses its configuration") << true;
}

// Ctrl+D, F11, then Ctrl+U: the upload replaces the script under the
// debugger (or, refused, leaves the device halted with its old one). From the
// moment it starts, the step commands send nothing, whatever its outcome;
// Launch and Start act again.
void DebugCommandsTest::anUploadEndsTheDebugging()
{
    QFETCH(bool, refused);
    setUp();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(startDebugging(true));
    // While the debugger holds the script Launch has nothing to do: it is
    // drawn disabled, and a click sends nothing.
    QVERIFY(!ui()->deviceBar->widgetForAction(ui()->actionLaunch)->isEnabled());
    const QString launchWhileDebugging = sentBy(QStringLiteral("Launch while debugging"), [&] { clickLaunch(); });
    QVERIFY2(launchWhileDebugging.isEmpty(), qPrintable(launchWhileDebugging));
    QTest::keyClick(window, Qt::Key_F11);
    QVERIFY(waitDebugStop());
    QCOMPARE(steps(), 1);

    int versions = 0;
    if (refused) {
        // The upload's version question is answered with the other record
        // version: the upload stops before it erases anything.
        const FakeDevice::Script answering = device->script;
        device->script = [answering, &versions](quint8 c, quint16 a, const QByteArray &d) -> std::optional<QByteArray> {
            if (c == CmdInfo && a == InfoConfigVersion && versions++ == 0)
                return u32Bytes(0x0491);
            return answering(c, a, d);
        };
        fixture->dialogs().press(QMessageBox::Ok);
    }
    const int written = logCount(QStringLiteral("of script to the device"));
    QTest::keyClick(window, Qt::Key_U, Qt::ControlModifier);
    QVERIFY(waitUntil(
        [&] {
            return fixture->idle() && (refused ? fixture->dialogs().records().size() == 1
                                               : logCount(QStringLiteral("of script to the device")) > written);
        },
        StartWaitMs));
    if (refused) {
        QCOMPARE(fixture->dialogs().records().first().text,
                 QStringLiteral("Cannot configure this device - device reports invalid id"));
        QCOMPARE(device->count(CmdSystem, SysEraseConfig), 1); // the debug start's only
    }
    QCOMPARE(device->count(CmdVmControl, VmStop), 3); // start, first stop, upload

    const QString afterUpload = sentByEveryCommand();
    QVERIFY2(afterUpload.isEmpty(), qPrintable(afterUpload));
    // Launch restarts the halted script, then halts it again.
    QCOMPARE(sentBy(QStringLiteral("Launch"), [&] { clickLaunch(); }), QStringLiteral("Launch: 230100"));
    QCOMPARE(sentBy(QStringLiteral("Launch"), [&] { clickLaunch(); }), QStringLiteral("Launch: 230000"));
    // Ctrl+D starts debugging again, and F11 steps.
    QVERIFY(startDebugging(true));
    QTest::keyClick(window, Qt::Key_F11);
    QVERIFY(waitDebugStop());
    QCOMPARE(steps(), 2);
}

void DebugCommandsTest::commandsEndWithTheProject_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("Project > Close") << "close";
    QTest::newRow("Project > Open (Ctrl+O)") << "open";
    QTest::newRow("a recent project") << "recent";
    QTest::newRow("Project > New (Ctrl+N)") << "new";
}

// Connected, project A, Ctrl+D, F11, then the project changes: the step
// commands send nothing, until Ctrl+D starts on the project now open.
void DebugCommandsTest::commandsEndWithTheProject()
{
    QFETCH(QString, change);
    setUp();
    if (QTest::currentTestFailed())
        return;
    const QString first = ui()->projectPage->project->filePath();
    QVERIFY(startDebugging(true));
    QTest::keyClick(window, Qt::Key_F11);
    QVERIFY(waitDebugStop());
    QCOMPARE(steps(), 1);

    const QByteArray otherSource = "var main()\n{\n    var other = 2;\n    while (other) {\n"
                                   "        other = other + 0;\n    }\n    return other;\n}\n";
    const QString other = writeProject(QStringLiteral("Other"), otherSource, QStringLiteral("other.zos"));
    QVERIFY(!other.isEmpty());
    if (change == QLatin1String("close")) {
        choose("actionClose_Script");
    } else if (change == QLatin1String("open")) {
        fixture->dialogs().chooseFile(other);
        QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    } else if (change == QLatin1String("recent")) {
        window->addRecentFile(other);
        QAction *entry = nullptr;
        for (QAction *action : ui()->actionOpen_Script->menu()->actions())
            entry = action->data().toString() == other ? action : entry;
        QVERIFY(entry);
        entry->trigger();
    } else {
        const QString script = fixture->workFile(QStringLiteral("new-source.zos"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(otherSource) == otherSource.size());
        file.close();
        fixture->dialogs().answer([&](QDialog *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("nameEdit"))->setText(QStringLiteral("Fresh"));
            dialog->findChild<QDirEdit *>(QStringLiteral("dirEdit"))->setText(fixture->workPath());
            dialog->findChild<QCheckBox *>(QStringLiteral("selfSubDirCheck"))->setChecked(true);
            dialog->findChild<QComboBox *>(QStringLiteral("scriptSourceSelector"))->setCurrentIndex(1);
            dialog->findChild<QLineEdit *>(QStringLiteral("mainExistEdit"))->setText(script);
            auto *board = dialog->findChild<QComboBox *>(QStringLiteral("boardCombo"));
            board->setCurrentIndex(board->findText(QStringLiteral("sys://Emulator.zbsp")));
            QPushButton *ok =
                dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
            if (ok && ok->isEnabled())
                ok->click();
            return dialog->result();
        });
        QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
    }
    ZorvProject *now = ui()->projectPage->project;
    QCOMPARE(bool(now), change != QLatin1String("close"));
    if (now)
        QVERIFY2(now->filePath() != first, qPrintable(now->filePath()));

    const QString afterChange = sentByEveryCommand();
    QVERIFY2(afterChange.isEmpty(), qPrintable(afterChange));
    QCOMPARE(steps(), 1);

    // What the user does next: Ctrl+D on the project now open (the first
    // one again after Close) builds, starts and steps it.
    if (!now)
        QVERIFY(window->openProject(first));
    QVERIFY(startDebugging(true));
    QTest::keyClick(window, Qt::Key_F11);
    QVERIFY(waitDebugStop());
    QCOMPARE(steps(), 2);
}

void DebugCommandsTest::sourcePaneShowsTheUploadedText_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("edited and saved while stepping") << "stepping";
    QTest::newRow("edited and built during the upload") << "upload";
    QTest::newRow("edited and built while the disassembly runs") << "disassembly";
}

// A debug start, an edit of the script (a line above the code) saved or
// built at one of three moments, then F11 onto a range of the script: the
// source pane shows the text that was uploaded, and the range highlighted in
// it, and what was disassembled is what the device received.
void DebugCommandsTest::sourcePaneShowsTheUploadedText()
{
    QFETCH(QString, when);
    setUp();
    if (QTest::currentTestFailed())
        return;
    const QString script = ui()->projectPage->project->mainFilePath();
    const QByteArray uploaded = readFile(script);
    QVERIFY(!uploaded.isEmpty());
    ZorvProject *project = ui()->projectPage->project;
    const QByteArray image = readFile(project->absolutePath(project->output()));
    QVERIFY(!image.isEmpty());
    const QString tool = useHeldDisassembler();
    QVERIFY(!tool.isEmpty());
    // The edit, as typed: a line above the code, so every range moves down.
    auto edit = [&] {
        ui()->actionEditor->trigger();
        QTextCursor cursor(editor()->document());
        cursor.insertText(QStringLiteral("// edited\n"));
    };

    // The upload's second chunk is answered late, when the test says so.
    bool holdChunk = when == QLatin1String("upload");
    const FakeDevice::Script answering = device->script;
    device->script = [answering, &holdChunk](quint8 c, quint16 a, const QByteArray &d) -> std::optional<QByteArray> {
        if (c == CmdScriptChunk && a == 48 && holdChunk)
            return std::nullopt;
        return answering(c, a, d);
    };
    if (when == QLatin1String("disassembly"))
        QVERIFY(touch(tool + QStringLiteral(".hold")));

    const int mark = device->requests.size();
    const int loaded = logCount(QStringLiteral("Disassembly completed"));
    QTest::keyClick(window, Qt::Key_D, Qt::ControlModifier);
    if (when == QLatin1String("upload")) {
        QVERIFY(waitUntil([&] { return device->count(CmdScriptChunk, 48) == 1; }, StartWaitMs));
        edit();
        QTest::keyClick(window, Qt::Key_B, Qt::ControlModifier);
        QVERIFY(ui()->projectPage->compiled);
        holdChunk = false;
        device->push(ControlPort, makeCommandPayload(CmdScriptChunk, 48, u32Bytes(0)));
    } else if (when == QLatin1String("disassembly")) {
        QVERIFY(waitUntil([&] { return probe->disassembler()->isRunning(); }, StartWaitMs));
        edit();
        QTest::keyClick(window, Qt::Key_B, Qt::ControlModifier);
        QVERIFY(ui()->projectPage->compiled);
        QVERIFY(touch(tool + QStringLiteral(".go")));
    }
    QVERIFY(waitUntil([&] { return logCount(QStringLiteral("Disassembly completed")) > loaded; }, StartWaitMs));
    QVERIFY(waitDebugStop());
    QCOMPARE(probe->vmRunState(), int(VyASMWindow::VmDebugging));
    // What was disassembled is the image built before the edit, and the
    // device received its code (padded to words).
    QCOMPARE(readFile(tool + QStringLiteral(".image")), image);
    QByteArray written = ZorvProjectBuild::uploadImage(image);
    written.append(QByteArray((4 - written.size() % 4) % 4, '\0'));
    QCOMPARE(uploadedSince(mark), written);

    // F11 stops at the smallest range of the line "var total = twice(20);".
    const DebugLocation *chosen = rangeOnLineOf(uploaded, "twice(20)");
    QVERIFY(chosen);
    const tvar eip = chosen->start;
    const DebugLocation *smallest = smallestRangeAt(eip);
    answerProgramCounter(eip);
    for (int step = 1; step <= 2; ++step) {
        if (step == 2 && when == QLatin1String("stepping")) {
            edit();
            QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
        }
        if (step == 2)
            QCOMPARE(readFile(script), QByteArray("// edited\n") + uploaded);
        QTest::keyClick(window, Qt::Key_F11);
        QVERIFY(waitDebugStop());
        QCOMPARE(sourceView()->toPlainText().toLatin1(), uploaded);
        const QString highlighted = highlightedText(sourceView());
        QVERIFY2(!highlighted.isEmpty() && highlighted == byteRangeText(uploaded, *smallest), qPrintable(highlighted));
    }
}

// A device that never sends the empty RAM reply: a stop reads the window its
// VM record announced (256 bytes of RAM and 64 stack words) and no further.
void DebugCommandsTest::ramReadStopsAtTheAnnouncedWindow()
{
    setUp();
    if (QTest::currentTestFailed())
        return;
    const FakeDevice::Script answering = device->script;
    device->script = [answering](quint8 c, quint16 a, const QByteArray &d) -> std::optional<QByteArray> {
        if (c == CmdRam)
            return QByteArray(55, '\x5a');
        return answering(c, a, d);
    };
    QVERIFY(startDebugging());
    const int mark = device->requests.size();
    QTest::keyClick(window, Qt::Key_F11);
    QVERIFY(waitDebugStop());
    QList<int> offsets;
    for (int i = mark; i < device->requests.size(); ++i) {
        const QByteArray &request = device->requests.at(i);
        if (quint8(request.at(0)) == CmdRam)
            offsets << readU16(request.constData() + 1);
    }
    const int window = int(FakeDevice::RamSize) + 64 * 4;
    QList<int> expected;
    for (int offset = 0; offset < window; offset += 55)
        expected << offset;
    QCOMPARE(offsets, expected);
    QCOMPARE(steps(), 1);
}

// After a debug start, an upload whose erase the device answers late;
// meanwhile the script is changed and built, and Ctrl+U and Ctrl+D are
// pressed: both are refused as busy. The upload under way writes the image
// it started with, and its end starts no disassembly: nothing of the earlier
// start's listing steps the device.
void DebugCommandsTest::startAndUploadWhileAnUploadRuns()
{
    setUp();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(startDebugging(true));
    ZorvProject *project = ui()->projectPage->project;
    const QByteArray image = ZorvProjectBuild::uploadImage(readFile(project->absolutePath(project->output())));
    bool holdErase = true;
    const FakeDevice::Script answering = device->script;
    device->script = [answering, &holdErase](quint8 c, quint16 a, const QByteArray &d) -> std::optional<QByteArray> {
        if (c == CmdSystem && a == SysEraseConfig && holdErase)
            return std::nullopt;
        return answering(c, a, d);
    };
    const int mark = device->requests.size();
    QTest::keyClick(window, Qt::Key_U, Qt::ControlModifier);
    QVERIFY(waitUntil([&] { return device->count(CmdSystem, SysEraseConfig) == 2; }, StartWaitMs));

    ui()->actionEditor->trigger();
    QTextCursor cursor(editor()->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("var other()\n{\n    return 3;\n}\n"));
    QTest::keyClick(window, Qt::Key_B, Qt::ControlModifier);
    QVERIFY(ui()->projectPage->compiled);
    QVERIFY(ZorvProjectBuild::uploadImage(readFile(project->absolutePath(project->output()))) != image);
    for (Qt::Key key : {Qt::Key_U, Qt::Key_D}) {
        window->statusBar()->clearMessage();
        QTest::keyClick(window, key, Qt::ControlModifier);
        QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Cannot start - device is busy"));
    }

    holdErase = false;
    const int written = logCount(QStringLiteral("of script to the device"));
    device->push(ControlPort, makeCommandPayload(CmdSystem, SysEraseConfig, QByteArray()));
    QVERIFY(waitUntil([&] { return logCount(QStringLiteral("of script to the device")) > written && fixture->idle(); },
                      StartWaitMs));
    QByteArray padded = image;
    padded.append(QByteArray((4 - padded.size() % 4) % 4, '\0'));
    QCOMPARE(uploadedSince(mark), padded);
    const QString afterUpload = sentByEveryCommand();
    QVERIFY2(afterUpload.isEmpty(), qPrintable(afterUpload));
    QVERIFY(!probe->disassembler()->isRunning());
    QCOMPARE(logCount(QStringLiteral("Disassembly completed")), 1);
}

// Ctrl+D on a running script, and the device answers the start's upload
// with another configuration record version: the upload stops before it
// erases anything, and the start with it. The script stays halted, Launch
// restarts it, and Ctrl+D starts debugging once the device answers.
void DebugCommandsTest::aStartTheDeviceRefuses()
{
    device = &fixture->device();
    device->script = FakeDevice::defaultScript(100, 0);
    setUp();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(probe->vmRunState(), int(VyASMWindow::VmRunning));
    int versions = 0;
    const FakeDevice::Script answering = device->script;
    device->script = [answering, &versions](quint8 c, quint16 a, const QByteArray &d) -> std::optional<QByteArray> {
        if (c == CmdInfo && a == InfoConfigVersion && versions++ == 0)
            return u32Bytes(0x0491);
        return answering(c, a, d);
    };
    fixture->dialogs().press(QMessageBox::Ok);
    QTest::keyClick(window, Qt::Key_D, Qt::ControlModifier);
    QVERIFY(waitUntil([&] { return fixture->dialogs().records().size() == 1 && fixture->idle(); }, StartWaitMs));
    QCOMPARE(fixture->dialogs().records().first().text,
             QStringLiteral("Cannot configure this device - device reports invalid id"));
    QCOMPARE(device->count(CmdSystem, SysEraseConfig), 0);
    QVERIFY(!probe->disassembler()->isRunning());

    const QString afterRefusal = sentByEveryCommand();
    QVERIFY2(afterRefusal.isEmpty(), qPrintable(afterRefusal));
    QCOMPARE(sentBy(QStringLiteral("Launch"), [&] { clickLaunch(); }), QStringLiteral("Launch: 230100"));
    QVERIFY(startDebugging(true));
    QCOMPARE(logCount(QStringLiteral("Disassembly completed")), 1);
    QTest::keyClick(window, Qt::Key_F11);
    QVERIFY(waitDebugStop());
    QCOMPARE(steps(), 1);
}

// While stepping, the user edits the script and chooses Project > Close,
// then Cancel at the question about the edit: the project stays open, and
// with it the HAL console and the debugging. F11 onto another line highlights that line's
// range in the source pane, and F10 steps on by lines.
void DebugCommandsTest::aCancelledCloseKeepsTheDebugging()
{
    setUp();
    if (QTest::currentTestFailed())
        return;
    const QByteArray uploaded = readFile(ui()->projectPage->project->mainFilePath());
    QVERIFY(startDebugging(true));
    // F11 to the start of `target`; the text highlighted, and the text due.
    auto highlightAfterStepTo = [&](const DebugLocation *target) {
        const FakeDevice::Script answering = device->script;
        answerProgramCounter(target->start);
        QTest::keyClick(window, Qt::Key_F11);
        const bool stopped = waitDebugStop();
        device->script = answering;
        return stopped ? QStringList{highlightedText(sourceView()),
                                     byteRangeText(uploaded, *smallestRangeAt(target->start))}
                       : QStringList();
    };
    const DebugLocation *first = rangeOnLineOf(uploaded, "twice(20)");
    const DebugLocation *second = rangeOnLineOf(uploaded, "sprintf(");
    QVERIFY(first && second);
    QStringList shown = highlightAfterStepTo(first);
    QCOMPARE(shown.size(), 2);
    QVERIFY(!shown.first().isEmpty());
    QCOMPARE(shown.first(), shown.last());

    ui()->actionEditor->trigger();
    QTextCursor cursor(editor()->document());
    cursor.insertText(QStringLiteral("// edited\n"));
    fixture->dialogs().press(QMessageBox::Cancel);
    choose("actionClose_Script");
    QCOMPARE(fixture->dialogs().records().size(), 1);
    QVERIFY(ui()->projectPage->project);
    QVERIFY(ui()->msgHalGroup->isEnabled());

    shown = highlightAfterStepTo(second);
    QCOMPARE(shown.size(), 2);
    QVERIFY2(!shown.first().isEmpty() && shown.first() == shown.last(), qPrintable(shown.join(" / ")));
    QCOMPARE(steps(), 2);
    // Next steps on, a line at a time, without a word about a missing project.
    QTest::keyClick(window, Qt::Key_F10);
    QVERIFY(waitDebugStop());
    QVERIFY2(!fixture->log().contains(QStringLiteral("No project is open")), qPrintable(fixture->log()));
}

// F5, then Interrupt: the script is stopped in the debugger again, as after
// the start. The RAM view's Sync reads the RAM window, and Launch has
// nothing to do while the debugger holds the script.
void DebugCommandsTest::interruptedAfterContinue()
{
    setUp();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(startDebugging(true));
    QTest::keyClick(window, Qt::Key_F5);
    QVERIFY(waitUntil([&] { return fixture->idle() && probe->vmRunState() == VyASMWindow::VmRunning; }));
    QCOMPARE(device->count(CmdVmControl, VmContinue), 1);
    choose("actionInterrupt");
    QVERIFY(waitDebugStop());
    QCOMPARE(device->count(CmdVmControl, VmPause), 1);

    auto *sync = ui()->vydbgPage->findChild<QPushButton *>(QStringLiteral("ramSyncButton"));
    QVERIFY(sync);
    const int mark = device->requests.size();
    const QString synced = sentBy(QStringLiteral("Sync"), [&] { QTest::mouseClick(sync, Qt::LeftButton); });
    QList<int> offsets;
    for (int i = mark; i < device->requests.size(); ++i) {
        const QByteArray &request = device->requests.at(i);
        if (quint8(request.at(0)) == CmdRam)
            offsets << readU16(request.constData() + 1);
    }
    // The scripted device answers 55 bytes at a time, up to its 256 bytes of
    // RAM, and then an empty reply.
    const QList<int> expected{0, 55, 110, 165, 220, 256};
    QVERIFY2(offsets == expected, qPrintable(synced));
    QVERIFY(!ui()->deviceBar->widgetForAction(ui()->actionLaunch)->isEnabled());
    const QString launched = sentBy(QStringLiteral("Launch"), [&] { clickLaunch(); });
    QVERIFY2(launched.isEmpty(), qPrintable(launched));
    // The commands go on from here.
    QTest::keyClick(window, Qt::Key_F11);
    QVERIFY(waitDebugStop());
    QCOMPARE(steps(), 1);
}

void DebugCommandsTest::aListingOfAnEndedStart_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("an upload (Ctrl+U)") << "upload";
    QTest::newRow("another project") << "project";
}

// A debug start whose disassembly is slow, ended by an upload or another
// project while the disassembler runs; the script is changed and built, and
// Ctrl+D starts again. The first disassembly ends while the second start
// uploads: its listing is of a script the device no longer runs, and none of
// the step commands reaches the device until the second listing is loaded.
void DebugCommandsTest::aListingOfAnEndedStart()
{
    QFETCH(QString, end);
    setUp();
    if (QTest::currentTestFailed())
        return;
    const QString tool = useHeldDisassembler();
    QVERIFY(!tool.isEmpty());
    QVERIFY(touch(tool + QStringLiteral(".hold")));
    QTest::keyClick(window, Qt::Key_D, Qt::ControlModifier);
    QVERIFY(waitUntil([&] { return probe->disassembler()->isRunning() && fixture->idle(); }, StartWaitMs));

    if (end == QLatin1String("upload")) {
        const int written = logCount(QStringLiteral("of script to the device"));
        QTest::keyClick(window, Qt::Key_U, Qt::ControlModifier);
        QVERIFY(waitUntil(
            [&] { return logCount(QStringLiteral("of script to the device")) > written && fixture->idle(); },
            StartWaitMs));
    } else {
        const QString first = ui()->projectPage->project->filePath();
        choose("actionClose_Script");
        QVERIFY(!ui()->projectPage->project);
        QVERIFY(window->openProject(first));
    }
    QCOMPARE(probe->vmRunState(), int(VyASMWindow::VmHalted));
    ui()->actionEditor->trigger();
    QTextCursor cursor(editor()->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("var other()\n{\n    return 3;\n}\n"));
    QTest::keyClick(window, Qt::Key_B, Qt::ControlModifier);
    QVERIFY(ui()->projectPage->compiled);

    // The second start's upload waits for the reply to its second chunk
    // while the first disassembly ends.
    bool holdChunk = true;
    const FakeDevice::Script answering = device->script;
    device->script = [answering, &holdChunk](quint8 c, quint16 a, const QByteArray &d) -> std::optional<QByteArray> {
        if (c == CmdScriptChunk && a == 48 && holdChunk)
            return std::nullopt;
        return answering(c, a, d);
    };
    const int loaded = logCount(QStringLiteral("Disassembly completed"));
    QTest::keyClick(window, Qt::Key_D, Qt::ControlModifier);
    QVERIFY(waitUntil([&] { return device->count(CmdScriptChunk, 48) >= 1 && !fixture->idle(); }, StartWaitMs));
    QVERIFY(touch(tool + QStringLiteral(".go")));
    QVERIFY(waitUntil([&] { return !probe->disassembler()->isRunning(); }, StartWaitMs));
    pumpEvents(100);
    // The second start's disassembly is held in its turn.
    QVERIFY(QFile::remove(tool + QStringLiteral(".go")));
    holdChunk = false;
    device->push(ControlPort, makeCommandPayload(CmdScriptChunk, 48, u32Bytes(0)));
    QVERIFY(waitUntil([&] { return probe->disassembler()->isRunning() && fixture->idle(); }, StartWaitMs));
    const QString beforeTheListing = sentByEveryCommand();
    QVERIFY2(beforeTheListing.isEmpty(), qPrintable(beforeTheListing));
    QCOMPARE(steps(), 0);

    // The second listing comes: the commands act on it.
    QVERIFY(touch(tool + QStringLiteral(".go")));
    QVERIFY(waitUntil([&] { return logCount(QStringLiteral("Disassembly completed")) > loaded; }, StartWaitMs));
    QVERIFY(waitDebugStop());
    QCOMPARE(logCount(QStringLiteral("Disassembly completed")), loaded + 1);
    QCOMPARE(probe->vmRunState(), int(VyASMWindow::VmDebugging));
    QTest::keyClick(window, Qt::Key_F11);
    QVERIFY(waitDebugStop());
    QCOMPARE(steps(), 1);
}

void DebugCommandsTest::failedStartPicture(const QString &look)
{
    // The look is the whole process's.
    ZORV_SCENARIO_INIT();
    WindowFixture::useLook(look == QLatin1String("dark"));
    setUp();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(startDebugging());
    choose("actionContinue");
    QVERIFY(waitUntil([&] { return fixture->idle() && probe->vmRunState() == VyASMWindow::VmRunning; }));
    probe->disassembler()->setProgram(writeDisassembler(QStringLiteral("disassembler"), "cat >/dev/null\nexit 3"));
    fixture->dialogs().press(QMessageBox::Ok);
    ui()->actionStart_Debugging->trigger();
    QVERIFY(waitUntil([&] { return fixture->dialogs().records().size() == 1 && fixture->idle(); }, StartWaitMs));
    ui()->actionDebugger->trigger();
    Gallery gallery(look);
    QVERIFY(!gallery.save(window, QStringLiteral("debug-start-failed")).isEmpty());
}

QTEST_MAIN(DebugCommandsTest)
#include "tst_debug_commands.moc"
