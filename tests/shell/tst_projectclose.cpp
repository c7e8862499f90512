// What the main window does with the user's unsaved work when it ends:
// closing it asks what Project > Close asks (Discard writes nothing, Cancel
// and a failed save keep it open), the firmware update asks before the
// device is rebooted, and a script that cannot be read, chosen, takes no
// text and offers nothing to save. Every box is answered through the dialog
// hook; what is checked is what lies on disk and what the device received.
#include "AppIdentity.h"
#include "DialogRecorder.h"
#include "ProjectFiles.h"
#include "Scenario.h"
#include "ShellResources.h"
#include "TestSupport.h"
#include "VyASMWindow.h"
#include "WindowFixture.h"
#include "WindowProbe.h"
#include "ZorvProject.h"
#include "ZorvProjectWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <memory>
#include <vector>

namespace {

// Both sources end in a newline, so text typed at the end of main.zos stands on a line of its own,
// and the expected file is mainSource + "// typed" with no newline after it.
const QByteArray mainSource = "var main() { return 0; }\n";
const QByteArray libSource = "var lib() { return 1; }\n";

} // namespace

// Each test queues its answers in the dialog recorder, triggers a menu action or key, and then
// compares the files on disk, the recorded boxes and the editor with what it expects. Answers have
// to be queued before the action, because the boxes are answered while the action runs. All tests
// work on the window, device and work folder of one fixture, which init creates and cleanup
// destroys.
class ProjectCloseTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> fixture;

    // findChild gives null for an unknown name and the callers use the result unchecked, so
    // renaming an action in the window has to be followed here.
    QAction *action(const char *name) const
    {
        return fixture->window().findChild<QAction *>(QString::fromLatin1(name));
    }
    ZorvProjectWindow *projectPage() const
    {
        return fixture->window().findChild<ZorvProjectWindow *>(QStringLiteral("projectPage"));
    }
    QTextEdit *editor() const { return projectPage()->findChild<QTextEdit *>(QStringLiteral("codeEditor")); }
    QComboBox *selector() const { return projectPage()->findChild<QComboBox *>(QStringLiteral("codeSelectorCombo")); }
    // Project "p" in `folder`: main.zos, lib.zos and gone.zos, which does
    // not exist. Opened with gone.zos answered "Remove from Project", so the
    // project comes modified from its load; the file on disk is unchanged.
    QString openModifiedProject(const QString &folder);
    // Save is offered in three places: the action, its button on the code toolbar, and the project
    // page's own tool button. The result is true only when all three are enabled.
    bool saveEnabled() const
    {
        auto *toolbar = fixture->window().findChild<QToolBar *>(QStringLiteral("codeToolbar"));
        return action("actionSave_Script")->isEnabled() &&
            toolbar->widgetForAction(action("actionSave_Script"))->isEnabled() &&
            projectPage()->findChild<QToolButton *>(QStringLiteral("codeSaveTool"))->isEnabled();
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
        ZORV_SCENARIO_INIT();
        fixture = std::make_unique<WindowFixture>();
        QVERIFY(fixture->isValid());
    }
    void cleanup()
    {
        // The count has to be taken while the fixture still exists, and the comparison comes last
        // because its failure would return before the reset.
        const int unexpected = fixture->dialogs().unexpectedCount();
        fixture.reset();
        QCOMPARE(unexpected, 0);
    }

    void closingAsksAsProjectClose();
    void failedSavesKeepTheWindow();
    void firmwareUpdateAsksFirst();
    void unreadableScriptTakesNoText();
    void leavingForAnotherProjectAsks();
};

// Returns the project file's path, or an empty string when the window refuses to open it; callers
// check for that first. gone.zos is listed in the JSON but not written to disk, and that is what
// raises the question on load.
QString ProjectCloseTest::openModifiedProject(const QString &folder)
{
    const QString path = fixture->workFile(folder + "/p.zcpro");
    writeFile(fixture->workFile(folder + "/main.zos"), mainSource);
    writeFile(fixture->workFile(folder + "/lib.zos"), libSource);
    writeFile(path, QJsonDocument(QJsonObject{{"name", "p"},
                                              {"output", "p.zcs"},
                                              {"files", QJsonArray{fileEntry("main.zos", true), fileEntry("gone.zos"),
                                                                   fileEntry("lib.zos")}}})
                        .toJson());
    // This answers the question about gone.zos, so it has to be queued before openProject. The box
    // it answers is recorded too, which is why the tests note the number of records only after
    // this call.
    fixture->dialogs().press(QMessageBox::Discard);
    if (!fixture->window().openProject(path))
        return QString();
    return path;
}

// Each row a window of its own, closed with File > Exit.
void ProjectCloseTest::closingAsksAsProjectClose()
{
    // Written as "title/text", the form in which the recorded boxes are joined below, so both the
    // caption and the wording are checked.
    const QString fileQuestion = QStringLiteral("Save Changes/File main.zos has been modified. Save changes?");
    const QString projectQuestion = QStringLiteral("Save Changes/Project p is modified. Save?");
    const struct
    {
        const char *name;
        bool modifiedProject; // the project comes modified from its load
        bool typed;           // a line typed into main.zos
        // Consumed in order, one for each box. A row that cancels at the first question lists only
        // one answer, because the second question must not come.
        std::vector<QMessageBox::StandardButton> answers;
        QStringList questions;
        bool closes;
        bool scriptWritten;
        bool projectWritten;
    } rows[] = {
        {"nothing changed", false, false, {}, {}, true, false, false},
        {"project only, Discard", true, false, {QMessageBox::Discard}, {projectQuestion}, true, false, false},
        {"project only, Save", true, false, {QMessageBox::Save}, {projectQuestion}, true, false, true},
        {"project only, Cancel", true, false, {QMessageBox::Cancel}, {projectQuestion}, false, false, false},
        {"both, Discard twice", true, true, {QMessageBox::Discard, QMessageBox::Discard},
         {fileQuestion, projectQuestion}, true, false, false},
        {"both, Save twice", true, true, {QMessageBox::Save, QMessageBox::Save}, {fileQuestion, projectQuestion},
         true, true, true},
        {"both, Cancel at once", true, true, {QMessageBox::Cancel}, {fileQuestion}, false, false, false},
        {"both, Save then Cancel", true, true, {QMessageBox::Save, QMessageBox::Cancel},
         {fileQuestion, projectQuestion}, false, true, false},
        {"both, Discard then Save", true, true, {QMessageBox::Discard, QMessageBox::Save},
         {fileQuestion, projectQuestion}, true, false, true},
        {"script only, Discard", false, true, {QMessageBox::Discard}, {fileQuestion}, true, false, false},
        {"script only, Save", false, true, {QMessageBox::Save}, {fileQuestion}, true, true, false},
    };
    int index = 0;
    for (const auto &row : rows) {
        // A folder for each row (row0, row1 and so on) keeps the files one row saved from being
        // taken for the result of the next.
        const QString folder = QStringLiteral("row%1").arg(index++);
        VyASMWindow &window = fixture->openWindow();
        DialogRecorder &dialogs = fixture->dialogs();
        QString path;
        if (row.modifiedProject) {
            path = openModifiedProject(folder);
        } else {
            path = fixture->workFile(folder + "/p.zcpro");
            writeFile(fixture->workFile(folder + "/main.zos"), mainSource);
            // Here all the listed files exist, so opening asks nothing and the project comes up
            // unmodified, which is checked below for both branches.
            std::unique_ptr<ZorvProject> made(
                ZorvProject::create(fixture->workFile(folder + "/main.zos"), {}, "p", QString(), QString()));
            QVERIFY(made->save(path));
            QVERIFY(window.openProject(path));
        }
        QVERIFY2(!path.isEmpty(), row.name);
        QCOMPARE(projectPage()->project->isModified(), row.modifiedProject);
        // Taken after the load, so a later difference can only come from closing the window.
        const QByteArray storedProject = readFile(path);
        if (row.typed) {
            editor()->moveCursor(QTextCursor::End);
            QTest::keyClicks(editor(), "// typed");
        }
        // Marks where the boxes of closing begin; the question from loading a modified project
        // lies before it.
        const int before = dialogs.records().size();
        for (QMessageBox::StandardButton answer : row.answers)
            dialogs.press(answer);
        action("actionExit")->trigger();

        QVERIFY2(readFile(fixture->workFile(folder + "/main.zos"))
                     == (row.scriptWritten ? mainSource + "// typed" : mainSource),
                 row.name);
        const QByteArray project = readFile(path);
        // Compares two truth values, so a row fails both when an expected write is absent and when
        // an unexpected one happens.
        QVERIFY2((project != storedProject) == row.projectWritten, row.name);
        if (row.projectWritten) {
            const QJsonArray files = QJsonDocument::fromJson(project).object().value("files").toArray();
            // gone.zos was dropped on load but stayed in the file on disk; only saving the project
            // makes the change permanent, leaving main.zos and lib.zos.
            QCOMPARE(files, (QJsonArray{fileEntry("main.zos", true), fileEntry("lib.zos")}));
        }
        // Closing is expected to hide the window, not to delete it: the reference is still used
        // here, and destroyWindow ends the row.
        QVERIFY2(window.isVisible() == !row.closes, row.name);
        QStringList asked;
        for (int i = before; i < dialogs.records().size(); ++i)
            asked << dialogs.records().at(i).title + "/" + dialogs.records().at(i).text;
        // The lists are compared whole, so the order counts as well: the script's question comes
        // before the project's.
        QVERIFY2(asked == row.questions, qPrintable(QStringLiteral("%1: %2").arg(row.name, asked.join(" | "))));
        // An answer left over means that a box the row expected never appeared.
        QCOMPARE(dialogs.pending(), 0);
        // A window kept open still holds what was typed.
        if (!row.closes && row.typed)
            QVERIFY2(editor()->toPlainText().endsWith("// typed"), row.name);
        fixture->destroyWindow();
    }
}

// A save that fails while the window closes is told, and the window stays;
// once the folder is back, closing saves.
void ProjectCloseTest::failedSavesKeepTheWindow()
{
    VyASMWindow &window = fixture->openWindow();
    DialogRecorder &dialogs = fixture->dialogs();
    const QString path = openModifiedProject("p");
    QVERIFY(!path.isEmpty());
    const QByteArray storedProject = readFile(path);
    const QString folder = fixture->workFile("p");
    const QString away = fixture->workFile("away");

    // The project file cannot be written.
    QVERIFY(QDir().rename(folder, away));
    // Save answers the question and Ok the message that the save failed. Nothing is typed yet, so
    // the script isn't asked about.
    dialogs.press(QMessageBox::Save);
    dialogs.press(QMessageBox::Ok);
    action("actionExit")->trigger();
    QVERIFY(window.isVisible());
    QCOMPARE(dialogs.records().last().title + "/" + dialogs.records().last().text,
             QStringLiteral("Save Changes/Cannot save project p"));
    QVERIFY(logText(window).contains("Cannot write to " + path));

    // The script cannot be written: told in the log; no project question.
    editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor(), "// typed");
    const int before = dialogs.records().size();
    dialogs.press(QMessageBox::Save);
    action("actionExit")->trigger();
    QVERIFY(window.isVisible());
    // One more record means the script's question alone: once its save has failed, closing stops
    // before it reaches the project.
    QCOMPARE(dialogs.records().size(), before + 1);
    QCOMPARE(dialogs.records().last().text, QStringLiteral("File main.zos has been modified. Save changes?"));
    QVERIFY(logText(window).contains("Cannot write to " + fixture->workFile("p/main.zos")));
    // The document has to stay modified after a failed save, or the next close would not ask about
    // the script and the typed line would be lost.
    QVERIFY(editor()->document()->isModified());

    QVERIFY(QDir().rename(away, folder));
    // Confirms that the two failed attempts left the stored project as it was, before the saves
    // that are meant to change it.
    QCOMPARE(readFile(path), storedProject);
    // One Save for the script and one for the project, since both are still modified after the
    // failures.
    dialogs.press(QMessageBox::Save);
    dialogs.press(QMessageBox::Save);
    action("actionExit")->trigger();
    QVERIFY(!window.isVisible());
    QCOMPARE(readFile(fixture->workFile("p/main.zos")), mainSource + "// typed");
    QVERIFY(!readFile(path).contains("gone.zos"));
}

// The firmware update ends the IDE for the updater: the questions come
// before the device is rebooted, and Cancel reboots nothing.
void ProjectCloseTest::firmwareUpdateAsksFirst()
{
    VyASMWindow &window = fixture->openWindow();
    DialogRecorder &dialogs = fixture->dialogs();
    FakeDevice &device = fixture->device();
    // A copy captured by value, so the replacement below can pass on the requests it doesn't
    // answer itself even though device.script has been overwritten.
    const FakeDevice::Script plain = FakeDevice::defaultScript();
    // Installed before connecting, so that a capabilities request made during the connection
    // already gets the upgradable flag. Other requests are answered by the default script.
    device.script = [plain](quint8 command, quint16 argument, const QByteArray &data) -> std::optional<QByteArray> {
        if (command == VyDevice::CmdInfo && argument == VyDevice::InfoCapabilities)
            return VyDevice::u32Bytes(0x704 | VyDevice::CapUpgradable);
        return plain(command, argument, data);
    };
    QVERIFY(fixture->connectDevice());
    QVERIFY(waitUntil([&] { return logText(window).contains("Connected to 0042h") && fixture->idle(); }));
    const QString path = openModifiedProject("p");
    QVERIFY(!path.isEmpty());
    const QByteArray storedProject = readFile(path);
    editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor(), "// typed");

    // Counts over the device's whole life, not from a mark, so the test expects 0 after each
    // Cancel and exactly 1 at the end.
    const auto firmwareRequests = [&device] { return device.count(VyDevice::CmdSystem, VyDevice::SysFirmwareUpdate); };
    // Cancel in either question: no reboot, the connection and the text stay.
    const struct
    {
        std::vector<QMessageBox::StandardButton> answers;
        QString lastQuestion;
    } cancels[] = {
        {{QMessageBox::Cancel}, QStringLiteral("File main.zos has been modified. Save changes?")},
        {{QMessageBox::Discard, QMessageBox::Cancel}, QStringLiteral("Project p is modified. Save?")},
    };
    // Both rows use the same window. The second depends on the first having left the script
    // modified, or its Discard would answer the project's question and its Cancel would stay
    // queued.
    for (const auto &row : cancels) {
        for (QMessageBox::StandardButton answer : row.answers)
            dialogs.press(answer);
        action("actionFirmware_Update")->trigger();
        // A request sent late would be missed by a check made right after the trigger, so the
        // device gets some time before the count is expected to be 0.
        QTest::qWait(200);
        QCOMPARE(firmwareRequests(), 0);
        QVERIFY(fixture->probe().messenger());
        QCOMPARE(dialogs.records().last().text, row.lastQuestion);
        // In the second row the script was answered with Discard before the Cancel, so discarding
        // must not clear the editor while the window can still stay open.
        QVERIFY(editor()->toPlainText().endsWith("// typed"));
    }

    // Discard, Discard: nothing written, the device rebooted into its updater.
    dialogs.press(QMessageBox::Discard);
    dialogs.press(QMessageBox::Discard);
    action("actionFirmware_Update")->trigger();
    // The request needn't have arrived when trigger() returns, so the test waits for it before
    // looking at the files.
    QVERIFY(waitUntil([&] { return firmwareRequests() == 1; }, 5000));
    QCOMPARE(readFile(fixture->workFile("p/main.zos")), mainSource);
    QCOMPARE(readFile(path), storedProject);
    QCOMPARE(dialogs.pending(), 0);
}

// A listed script deleted outside the IDE and then chosen: shown empty and
// read-only. No inserter writes into it, Save is not offered, and nothing
// reports "saved" for text that was never written.
void ProjectCloseTest::unreadableScriptTakesNoText()
{
    VyASMWindow &window = fixture->openWindow();
    DialogRecorder &dialogs = fixture->dialogs();
    // Shortcuts reach the active window only.
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QString path = fixture->workFile("p/p.zcpro");
    writeFile(fixture->workFile("p/main.zos"), mainSource);
    writeFile(fixture->workFile("p/lib.zos"), libSource);
    // main.zos becomes entry 0 of the selector and lib.zos entry 1. The name "Alpha" returns in
    // the status message at the end of the test.
    std::unique_ptr<ZorvProject> made(ZorvProject::create(fixture->workFile("p/main.zos"),
                                                          {fixture->workFile("p/lib.zos")}, "Alpha", QString(),
                                                          QStringLiteral("sys://Emulator.zbsp")));
    QVERIFY(made->save(path));
    QVERIFY(window.openProject(path));
    const QByteArray storedProject = readFile(path);
    QVERIFY(!saveEnabled());
    // Deleted only after the project was opened, so that loading finds each listed file and the
    // failure comes from choosing the script.
    QVERIFY(QFile::remove(fixture->workFile("p/lib.zos")));
    dialogs.press(QMessageBox::Ok);
    selector()->setCurrentIndex(1);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the signal is sent by hand to stand for the click.
    emit selector()->activated(1);
    // After each try, Ctrl+S as the user presses it: nothing is written
    // and nothing is reported saved.
    const auto untouched = [&](const char *what) {
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        // A successful save puts "Alpha saved" here, as the end of the test shows, so an empty
        // status bar means that no save was reported.
        QVERIFY2(window.statusBar()->currentMessage().isEmpty(), what);
        QVERIFY2(!QFile::exists(fixture->workFile("p/lib.zos")), what);
        QVERIFY2(readFile(fixture->workFile("p/main.zos")) == mainSource, what);
        QVERIFY2(readFile(path) == storedProject, what);
        QVERIFY2(editor()->toPlainText().isEmpty(), what);
        QVERIFY2(!editor()->document()->isModified(), what);
        QVERIFY2(!saveEnabled(), what);
    };
    const QString refusal = QStringLiteral("Insert/No file is open for editing; nothing was inserted.");
    QVERIFY(editor()->isReadOnly());
    untouched("chosen");

    // The package view's insert button.
    dialogs.answer([](QDialog *view) {
        QMetaObject::invokeMethod(view, "insert", Q_ARG(QString, QStringLiteral("PA3.VALUE = 1;")));
        return int(QDialog::Accepted);
    });
    dialogs.press(QMessageBox::Ok);
    QTest::mouseClick(projectPage()->findChild<QToolButton *>(QStringLiteral("projectBspButton")), Qt::LeftButton);
    untouched("package view");
    QCOMPARE(dialogs.records().last().title + "/" + dialogs.records().last().text, refusal);

    // The GPIO helper is not even opened.
    const int before = dialogs.records().size();
    dialogs.press(QMessageBox::Ok);
    action("actionGPIO_Helper")->trigger();
    untouched("GPIO helper");
    // The refusal is the only new record; had the helper opened, it would have been recorded as
    // well.
    QCOMPARE(dialogs.records().size(), before + 1);
    QCOMPARE(dialogs.records().last().title + "/" + dialogs.records().last().text, refusal);

    // Edit > Paste, and the keys.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    action("actionPaste")->trigger();
    untouched("paste");
    // Typing, Ctrl+V and Return go to the editor itself, past the Paste action. The clipboard
    // still holds "pasted", so a paste that got through would show as text.
    editor()->setFocus();
    QTest::keyClicks(editor(), "typed");
    QTest::keyClick(editor(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor(), Qt::Key_Return);
    untouched("keys");

    // Ctrl+S in the editor too.
    QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier);
    untouched("save");

    // Back on main.zos everything works again.
    selector()->setCurrentIndex(0);
    emit selector()->activated(0);
    QVERIFY(!editor()->isReadOnly());
    QApplication::clipboard()->setText(QStringLiteral("// pasted\n"));
    // With the cursor at the start, the pasted line goes in front of the source, which gives the
    // "// pasted\n" + mainSource expected on disk.
    editor()->moveCursor(QTextCursor::Start);
    action("actionPaste")->trigger();
    QVERIFY(saveEnabled());
    action("actionSave_Script")->trigger();
    QCOMPARE(readFile(fixture->workFile("p/main.zos")), "// pasted\n" + mainSource);
    // Shows that the message whose absence was checked before does appear when a save succeeds.
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Alpha saved"));
    QCOMPARE(dialogs.pending(), 0);
}

// Another project taken in place of a modified one (Project > Open, a recent
// entry, Project > New, or the same project again) asks what closing it
// asks, before anything else is shown or read: Discard and Cancel write
// nothing, Cancel keeps the project and what was typed. Each row a window of
// its own.
void ProjectCloseTest::leavingForAnotherProjectAsks()
{
    const QString fileQuestion = QStringLiteral("Save Changes/File main.zos has been modified. Save changes?");
    const QString projectQuestion = QStringLiteral("Save Changes/Project p is modified. Save?");
    // These two dialogs are recorded with a title but no text, so their entry ends at the slash.
    const QString openDialog = QStringLiteral("Open Project/");
    const QString creator = QStringLiteral("New Project/");
    enum How { OpenDialog, Recent, New, SameAgain };
    const struct
    {
        const char *name;
        How how;
        std::vector<QMessageBox::StandardButton> answers;
        QStringList shown; // the boxes and dialogs, as "title/text"
        // False for the New rows even when both questions let the change go on, because the
        // creator is then cancelled and p stays open.
        bool leaves;       // the other project is open afterwards
        bool scriptWritten;
        bool projectWritten;
    } rows[] = {
        {"Open, Cancel", OpenDialog, {QMessageBox::Cancel}, {fileQuestion}, false, false, false},
        {"Open, Discard then Cancel", OpenDialog, {QMessageBox::Discard, QMessageBox::Cancel},
         {fileQuestion, projectQuestion}, false, false, false},
        {"Open, Discard twice", OpenDialog, {QMessageBox::Discard, QMessageBox::Discard},
         {fileQuestion, projectQuestion, openDialog}, true, false, false},
        {"Open, Save twice", OpenDialog, {QMessageBox::Save, QMessageBox::Save},
         {fileQuestion, projectQuestion, openDialog}, true, true, true},
        {"recent, Cancel", Recent, {QMessageBox::Cancel}, {fileQuestion}, false, false, false},
        {"recent, Discard twice", Recent, {QMessageBox::Discard, QMessageBox::Discard},
         {fileQuestion, projectQuestion}, true, false, false},
        {"New, Cancel", New, {QMessageBox::Cancel}, {fileQuestion}, false, false, false},
        {"New, Discard twice, the creator cancelled", New, {QMessageBox::Discard, QMessageBox::Discard},
         {fileQuestion, projectQuestion, creator}, false, false, false},
        {"New, Save twice, the creator cancelled", New, {QMessageBox::Save, QMessageBox::Save},
         {fileQuestion, projectQuestion, creator}, false, true, true},
        {"the same project, Save twice", SameAgain, {QMessageBox::Save, QMessageBox::Save},
         {fileQuestion, projectQuestion}, true, true, true},
    };
    int index = 0;
    for (const auto &row : rows) {
        const QString folder = QStringLiteral("row%1").arg(index++);
        VyASMWindow &window = fixture->openWindow();
        DialogRecorder &dialogs = fixture->dialogs();
        // The other project lives in the subfolder q, so its main.zos doesn't collide with p's. It
        // holds libSource, so the two scripts differ in content.
        const QString other = fixture->workFile(folder + "/q/q.zcpro");
        writeFile(fixture->workFile(folder + "/q/main.zos"), libSource);
        std::unique_ptr<ZorvProject> made(
            ZorvProject::create(fixture->workFile(folder + "/q/main.zos"), {}, "q", QString(), QString()));
        QVERIFY(made->save(other));
        const QString path = openModifiedProject(folder);
        QVERIFY2(!path.isEmpty(), row.name);
        const QByteArray storedProject = readFile(path);
        // Kept to prove that leaving p, even with Save, never writes into the project being
        // opened.
        const QByteArray storedOther = readFile(other);
        editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor(), "// typed");

        const int before = dialogs.records().size();
        for (QMessageBox::StandardButton answer : row.answers)
            dialogs.press(answer);
        switch (row.how) {
        case OpenDialog:
            // The file is queued only for rows that get past the questions; after a Cancel the
            // file dialog must not appear, and the choice would be left over.
            if (row.leaves)
                dialogs.chooseFile(other);
            action("actionOpen_Script")->trigger();
            break;
        case Recent:
        case SameAgain: {
            const QString wanted = row.how == Recent ? other : path;
            // Both projects are put on the recent list, so the entry is there whichever one the
            // row wants. The entries are matched by the path in their data, not by their label.
            window.addRecentFile(other);
            window.addRecentFile(path);
            QAction *entry = nullptr;
            for (QAction *candidate : action("actionOpen_Script")->menu()->actions())
                entry = candidate->data().toString() == wanted ? candidate : entry;
            QVERIFY2(entry, row.name);
            entry->trigger();
            break;
        }
        case New:
            // The creator is cancelled only in rows that expect it. It is queued after the
            // answers, since it comes up once both questions are settled.
            if (row.shown.contains(creator))
                dialogs.reject();
            action("actionNew_Script")->trigger();
            break;
        }

        QStringList shown;
        for (int i = before; i < dialogs.records().size(); ++i)
            shown << dialogs.records().at(i).title + "/" + dialogs.records().at(i).text;
        QVERIFY2(shown == row.shown, qPrintable(QStringLiteral("%1: %2").arg(row.name, shown.join(" | "))));
        QCOMPARE(dialogs.pending(), 0);
        QVERIFY2(readFile(fixture->workFile(folder + "/main.zos"))
                     == (row.scriptWritten ? mainSource + "// typed" : mainSource),
                 row.name);
        const QByteArray project = readFile(path);
        // Compared with p's own file, whichever project is open now, so a save made on the way out
        // is seen even after the window has moved on.
        QVERIFY2((project != storedProject) == row.projectWritten, row.name);
        if (row.projectWritten) {
            const QJsonArray files = QJsonDocument::fromJson(project).object().value("files").toArray();
            QCOMPARE(files, (QJsonArray{fileEntry("main.zos", true), fileEntry("lib.zos")}));
        }
        QCOMPARE(readFile(other), storedOther);
        QVERIFY2(projectPage()->project, row.name);
        // For example, "recent, Discard twice" must end on q, while "the same project, Save twice"
        // counts as leaving but ends on p again, as do the rows that stay.
        const QString open = row.leaves ? (row.how == SameAgain ? path : other) : path;
        QVERIFY2(projectPage()->project->filePath() == open, row.name);
        if (row.how == SameAgain) {
            // Read after it was saved: it holds what was saved, nothing to ask.
            QVERIFY2(!projectPage()->project->isModified(), row.name);
            // main.zos and lib.zos: the saved project no longer lists gone.zos, so reading it
            // again raises no question about a missing file.
            QCOMPARE(selector()->count(), 2);
            QCOMPARE(editor()->toPlainText(), QString::fromUtf8(mainSource + "// typed"));
        } else if (!row.leaves) {
            // The project stays, with what was typed (still to be saved
            // unless it was).
            QVERIFY2(editor()->toPlainText().endsWith("// typed"), row.name);
            // "New, Save twice" wrote the script and must leave the page unmodified, while "New,
            // Discard twice" wrote nothing and must leave it modified, so the text would be asked
            // about again.
            QVERIFY2(projectPage()->isModified() == !row.scriptWritten, row.name);
        }
        fixture->destroyWindow();
    }
}

QTEST_MAIN(ProjectCloseTest)
#include "tst_projectclose.moc"
