// The project page offscreen: attaching and closing projects with their
// questions, saving, Ctrl+B builds into log lines, find and replace, keys,
// and pictures of the page in the light and the dark look. Every question
// and file dialog is answered through the window's dialog hook.
#include "DarkMode.h"
#include "DialogAnswers.h"
#include "Gallery.h"
#include "QMaterialIcon.h"
#include "Scenario.h"
#include "SettingsSandbox.h"
#include "SystemTheme.h"
#include "ZorvProject.h"
#include "ZorvProjectResources.h"
#include "ZorvProjectWindow.h"

#include "QCodeEditor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDropEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Replaces the editor's text the way typing does: an undoable edit that
// marks the document modified.
void replaceText(QTextEdit *editor, const QString &text)
{
    QTextCursor cursor = editor->textCursor();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

const QByteArray blinky = "/*\n * Blinky\n */\n#include \"lib.zos\"\n\nvar counter;\n\n"
                          "var main()\n{\n    while (counter < 10) {\n        counter = step(counter);\n"
                          "        delay(100);\n    }\n    return counter;\n}\n";

} // namespace

class ProjectWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void attachShowsTheProject();
    void unsavedChangesQuestions();
    void whitespaceOnlyTextIsSaved();
    void saveProjectAndClose();
    void ctrlBBuildsIntoLogLines();
    void buildWithoutProjectEnds();
    void invalidPackageWarns();
    void addAndNewFiles();
    void newFileNeverCutsAProjectFile();
    void removeHonoursCancel();
    void failedSaveKeepsTheEdits();
    void unreadableFileStaysChosen();
    void readOnlyEditorTakesNoText();
    void samePackageNameIsAsked();
    void configureShowsTheNewPackage();
    void modifiedProjectOffersSave();
    void mainScriptStaysInTheProject();
    void specialFilesAreRefused();
    void findAndReplace();
    void revealUsesALocalFileUrl();
    void escapeAndShortcuts();
    void projectWindowsOpenFromTheMenu();
    void lightLook();
    void darkLook();

private:
    ZorvProject *makeProject(const QString &name = "Blinky");
    QTextEdit *editor() const { return m_window->findChild<QTextEdit *>("codeEditor"); }
    template<typename T> T *child(const char *name) const { return m_window->findChild<T *>(name); }
    QStringList selectorItems() const;
    void chooseInSelector(int index);
    // Project menu > Configure, the package field set to `package`; `then`
    // runs while the dialog is shown (to queue the answers to what follows).
    void configurePackage(const QString &package, const std::function<void()> &then = {});
    void look(bool dark);

    QScopedPointer<SettingsSandbox> m_sandbox;
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<ZorvProjectWindow> m_window;
    QScopedPointer<DialogAnswers> m_dialogs;
};

void ProjectWindowTest::initTestCase()
{
    zorvProjectInitResources();
}

void ProjectWindowTest::init()
{
    m_sandbox.reset(new SettingsSandbox);
    m_dir.reset(new QTemporaryDir);
    QVERIFY(writeFile(m_dir->filePath("main.zos"), blinky));
    QVERIFY(writeFile(m_dir->filePath("lib.zos"), "var step(var n) { return n + 1; }\n"));
    m_window.reset(new ZorvProjectWindow);
    m_dialogs.reset(new DialogAnswers);
    m_window->resize(800, 500);
    m_window->show();
}

void ProjectWindowTest::cleanup()
{
    // Whatever a test left modified is discarded without a question.
    if (m_window->project) {
        m_dialogs->recorder.dropPending();
        m_dialogs->press(QMessageBox::Discard);
        m_dialogs->press(QMessageBox::Discard);
    }
    const int unexpected = m_dialogs->unexpected();
    m_window.reset();
    m_dialogs.reset();
    m_dir.reset();
    m_sandbox.reset();
    QCOMPARE(unexpected, 0);
}

ZorvProject *ProjectWindowTest::makeProject(const QString &name)
{
    ZorvProject *project =
        ZorvProject::create(m_dir->filePath("main.zos"), {m_dir->filePath("lib.zos")}, name, "", "sys://Emulator.zbsp");
    project->save(m_dir->filePath(name + ".zcpro"));
    return project;
}

QStringList ProjectWindowTest::selectorItems() const
{
    auto *selector = child<QComboBox>("codeSelectorCombo");
    QStringList items;
    for (int i = 0; i < selector->count(); ++i)
        items << selector->itemText(i);
    return items;
}

void ProjectWindowTest::chooseInSelector(int index)
{
    auto *selector = child<QComboBox>("codeSelectorCombo");
    selector->setCurrentIndex(index);
    emit selector->activated(index);
}

void ProjectWindowTest::configurePackage(const QString &package, const std::function<void()> &then)
{
    m_dialogs->windows = [package, then](QDialog *window) {
        window->findChild<QComboBox *>("bspEdit")->setCurrentText(package);
        if (then)
            then();
        return int(QDialog::Accepted);
    };
    QAction *configure = nullptr;
    for (QAction *entry : child<QToolButton>("projectButton")->menu()->actions())
        configure = entry->text() == "Configure" ? entry : configure;
    QVERIFY(configure);
    configure->trigger();
    m_dialogs->windows = nullptr;
}

void ProjectWindowTest::attachShowsTheProject()
{
    QSignalSpy compiled(m_window.data(), &ZorvProjectWindow::compiledChanged);
    QVERIFY(editor()->isReadOnly());
    QVERIFY(!child<QWidget>("controlWidget")->isEnabled());
    QVERIFY(m_window->setProject(makeProject()));
    QCOMPARE(child<QLabel>("projectNameLabel")->text(), QString("Blinky"));
    auto *selector = child<QComboBox>("codeSelectorCombo");
    QCOMPARE(selector->count(), 3);
    QCOMPARE(selector->itemText(0), QString("main.zos"));
    QCOMPARE(selector->itemText(2), QString("Emulator.zbsp"));
    QCOMPARE(editor()->toPlainText().toUtf8(), blinky);
    QVERIFY(!editor()->isReadOnly());
    QVERIFY(child<QToolButton>("projectBspButton")->isEnabled());
    QVERIFY(m_window->bspModel != nullptr);
    QVERIFY(!m_window->isModified());
    QCOMPARE(m_window->projectName(), QString("Blinky"));
    QCOMPARE(compiled.size(), 0);

    // A script has completion with the package's registers; the package file none.
    auto *codeEditor = qobject_cast<QCodeEditor *>(editor());
    QVERIFY(codeEditor && codeEditor->completer());
    QAbstractItemModel *words = codeEditor->completer()->model();
    QVERIFY(!words->match(words->index(0, 0), Qt::DisplayRole, "PA0", 1, Qt::MatchExactly).isEmpty());
    selector->setCurrentIndex(2);
    emit selector->activated(2);
    QVERIFY(codeEditor->completer() == nullptr);
    QVERIFY(editor()->toPlainText().contains("<Platform"));

    // Nothing modified: closing asks nothing.
    m_window->closeProject();
    QVERIFY(m_dialogs->seen().empty());
    QVERIFY(m_window->project == nullptr);
    QCOMPARE(child<QLabel>("projectNameLabel")->text(), QString("---"));
    QCOMPARE(selector->count(), 0);
    QVERIFY(editor()->isReadOnly());
    QVERIFY(editor()->toPlainText().isEmpty());
}

void ProjectWindowTest::unsavedChangesQuestions()
{
    QVERIFY(m_window->setProject(makeProject()));
    QSignalSpy modified(m_window.data(), &ZorvProjectWindow::projectModified);
    editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor(), "// edited");
    QTest::keyClick(editor(), Qt::Key_Return);
    QVERIFY(m_window->isModified());
    QCOMPARE(modified.size(), 1);

    // Cancel keeps the project; the caller keeps the other one.
    QScopedPointer<ZorvProject> other(makeProject("Other"));
    m_dialogs->press(QMessageBox::Cancel);
    QVERIFY(!m_window->setProject(other.data()));
    QCOMPARE(m_dialogs->last(), QString("Save Changes/File main.zos has been modified. Save changes?"));
    QCOMPARE(m_dialogs->seen().back().defaultButton, QMessageBox::Cancel);
    QCOMPARE(m_window->project->name(), QString("Blinky"));

    // Another file while modified: Cancel keeps the open file in the selector.
    auto *selector = child<QComboBox>("codeSelectorCombo");
    m_dialogs->press(QMessageBox::Cancel);
    selector->setCurrentIndex(1);
    emit selector->activated(1);
    QCOMPARE(selector->currentText(), QString("main.zos"));
    QVERIFY(editor()->toPlainText().endsWith("// edited\n"));

    // Discard reloads the file from disk.
    m_dialogs->press(QMessageBox::Discard);
    selector->setCurrentIndex(1);
    emit selector->activated(1);
    QCOMPARE(editor()->toPlainText(), QString("var step(var n) { return n + 1; }\n"));
    QCOMPARE(readFile(m_dir->filePath("main.zos")), blinky);

    // Save writes the file; then the modified project asks too.
    QTest::keyClicks(editor(), "// more");
    m_window->project->setAuthor("someone");
    m_dialogs->press(QMessageBox::Save);
    m_dialogs->press(QMessageBox::Save);
    QVERIFY(m_window->setProject(other.take()));
    QCOMPARE(m_dialogs->last(), QString("Save Changes/Project Blinky is modified. Save?"));
    QVERIFY(readFile(m_dir->filePath("lib.zos")).startsWith("// more"));
    QVERIFY(readFile(m_dir->filePath("Blinky.zcpro")).contains("\"author\": \"someone\""));
    QCOMPARE(m_window->project->name(), QString("Other"));
}

void ProjectWindowTest::whitespaceOnlyTextIsSaved()
{
    QVERIFY(m_window->setProject(makeProject()));
    editor()->selectAll();
    QTest::keyClicks(editor(), "   ");
    QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(readFile(m_dir->filePath("main.zos")), QByteArray("   "));
    QVERIFY(!editor()->document()->isModified());

    // The build compiles what the editor shows, not the text it had before.
    QSignalSpy errors(m_window.data(), &ZorvProjectWindow::error);
    QSignalSpy finished(m_window.data(), &ZorvProjectWindow::compilationFinished);
    m_window->compile();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!errors.isEmpty());

    // With Editor/CleanSpaces the line ends lose their blanks.
    QSettings().setValue("Editor/CleanSpaces", true);
    replaceText(editor(), "var main() { return 1; }  \t\n\nx \n");
    m_window->saveCurrentFile(true);
    QCOMPARE(readFile(m_dir->filePath("main.zos")), QByteArray("var main() { return 1; }\n\nx\n"));
    QCOMPARE(editor()->toPlainText(), QString("var main() { return 1; }\n\nx\n"));
}

void ProjectWindowTest::saveProjectAndClose()
{
    ZorvProject *project = makeProject();
    project->setName(QString());
    QVERIFY(project->save(m_dir->filePath("demo.zcpro")));
    QVERIFY(m_window->setProject(project));
    QCOMPARE(m_window->projectName(), QString("demo"));
    QCOMPARE(m_window->outputPath(), m_dir->filePath("Blinky.zcs"));

    // Only the project changed: the window is modified, Save writes both.
    m_window->setProjectOptimize(true);
    QVERIFY(m_window->isModified());
    QTest::keyClicks(editor(), "// x");
    QVERIFY(m_window->saveProject());
    QVERIFY(!m_window->isModified());
    QVERIFY(readFile(m_dir->filePath("main.zos")).startsWith("// x"));
    QVERIFY(readFile(m_dir->filePath("demo.zcpro")).contains("\"optimize\": \"1\""));

    // Closing the IDE asks about the script, then about the project, as
    // closing the project does; Cancel stops it. The project stays attached.
    QTest::keyClicks(editor(), "y");
    m_dialogs->press(QMessageBox::Cancel);
    QVERIFY(!m_window->saveBeforeClose());
    m_window->setProjectDebug(true);
    m_dialogs->press(QMessageBox::Save);
    m_dialogs->press(QMessageBox::Save);
    QVERIFY(m_window->saveBeforeClose());
    QVERIFY(m_dialogs->last().startsWith("Save Changes/Project ") && m_dialogs->last().endsWith(" is modified. Save?"));
    QVERIFY(readFile(m_dir->filePath("main.zos")).startsWith("// xy"));
    QVERIFY(readFile(m_dir->filePath("demo.zcpro")).contains("\"debug\""));
    QVERIFY(!m_window->isModified());
    QVERIFY(m_window->project);
}

void ProjectWindowTest::ctrlBBuildsIntoLogLines()
{
    QVERIFY(m_window->setProject(makeProject()));
    QSignalSpy information(m_window.data(), &ZorvProjectWindow::information);
    QSignalSpy errors(m_window.data(), &ZorvProjectWindow::error);
    QSignalSpy compiled(m_window.data(), &ZorvProjectWindow::compiledChanged);
    QSignalSpy finished(m_window.data(), &ZorvProjectWindow::compilationFinished);
    m_window->setMemoryLimits(8192, 256);

    editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor(), "// built");
    QTest::keyClick(editor(), Qt::Key_Return);
    editor()->setFocus();
    QTest::keyClick(editor(), Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toString()));
    QVERIFY(!information.isEmpty());
    const QString summary = information.last().at(0).toString();
    QVERIFY2(summary.startsWith("Compilation finished. Text "), qPrintable(summary));
    QVERIFY2(summary.contains(" (of 256) bytes. Total ") && summary.endsWith(" (of 8192) bytes"), qPrintable(summary));
    QVERIFY(readFile(m_dir->filePath("main.zos")).endsWith("// built\n"));
    QCOMPARE(compiled.size(), 1);
    QCOMPARE(compiled.at(0).at(0).toBool(), true);
    QVERIFY(m_window->compiled);
    const QByteArray image = m_window->binary();
    QVERIFY(image.startsWith(QByteArray("\xFE\xFF\xA1\xA0", 4)));
    QVERIFY(m_window->uploadImage().size() < image.size());

    // Typing clears the compiled state once; saving does not signal again.
    QTest::keyClicks(editor(), "x");
    QTest::keyClicks(editor(), "y");
    QCOMPARE(compiled.size(), 2);
    QCOMPARE(compiled.at(1).at(0).toBool(), false);
    QTest::keyClick(editor(), Qt::Key_Backspace);
    QTest::keyClick(editor(), Qt::Key_Backspace);
    QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(compiled.size(), 2);

    // A failing build: its lines are errors, the image is gone, the flag stays.
    replaceText(editor(), "var main() { return missing; }\n");
    information.clear();
    m_window->compile();
    QCOMPARE(finished.size(), 2);
    QCOMPARE(finished.at(1).at(0).toBool(), false);
    QVERIFY(information.isEmpty());
    QVERIFY(errors.first().at(0).toString().startsWith("zcc: error: "));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("Blinky.zcs")));
    QVERIFY(m_window->binary().isEmpty());
    QVERIFY(m_dialogs->seen().empty());
}

void ProjectWindowTest::buildWithoutProjectEnds()
{
    QSignalSpy finished(m_window.data(), &ZorvProjectWindow::compilationFinished);
    m_window->compile();
    QCOMPARE(m_dialogs->last(), QString("Compiler/No active project"));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(m_window->binary().isEmpty());

    // An output that names the main script is refused; the script stays.
    ZorvProject *project = makeProject();
    project->setOutput("main.zos");
    QVERIFY(m_window->setProject(project));
    m_window->compile();
    QVERIFY(m_dialogs->last().startsWith("Compiler/Project output "));
    QCOMPARE(finished.size(), 2);
    QCOMPARE(readFile(m_dir->filePath("main.zos")), blinky);
}

void ProjectWindowTest::invalidPackageWarns()
{
    QVERIFY(m_window->setProject(makeProject()));
    auto *selector = child<QComboBox>("codeSelectorCombo");
    selector->setCurrentIndex(2);
    emit selector->activated(2);
    QVERIFY(editor()->toPlainText().contains("<Platform"));
    replaceText(editor(), "<Platform");
    QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(m_dialogs->last().startsWith(
        "Board Support Package/The board support package for this project is invalid!\nPackage: Emulator.zbsp\nError: "));
    QVERIFY(m_window->bspModel == nullptr);
    QVERIFY(!child<QToolButton>("projectBspButton")->isEnabled());
}

void ProjectWindowTest::addAndNewFiles()
{
    QVERIFY(m_window->setProject(makeProject()));
    QVERIFY(writeFile(m_dir->filePath("sub/extra.zos"), ""));
    m_dialogs->choose(QStringList{m_dir->filePath("sub/extra.zos")});
    QTest::keyClick(editor(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(m_dialogs->seen().at(0).kind, ZorvProjectDialog::OpenFiles);
    QCOMPARE(m_dialogs->seen().at(0).title, QString("Add Files"));
    QCOMPARE(m_dialogs->seen().at(0).filter, QString("Zorv Script (*.zos)"));
    auto *selector = child<QComboBox>("codeSelectorCombo");
    QCOMPARE(selector->itemText(selector->count() - 1), QString("sub/extra.zos"));
    // Files already in the project cannot be added again.
    m_dialogs->choose({m_dir->filePath("main.zos"), m_dir->filePath("lib.zos")});
    m_dialogs->press(QMessageBox::Ok);
    QTest::keyClick(editor(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(m_dialogs->last(), QString("Add Files/Could not add some of the files to project"));
    QCOMPARE(selector->itemText(selector->count() - 1), QString("sub/extra.zos"));
    // Nor are the package and the project file, which the project writes
    // itself, or a listed script by another path.
    QVERIFY(::symlink(QFile::encodeName(m_dir->filePath("lib.zos")).constData(),
                      QFile::encodeName(m_dir->filePath("link.zos")).constData()) == 0);
    const int entries = selector->count();
    m_dialogs->choose({m_dir->filePath("Emulator.zbsp"), m_dir->filePath("Blinky.zcpro"), m_dir->filePath("link.zos")});
    m_dialogs->press(QMessageBox::Ok);
    QTest::keyClick(editor(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(m_dialogs->last(), QString("Add Files/Could not add some of the files to project"));
    QCOMPARE(selector->count(), entries);
    QVERIFY(m_window->saveProject());
    QStringList listed;
    for (const QJsonValue &entry :
         QJsonDocument::fromJson(readFile(m_dir->filePath("Blinky.zcpro"))).object().value("files").toArray())
        listed << entry.toObject().value("name").toString();
    QCOMPARE(listed, QStringList({"main.zos", "lib.zos", "extra.zos"}));

    m_dialogs->choose({m_dir->filePath("fresh.zos")});
    QTest::keyClick(editor(), Qt::Key_N, Qt::ControlModifier);
    const QByteArray header = readFile(m_dir->filePath("fresh.zos"));
    QVERIFY2(header.startsWith("/*\n * Zorv Script fresh.zos\n * Project: Blinky\n * Created "), header.constData());
    QCOMPARE(selector->itemText(selector->count() - 1), QString("fresh.zos"));
    QCOMPARE(m_window->project->fileCount(), 4);

    // Remove asks and leaves the file on disk.
    selector->setCurrentIndex(selector->count() - 1);
    m_dialogs->press(QMessageBox::Yes);
    child<QToolButton>("codeRemoveTool")->click();
    QVERIFY(m_dialogs->last().startsWith("Remove File/Remove file " + m_dir->filePath("fresh.zos")));
    QCOMPARE(m_window->project->fileCount(), 3);
    QVERIFY(readFile(m_dir->filePath("fresh.zos")).startsWith("/*\n * Zorv Script fresh.zos"));
    // Nothing can be typed and saved over the removed file.
    QVERIFY(editor()->isReadOnly());
    QTest::keyClicks(editor(), "typed");
    QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(readFile(m_dir->filePath("fresh.zos")).startsWith("/*\n * Zorv Script fresh.zos"));
    emit selector->activated(0);
    QVERIFY(!editor()->isReadOnly());
    QCOMPARE(editor()->toPlainText().toUtf8(), blinky);
}

// New File onto one of the project's own files is refused before anything
// is written; a file the project does not list is the user's to replace
// (the file dialog asked).
void ProjectWindowTest::newFileNeverCutsAProjectFile()
{
    QVERIFY(m_window->setProject(makeProject()));
    QVERIFY(::symlink(QFile::encodeName(m_dir->filePath("lib.zos")).constData(),
                      QFile::encodeName(m_dir->filePath("link.zos")).constData()) == 0);
    editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor(), "// unsaved");
    const QStringList files{"main.zos", "lib.zos", "Emulator.zbsp", "Blinky.zcpro"};
    QMap<QString, QByteArray> stored;
    for (const QString &file : files)
        stored[file] = readFile(m_dir->filePath(file));
    const QStringList items = selectorItems();
    const QByteArray storedProject = readFile(m_dir->filePath("Blinky.zcpro"));

    const struct
    {
        QString chosen;
        bool byKey; // Ctrl+N in the editor rather than the tool button
    } rows[] = {
        {m_dir->filePath("main.zos"), false},       {m_dir->filePath("lib.zos"), true},
        {m_dir->filePath("Emulator.zbsp"), false},  {m_dir->filePath("Blinky.zcpro"), false},
        {m_dir->filePath("link.zos"), false},
    };
    for (const auto &row : rows) {
        m_dialogs->choose(row.chosen);
        if (row.byKey)
            QTest::keyClick(editor(), Qt::Key_N, Qt::ControlModifier);
        else
            child<QToolButton>("codeNewTool")->click();
        for (const QString &file : files)
            QVERIFY2(readFile(m_dir->filePath(file)) == stored[file], qPrintable(row.chosen + ": " + file));
        QCOMPARE(m_dialogs->last(),
                 QString("New File/File %1 is already part of project Blinky; nothing was written.").arg(row.chosen));
        QCOMPARE(selectorItems(), items);
        QCOMPARE(m_window->project->fileCount(), 2);
        QVERIFY(editor()->toPlainText().endsWith("// unsaved"));
        QVERIFY(editor()->document()->isModified());
    }
    QCOMPARE(readFile(m_dir->filePath("Blinky.zcpro")), storedProject);

    // A file the project does not list is replaced and listed once.
    QVERIFY(writeFile(m_dir->filePath("other.zos"), "var old;\n"));
    m_dialogs->choose(m_dir->filePath("other.zos"));
    child<QToolButton>("codeNewTool")->click();
    QVERIFY(readFile(m_dir->filePath("other.zos")).startsWith("/*\n * Zorv Script other.zos\n * Project: Blinky\n"));
    QCOMPARE(selectorItems(), items + QStringList{"other.zos"});
    QCOMPARE(m_window->project->fileCount(), 3);
    QVERIFY(m_window->saveProject());
    QCOMPARE(readFile(m_dir->filePath("main.zos")), blinky + "// unsaved");
    const QJsonArray listed =
        QJsonDocument::fromJson(readFile(m_dir->filePath("Blinky.zcpro"))).object().value("files").toArray();
    QCOMPARE(listed.size(), 3);
    QCOMPARE(listed.at(2).toObject().value("name").toString(), QString("other.zos"));
}

// Remove asks about the chosen file's edits first: Cancel ends the removal
// with the entry and the typed text kept; Save and Discard go on.
void ProjectWindowTest::removeHonoursCancel()
{
    const QString fileQuestion = "Save Changes/File lib.zos has been modified. Save changes?";
    const QString removeQuestion = QString("Remove File/Remove file %1 from project Blinky?<br>"
                                           "The file itself will not be deleted.")
                                       .arg(m_dir->filePath("lib.zos"));
    const QByteArray lib = "var step(var n) { return n + 1; }\n";
    // Each row answers the removal question Yes or No should it come.
    const struct
    {
        const char *name;
        QMessageBox::StandardButton save;
        QMessageBox::StandardButton remove;
        bool asksRemoval;
        bool removed;
        QByteArray onDisk;
    } rows[] = {
        {"Cancel", QMessageBox::Cancel, QMessageBox::Yes, false, false, lib},
        {"Save, Yes", QMessageBox::Save, QMessageBox::Yes, true, true, "// typed\n" + lib},
        {"Save, No", QMessageBox::Save, QMessageBox::No, true, false, "// typed\n" + lib},
        {"Discard, Yes", QMessageBox::Discard, QMessageBox::Yes, true, true, lib},
    };
    for (const auto &row : rows) {
        QVERIFY(writeFile(m_dir->filePath("lib.zos"), lib));
        m_dialogs->clear();
        QVERIFY(m_window->setProject(makeProject()));
        chooseInSelector(1);
        editor()->moveCursor(QTextCursor::Start);
        QTest::keyClicks(editor(), "// typed");
        QTest::keyClick(editor(), Qt::Key_Return);
        m_dialogs->press(row.save);
        m_dialogs->press(row.remove);
        child<QToolButton>("codeRemoveTool")->click();

        QVERIFY2(readFile(m_dir->filePath("lib.zos")) == row.onDisk, row.name);
        QStringList asked;
        for (const ZorvProjectDialog &dialog : m_dialogs->seen())
            asked << dialog.title + "/" + dialog.text;
        m_dialogs->clear();
        QVERIFY(m_window->saveProject());
        QVERIFY2(readFile(m_dir->filePath("Blinky.zcpro")).contains("lib.zos") == !row.removed, row.name);
        QStringList expected{fileQuestion};
        if (row.asksRemoval)
            expected << removeQuestion;
        QCOMPARE(asked, expected);
        QCOMPARE(selectorItems().contains("lib.zos"), !row.removed);
        if (row.removed) {
            // No file open: nothing offered to save, and no entry shown
            // chosen over the empty editor.
            QVERIFY(editor()->isReadOnly());
            QVERIFY(editor()->toPlainText().isEmpty());
            QVERIFY(!child<QToolButton>("codeSaveTool")->isEnabled());
            QCOMPARE(child<QComboBox>("codeSelectorCombo")->currentText(), QString());
        } else {
            QCOMPARE(child<QComboBox>("codeSelectorCombo")->currentText(), QString("lib.zos"));
            QVERIFY(editor()->toPlainText().startsWith("// typed\n"));
        }
        m_dialogs->press(QMessageBox::Discard);
        m_window->closeProject();
        QVERIFY(!m_window->project);
    }
}

// The save fails inside the window (its folder was renamed meanwhile), also
// with the spaces cleaned: the edits stay marked unsaved, and closing asks.
void ProjectWindowTest::failedSaveKeepsTheEdits()
{
    QSettings().setValue("Editor/CleanSpaces", true);
    const QString folder = m_dir->filePath("proj");
    QVERIFY(writeFile(folder + "/main.zos", blinky));
    ZorvProject *project = ZorvProject::create(folder + "/main.zos", {}, "Moving", "", "");
    QVERIFY(project->save(folder + "/Moving.zcpro"));
    QVERIFY(m_window->setProject(project));
    QSignalSpy errors(m_window.data(), &ZorvProjectWindow::error);
    editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor(), "var late;   ");
    QVERIFY(QDir().rename(folder, m_dir->filePath("renamed")));

    QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.at(0).at(0).toString().startsWith("Cannot write to " + folder + "/main.zos: "),
             qPrintable(errors.at(0).at(0).toString()));
    QVERIFY(editor()->document()->isModified());
    QVERIFY(m_window->isModified());
    QVERIFY(child<QToolButton>("codeSaveTool")->isEnabled());
    QVERIFY(editor()->toPlainText().endsWith("var late;   "));
    QVERIFY(!m_window->saveProject());
    QVERIFY(editor()->document()->isModified());

    // Closing asks; Save fails again and the project stays attached.
    m_dialogs->press(QMessageBox::Save);
    m_window->closeProject();
    QCOMPARE(m_dialogs->last(), QString("Save Changes/File main.zos has been modified. Save changes?"));
    QCOMPARE(m_window->project, project);

    // Back in place, the save writes the cleaned text.
    QVERIFY(QDir().rename(m_dir->filePath("renamed"), folder));
    QVERIFY(m_window->saveCurrentFile(true));
    QVERIFY(!editor()->document()->isModified());
    QCOMPARE(readFile(folder + "/main.zos"), blinky + "var late;");
    QCOMPARE(editor()->toPlainText().toUtf8(), blinky + "var late;");
}

// A file chosen in the selector that cannot be read (deleted outside the
// IDE) stays chosen and marked, with no file open: Remove acts on its entry,
// and nothing typed is saved under its name or another's.
void ProjectWindowTest::unreadableFileStaysChosen()
{
    QVERIFY(m_window->setProject(makeProject()));
    auto *selector = child<QComboBox>("codeSelectorCombo");
    QVERIFY(QFile::remove(m_dir->filePath("lib.zos")));
    // The open script's edits are asked about first, as for any other file.
    editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor(), "// kept");
    m_dialogs->press(QMessageBox::Save);
    m_dialogs->press(QMessageBox::Ok);
    selector->setCurrentIndex(1);
    emit selector->activated(1);
    QTest::keyClicks(editor(), "typed");
    QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(m_window->saveProject());
    QCOMPARE(readFile(m_dir->filePath("main.zos")), blinky + "// kept");
    QVERIFY(!QFile::exists(m_dir->filePath("lib.zos")));
    const QString problem = QString("Cannot read %1: No such file or directory").arg(m_dir->filePath("lib.zos"));
    QCOMPARE(m_dialogs->last(), "Open File/" + problem);
    QCOMPARE(selector->currentText(), QString("lib.zos"));
    QVERIFY(!selector->itemIcon(1).isNull());
    QCOMPARE(selector->itemData(1, Qt::ToolTipRole).toString(), problem);
    QVERIFY(selector->itemIcon(0).isNull());
    QVERIFY(editor()->toPlainText().isEmpty());
    QVERIFY(editor()->isReadOnly());

    // Remove takes the missing entry out; the project file follows on Save.
    m_dialogs->press(QMessageBox::Yes);
    child<QToolButton>("codeRemoveTool")->click();
    QCOMPARE(m_dialogs->last(), QString("Remove File/Remove file %1 from project Blinky?<br>"
                                        "The file itself will not be deleted.")
                                    .arg(m_dir->filePath("lib.zos")));
    QCOMPARE(m_window->project->fileCount(), 1);
    QCOMPARE(selector->count(), 2);
    QVERIFY(m_window->isModified());
    QVERIFY(m_window->saveProject());
    QVERIFY(!readFile(m_dir->filePath("Blinky.zcpro")).contains("lib.zos"));
    emit selector->activated(0);
    QVERIFY(!editor()->isReadOnly());
    QCOMPARE(editor()->toPlainText().toUtf8(), blinky + "// kept");

    // The package file turned into a folder: marked the same way; once it
    // is back, it opens and loses the mark.
    QVERIFY(QFile::remove(m_dir->filePath("Emulator.zbsp")));
    QVERIFY(QDir().mkpath(m_dir->filePath("Emulator.zbsp")));
    m_dialogs->press(QMessageBox::Ok);
    selector->setCurrentIndex(1);
    emit selector->activated(1);
    QCOMPARE(m_dialogs->last(),
             QString("Open File/Cannot read %1: it is a folder").arg(m_dir->filePath("Emulator.zbsp")));
    QCOMPARE(selector->currentText(), QString("Emulator.zbsp"));
    QVERIFY(!selector->itemIcon(1).isNull());
    QVERIFY(QDir(m_dir->filePath("Emulator.zbsp")).removeRecursively());
    QVERIFY(writeFile(m_dir->filePath("Emulator.zbsp"), "<Platform/>"));
    emit selector->activated(1);
    QCOMPARE(editor()->toPlainText(), QString("<Platform/>"));
    QVERIFY(!editor()->isReadOnly());
    QVERIFY(selector->itemIcon(1).isNull());
    QVERIFY(selector->itemData(1, Qt::ToolTipRole).isNull());
}

// A chosen script that cannot be read is shown empty and read-only: no
// inserter writes into it, and no save is offered or made for it.
void ProjectWindowTest::readOnlyEditorTakesNoText()
{
    QVERIFY(m_window->setProject(makeProject()));
    QSignalSpy modified(m_window.data(), &ZorvProjectWindow::projectModified);
    QVERIFY(QFile::remove(m_dir->filePath("lib.zos")));
    chooseInSelector(1);
    QVERIFY(editor()->isReadOnly());
    const QByteArray storedProject = readFile(m_dir->filePath("Blinky.zcpro"));
    const auto untouched = [&](const char *what) {
        QVERIFY2(editor()->toPlainText().isEmpty(), what);
        QVERIFY2(!editor()->document()->isModified(), what);
        QVERIFY2(!m_window->isModified(), what);
        QVERIFY2(!child<QToolButton>("codeSaveTool")->isEnabled(), what);
        QVERIFY2(modified.isEmpty() || !modified.last().at(0).toBool(), what);
    };
    untouched("chosen");
    const QString refusal = "Insert/No file is open for editing; nothing was inserted.";

    // The package view's insert button, and the insert the GPIO helper uses.
    m_dialogs->windows = [](QDialog *window) {
        QMetaObject::invokeMethod(window, "insert", Q_ARG(QString, QStringLiteral("PA3.VALUE = 1;")));
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(child<QToolButton>("projectBspButton"), Qt::LeftButton);
    untouched("package view");
    QCOMPARE(m_dialogs->last(), refusal);
    m_dialogs->clear();
    m_window->insert("PA5.MODE = GPIO_MODE_OUTPUT;");
    untouched("insert");
    QCOMPARE(m_dialogs->last(), refusal);

    // The completer, paste, a drop, Replace All, undo.
    QCompleter *completer = qobject_cast<QCodeEditor *>(editor())->completer();
    QVERIFY(completer);
    QMetaObject::invokeMethod(completer, "activated", Q_ARG(QString, QStringLiteral("PA0.VALUE")));
    untouched("completer");
    QApplication::clipboard()->setText("pasted");
    m_window->paste();
    untouched("paste");
    QMimeData dropped;
    dropped.setText("dropped");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor()->viewport(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor()->viewport(), &drop);
    untouched("drop");
    m_window->showFindReplace();
    child<QLineEdit>("codeFindEdit")->setText("x");
    child<QLineEdit>("codeReplaceEdit")->setText("y");
    child<QPushButton>("codeReplaceAllButton")->click();
    editor()->undo();
    untouched("replace all, undo");

    // Ctrl+S and Save write nothing for it.
    QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(m_window->saveProject());
    QVERIFY(!QFile::exists(m_dir->filePath("lib.zos")));
    QCOMPARE(readFile(m_dir->filePath("main.zos")), blinky);
    QCOMPARE(readFile(m_dir->filePath("Blinky.zcpro")), storedProject);

    // Back on a readable file, inserting works.
    chooseInSelector(0);
    editor()->moveCursor(QTextCursor::Start);
    m_window->insert("// inserted\n");
    QVERIFY(child<QToolButton>("codeSaveTool")->isEnabled());
    QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(readFile(m_dir->filePath("main.zos")), "// inserted\n" + blinky);
}

// Configure > Board Package names a file of another folder whose name the
// project directory already holds: replacing it is asked; what was read when
// asking is what lands in the project; a failure is told.
void ProjectWindowTest::samePackageNameIsAsked()
{
    QFile resource(":/data/bsp/Emulator.zbsp");
    QVERIFY(resource.open(QIODevice::ReadOnly));
    const QByteArray emulator = resource.readAll();
    const QByteArray ours = emulator + "<!-- ours -->\n";
    const QByteArray theirs = emulator + "<!-- theirs -->\n";
    const QByteArray later = emulator + "<!-- changed after the question -->\n";
    QVERIFY(writeFile(m_dir->filePath("board.zbsp"), ours));
    QVERIFY(writeFile(m_dir->filePath("spare.zbsp"), ours));
    QVERIFY(writeFile(m_dir->filePath("other/board.zbsp"), theirs));
    QVERIFY(writeFile(m_dir->filePath("same/spare.zbsp"), ours));
    QVERIFY(writeFile(m_dir->filePath("other/taken.zbsp"), theirs));
    QVERIFY(QDir().mkpath(m_dir->filePath("taken.zbsp")));
    QVERIFY(QDir().mkpath(m_dir->filePath("pipe")));
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir->filePath("pipe/board.zbsp")).constData(), 0600), 0);
    const auto question = [this](const QString &name, const QString &chosen) {
        return QString("Board Support Package/The project directory already holds a different %1:\n%2\n\n"
                       "Replace it with %3?")
            .arg(name, m_dir->filePath(name), m_dir->filePath(chosen));
    };
    // The package as Save writes it into the project file.
    const auto savedPackage = [this] {
        return m_window->saveProject()
                   ? QJsonDocument::fromJson(readFile(m_dir->filePath("Blinky.zcpro"))).object().value("bsp").toString()
                   : QString("<not saved>");
    };
    ZorvProject *project = ZorvProject::create(m_dir->filePath("main.zos"), {m_dir->filePath("lib.zos")}, "Blinky", "",
                                               m_dir->filePath("board.zbsp"));
    QVERIFY(project->save(m_dir->filePath("Blinky.zcpro")));
    QVERIFY(m_window->setProject(project));
    QCOMPARE(selectorItems(), QStringList({"main.zos", "lib.zos", "board.zbsp"}));

    // No: the project's own file stays, after a question.
    configurePackage(m_dir->filePath("other/board.zbsp"), [this] { m_dialogs->press(QMessageBox::No); });
    QCOMPARE(m_dialogs->last(), question("board.zbsp", "other/board.zbsp"));
    QCOMPARE(m_dialogs->seen().back().defaultButton, QMessageBox::No);
    QCOMPARE(readFile(m_dir->filePath("board.zbsp")), ours);
    QCOMPARE(savedPackage(), QString("board.zbsp"));

    // A FIFO is refused with its reason; nothing changes.
    m_dialogs->clear();
    configurePackage(m_dir->filePath("pipe/board.zbsp"));
    QCOMPARE(m_dialogs->last(),
             QString("Board Support Package/Cannot read %1: it is not a regular file")
                 .arg(m_dir->filePath("pipe/board.zbsp")));
    QCOMPARE(readFile(m_dir->filePath("board.zbsp")), ours);
    QCOMPARE(savedPackage(), QString("board.zbsp"));

    // The same bytes under the same name: taken without a question.
    m_dialogs->clear();
    configurePackage(m_dir->filePath("same/spare.zbsp"));
    QVERIFY(m_dialogs->seen().empty());
    QCOMPARE(savedPackage(), QString("spare.zbsp"));
    QCOMPARE(readFile(m_dir->filePath("spare.zbsp")), ours);
    QVERIFY(m_window->bspModel);

    // Yes, with board.zbsp open in the editor and the chosen file changed
    // while the question is shown: the project gets what was read, and the
    // editor shows it, so no later save puts the old text back.
    chooseInSelector(2);
    QCOMPARE(editor()->toPlainText().toUtf8(), ours);
    configurePackage(m_dir->filePath("other/board.zbsp"), [this, later] {
        m_dialogs->recorder.answer([this, later](QDialog *) {
            writeFile(m_dir->filePath("other/board.zbsp"), later);
            return int(QMessageBox::Yes);
        });
    });
    QCOMPARE(m_dialogs->last(), question("board.zbsp", "other/board.zbsp"));
    QCOMPARE(readFile(m_dir->filePath("board.zbsp")), theirs);
    QCOMPARE(editor()->toPlainText().toUtf8(), theirs);
    QVERIFY(!editor()->document()->isModified());
    QVERIFY(m_window->bspModel);
    QCOMPARE(savedPackage(), QString("board.zbsp"));
    QCOMPARE(readFile(m_dir->filePath("board.zbsp")), theirs);

    // A copy that fails (a folder holds the name) is told; nothing changes.
    m_dialogs->clear();
    configurePackage(m_dir->filePath("other/taken.zbsp"), [this] { m_dialogs->press(QMessageBox::Yes); });
    QCOMPARE(m_dialogs->seen().size(), size_t(2));
    QCOMPARE(m_dialogs->seen().front().title + "/" + m_dialogs->seen().front().text,
             question("taken.zbsp", "other/taken.zbsp"));
    QVERIFY2(m_dialogs->last().startsWith("Board Support Package/Cannot write to " + m_dir->filePath("taken.zbsp")),
             qPrintable(m_dialogs->last()));
    QVERIFY(QFileInfo(m_dir->filePath("taken.zbsp")).isDir());
    QCOMPARE(savedPackage(), QString("board.zbsp"));
}

// Configure takes a package of another name, and renames the project: the
// selector's package entry and the project's name show the new ones, so what
// is typed into the package lands in the project's package, not in the one
// it left. Edits to the package that was open are asked about first, and
// Cancel leaves the project as it was.
void ProjectWindowTest::configureShowsTheNewPackage()
{
    QFile resource(":/data/bsp/Emulator.zbsp");
    QVERIFY(resource.open(QIODevice::ReadOnly));
    const QByteArray board = resource.readAll();
    const QByteArray spare = board + "<!-- spare -->\n";
    const QByteArray third = board + "<!-- third -->\n";
    QVERIFY(writeFile(m_dir->filePath("board.zbsp"), board));
    QVERIFY(writeFile(m_dir->filePath("other/spare.zbsp"), spare));
    QVERIFY(writeFile(m_dir->filePath("other/third.zbsp"), third));
    ZorvProject *project = ZorvProject::create(m_dir->filePath("main.zos"), {m_dir->filePath("lib.zos")}, "Blinky", "",
                                               m_dir->filePath("board.zbsp"));
    QVERIFY(project->save(m_dir->filePath("Blinky.zcpro")));
    QVERIFY(m_window->setProject(project));
    const auto configure = [this](const QString &package, const QString &name, const std::function<void()> &then) {
        m_dialogs->windows = [package, name, then](QDialog *window) {
            window->findChild<QComboBox *>("bspEdit")->setCurrentText(package);
            window->findChild<QLineEdit *>("nameEdit")->setText(name);
            if (then)
                then();
            return int(QDialog::Accepted);
        };
        QAction *action = nullptr;
        for (QAction *entry : child<QToolButton>("projectButton")->menu()->actions())
            action = entry->text() == "Configure" ? entry : action;
        QVERIFY(action);
        action->trigger();
        m_dialogs->windows = nullptr;
    };
    const auto savedPackage = [this] {
        return QJsonDocument::fromJson(readFile(m_dir->filePath("Blinky.zcpro")))
            .object()
            .value("bsp")
            .toString();
    };
    const QString editsQuestion = "Save Changes/File %1 has been modified. Save changes?";

    // The open package has edits; Cancel at their question changes nothing.
    chooseInSelector(2);
    replaceText(editor(), "<!-- typed into board -->\n");
    configure(m_dir->filePath("other/spare.zbsp"), "Renamed", [this] { m_dialogs->press(QMessageBox::Cancel); });
    QCOMPARE(m_dialogs->last(), editsQuestion.arg("board.zbsp"));
    QCOMPARE(child<QLabel>("projectNameLabel")->text(), QString("Blinky"));
    QCOMPARE(selectorItems(), QStringList({"main.zos", "lib.zos", "board.zbsp"}));
    QVERIFY(!QFile::exists(m_dir->filePath("spare.zbsp")));
    QCOMPARE(editor()->toPlainText(), QString("<!-- typed into board -->\n"));
    QCOMPARE(readFile(m_dir->filePath("board.zbsp")), board);

    // Discard: the package that was left keeps its bytes; its entry now
    // names and opens the new package, and the name label the new name.
    configure(m_dir->filePath("other/spare.zbsp"), "Renamed", [this] { m_dialogs->press(QMessageBox::Discard); });
    QCOMPARE(m_dialogs->last(), editsQuestion.arg("board.zbsp"));
    QCOMPARE(child<QLabel>("projectNameLabel")->text(), QString("Renamed"));
    QCOMPARE(selectorItems(), QStringList({"main.zos", "lib.zos", "spare.zbsp"}));
    QCOMPARE(child<QComboBox>("codeSelectorCombo")->currentText(), QString("spare.zbsp"));
    QCOMPARE(editor()->toPlainText().toUtf8(), spare);
    QCOMPARE(readFile(m_dir->filePath("board.zbsp")), board);
    editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor(), "<!-- typed into spare -->");
    QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(readFile(m_dir->filePath("spare.zbsp")), spare + "<!-- typed into spare -->");
    QCOMPARE(readFile(m_dir->filePath("board.zbsp")), board);
    QVERIFY(m_window->saveProject());
    QCOMPARE(savedPackage(), QString("spare.zbsp"));

    // Save: the edits land in the package that was open, then the new one
    // takes the entry; with a script open, the entry changes alone.
    replaceText(editor(), QString::fromUtf8(spare + "<!-- saved into spare -->\n"));
    configure(m_dir->filePath("other/third.zbsp"), "Renamed", [this] { m_dialogs->press(QMessageBox::Save); });
    QCOMPARE(readFile(m_dir->filePath("spare.zbsp")), spare + "<!-- saved into spare -->\n");
    QCOMPARE(selectorItems(), QStringList({"main.zos", "lib.zos", "third.zbsp"}));
    QCOMPARE(editor()->toPlainText().toUtf8(), third);
    chooseInSelector(0);
    m_dialogs->clear();
    configure(m_dir->filePath("spare.zbsp"), "Renamed", {});
    QVERIFY2(m_dialogs->seen().empty(), qPrintable(m_dialogs->last()));
    QCOMPARE(selectorItems(), QStringList({"main.zos", "lib.zos", "spare.zbsp"}));
    QCOMPARE(editor()->toPlainText().toUtf8(), blinky);
    QVERIFY(m_window->saveProject());
    QCOMPARE(savedPackage(), QString("spare.zbsp"));
}

// A project that comes modified from its load (a package path of an older
// project file written anew) tells so when attached, so Save is offered;
// closing it tells that nothing is left to save.
void ProjectWindowTest::modifiedProjectOffersSave()
{
    QVERIFY(writeFile(m_dir->filePath("old.zcpro"),
                      R"({"name": "old", "bsp": "/elsewhere/old/Board.zbsp",
                          "files": [{"name": "main.zos", "path": "", "flags": ["main"]}]})"));
    auto *project = new ZorvProject;
    QVERIFY(project->load(m_dir->filePath("old.zcpro")));
    QVERIFY(project->isModified());
    QSignalSpy modified(m_window.data(), &ZorvProjectWindow::projectModified);
    m_dialogs->press(QMessageBox::Ok);
    QVERIFY(m_window->setProject(project));
    QVERIFY(m_dialogs->last().startsWith("Board Support Package/"));
    QVERIFY(!modified.isEmpty());
    QCOMPARE(modified.last().at(0).toBool(), true);
    m_dialogs->press(QMessageBox::Discard);
    m_window->closeProject();
    QCOMPARE(m_dialogs->last(), QString("Save Changes/Project old is modified. Save?"));
    QCOMPARE(modified.last().at(0).toBool(), false);
}

// Remove refuses the main script and the package (listed by the project's
// "bsp"): the selector and the project file keep them.
void ProjectWindowTest::mainScriptStaysInTheProject()
{
    QVERIFY(m_window->setProject(makeProject()));
    const QByteArray stored = readFile(m_dir->filePath("Blinky.zcpro"));
    auto *selector = child<QComboBox>("codeSelectorCombo");
    const QStringList items = selectorItems();
    QCOMPARE(items, QStringList({"main.zos", "lib.zos", "Emulator.zbsp"}));
    const struct
    {
        int entry;
        QString refusal;
    } rows[] = {
        {0, "Remove File/File main.zos is the main script of project Blinky and cannot be removed from it."},
        {2, "Remove File/File Emulator.zbsp is the board support package of project Blinky and cannot be removed "
            "from it."},
    };
    for (const auto &row : rows) {
        chooseInSelector(row.entry);
        const QString shown = editor()->toPlainText();
        QVERIFY(!shown.isEmpty());
        m_dialogs->clear();
        child<QToolButton>("codeRemoveTool")->click();
        QCOMPARE(m_dialogs->seen().size(), 1);
        QCOMPARE(m_dialogs->last(), row.refusal);
        QCOMPARE(m_window->project->fileCount(), 2);
        QCOMPARE(selectorItems(), items);
        QCOMPARE(selector->currentIndex(), row.entry);
        QVERIFY(!m_window->isModified());
        QVERIFY(!editor()->isReadOnly());
        QCOMPARE(editor()->toPlainText(), shown);
        QVERIFY(m_window->saveProject());
        QCOMPARE(readFile(m_dir->filePath("Blinky.zcpro")), stored);
    }
}

// A package that is a FIFO is refused at once with a clear reason, not opened.
void ProjectWindowTest::specialFilesAreRefused()
{
    ZorvProject *project = makeProject();
    QVERIFY(QFile::remove(m_dir->filePath("Emulator.zbsp")));
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir->filePath("Emulator.zbsp")).constData(), 0600), 0);
    QVERIFY(m_window->setProject(project));
    QCOMPARE(m_dialogs->last(),
             QString("Board Support Package/The board support package for this project is invalid!\n"
                     "Package: Emulator.zbsp\nError: Cannot read %1: it is not a regular file")
                 .arg(m_dir->filePath("Emulator.zbsp")));
    QVERIFY(m_window->bspModel == nullptr);
    auto *selector = child<QComboBox>("codeSelectorCombo");
    QVERIFY(!selector->itemIcon(2).isNull());
    m_dialogs->press(QMessageBox::Ok);
    selector->setCurrentIndex(2);
    emit selector->activated(2);
    QVERIFY(m_dialogs->last().endsWith(": it is not a regular file"));
    QCOMPARE(selector->currentText(), QString("Emulator.zbsp"));
    QVERIFY(editor()->isReadOnly());
}

void ProjectWindowTest::findAndReplace()
{
    QVERIFY(m_window->setProject(makeProject()));
    editor()->setPlainText("xx AB ab");
    editor()->document()->setModified(false);
    editor()->moveCursor(QTextCursor::Start);
    auto *find = child<QLineEdit>("codeFindEdit");
    auto *replace = child<QLineEdit>("codeReplaceEdit");
    m_window->showFindReplace();
    QVERIFY(child<QWidget>("codeFindReplaceWidget")->isVisible());
    QTest::keyClicks(find, "ab");
    const auto selection = [this] {
        const QTextCursor cursor = editor()->textCursor();
        return QString("%1:%2").arg(cursor.selectionStart()).arg(cursor.selectedText());
    };
    QCOMPARE(selection(), QString("3:AB"));
    child<QPushButton>("codeFindNextButton")->click();
    QCOMPARE(selection(), QString("6:ab"));
    child<QPushButton>("codeFindNextButton")->click();
    QCOMPARE(selection(), QString("3:AB"));
    child<QPushButton>("codeFindPrevButton")->click();
    QCOMPARE(selection(), QString("6:ab"));
    QVERIFY(!editor()->document()->isModified());
    // Replace and Replace All follow the case rule the bar shows: with
    // "Match case" on, the search, Replace and Replace All leave "AB" alone.
    auto *matchCase = child<QCheckBox>("codeFindCaseCheck");
    QVERIFY(matchCase->isVisible());
    QVERIFY(!matchCase->isChecked());
    child<QPushButton>("codeFindNextButton")->click();
    QCOMPARE(selection(), QString("3:AB"));
    matchCase->setChecked(true);
    replace->setText("zz");
    child<QPushButton>("codeReplaceButton")->click();
    QCOMPARE(editor()->toPlainText(), QString("xx AB ab"));
    child<QPushButton>("codeFindNextButton")->click();
    QCOMPARE(selection(), QString("6:ab"));
    editor()->setPlainText("led Led LED");
    find->setText("led");
    replace->setText("lamp");
    child<QPushButton>("codeReplaceAllButton")->click();
    QCOMPARE(editor()->toPlainText(), QString("lamp Led LED"));
    matchCase->setChecked(false);
    editor()->setPlainText("xx AB ab");
    editor()->moveCursor(QTextCursor::Start);
    find->setText("ab");
    QCOMPARE(selection(), QString("3:AB"));
    replace->setText("zz");
    child<QPushButton>("codeReplaceButton")->click();
    QCOMPARE(editor()->toPlainText(), QString("xx zz ab"));

    // Replacing "a" by "aa" skips nothing, one by one and all at once.
    editor()->setPlainText("a a a");
    editor()->moveCursor(QTextCursor::Start);
    find->setText("a");
    replace->setText("aa");
    for (int i = 0; i < 3; ++i)
        child<QPushButton>("codeReplaceButton")->click();
    QCOMPARE(editor()->toPlainText(), QString("aa aa aa"));
    editor()->setPlainText("a A a");
    child<QPushButton>("codeReplaceAllButton")->click();
    QCOMPARE(editor()->toPlainText(), QString("aa aa aa"));
    editor()->undo();
    QCOMPARE(editor()->toPlainText(), QString("a A a"));
}

void ProjectWindowTest::revealUsesALocalFileUrl()
{
    QVERIFY(m_window->projectLocationUrl().isEmpty());
    const QString folder = m_dir->filePath("a #b?c d");
    QVERIFY(writeFile(folder + "/main.zos", blinky));
    QVERIFY(writeFile(folder + "/lib.zos", ""));
    ZorvProject *project = ZorvProject::create(folder + "/main.zos", {}, "odd", "", "");
    QVERIFY(project->save(folder + "/odd.zcpro"));
    QVERIFY(m_window->setProject(project));
    const QUrl url = m_window->projectLocationUrl();
    QVERIFY(url.isLocalFile());
    QCOMPARE(url.toLocalFile(), folder);
    QVERIFY(url.query().isEmpty() && url.fragment().isEmpty());
}

void ProjectWindowTest::escapeAndShortcuts()
{
    QVERIFY(m_window->setProject(makeProject()));
    QSignalSpy hide(m_window.data(), &ZorvProjectWindow::hideRequested);
    QSignalSpy finished(m_window.data(), &ZorvProjectWindow::compilationFinished);
    auto *bar = child<QWidget>("codeFindReplaceWidget");
    editor()->setFocus();
    QTest::keyClick(editor(), Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 5000);
    // Editor shortcuts do nothing in the find bar.
    QTest::keyClick(child<QLineEdit>("codeFindEdit"), Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(finished.size(), 0);
    QTest::keyClick(child<QLineEdit>("codeFindEdit"), Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QCOMPARE(hide.size(), 0);
    QTest::keyClick(editor(), Qt::Key_Escape);
    QCOMPARE(hide.size(), 1);

    // With Editor/FindToggle the action toggles the bar and Escape leaves it.
    QSettings().setValue("Editor/FindToggle", true);
    m_window->applySettings();
    m_window->showFindReplace();
    QVERIFY(bar->isVisible());
    QTest::keyClick(editor(), Qt::Key_Escape);
    QVERIFY(bar->isVisible());
    QCOMPARE(hide.size(), 2);
    m_window->showFindReplace();
    QVERIFY(!bar->isVisible());
}

void ProjectWindowTest::look(bool dark)
{
    ZORV_SCENARIO_INIT();
    SystemTheme::setQuery([dark] { return dark; });
    setupDarkMode(nullptr, "DarkMode");
    QMaterialIcon::instance()->setDarkMode(isDarkMode());
    // The page as the IDE builds it: icons drawn after the look is decided.
    m_dialogs.reset();
    m_window.reset(new ZorvProjectWindow);
    m_dialogs.reset(new DialogAnswers);
    m_window->resize(900, 560);
    m_window->applySettings();
    QVERIFY(m_window->setProject(makeProject()));
    m_window->showFindReplace();
    Gallery gallery(dark ? "dark" : "light");
    const QString path = gallery.save(m_window.data(), "project-window");
    QVERIFY2(!path.isEmpty() && QFile::exists(path), qPrintable(path));

    // A script deleted outside the IDE, chosen: marked, nothing open.
    QVERIFY(QFile::remove(m_dir->filePath("lib.zos")));
    auto *selector = child<QComboBox>("codeSelectorCombo");
    m_dialogs->press(QMessageBox::Ok);
    selector->setCurrentIndex(1);
    emit selector->activated(1);
    const QString missing = gallery.save(m_window.data(), "project-window-missing-file");
    QVERIFY2(!missing.isEmpty() && QFile::exists(missing), qPrintable(missing));
}

// The package table, the hex view and the configuration open through the
// dialog hook; what they send back reaches the editor and the project.
void ProjectWindowTest::projectWindowsOpenFromTheMenu()
{
    QVERIFY(m_window->setProject(makeProject()));
    QStringList opened;
    std::function<int(QDialog *)> answer;
    m_dialogs->windows = [&](QDialog *window) {
        opened << window->metaObject()->className();
        return answer ? answer(window) : int(QDialog::Rejected);
    };
    QVERIFY(child<QToolButton>("projectBspButton")->isEnabled());

    // Package table: the snippet it inserts lands at the editor's cursor.
    answer = [](QDialog *window) {
        QMetaObject::invokeMethod(window, "insert", Q_ARG(QString, QStringLiteral("PA3.VALUE")));
        return int(QDialog::Accepted);
    };
    editor()->moveCursor(QTextCursor::Start);
    QTest::mouseClick(child<QToolButton>("projectBspButton"), Qt::LeftButton);
    QVERIFY(editor()->toPlainText().startsWith("PA3.VALUE"));

    // Hex view: refused before a build, then the uploaded image as a C array.
    editor()->undo();
    m_dialogs->press(QMessageBox::Ok);
    QMetaObject::invokeMethod(m_window.data(), "showProjectHexview");
    QCOMPARE(m_dialogs->last(), QString("Compiler/Project has not been built"));
    m_window->setMemoryLimits(8192, 256);
    m_window->compile();
    QVERIFY(m_window->compiled);
    QString hexText;
    answer = [&](QDialog *window) {
        hexText = window->findChild<QPlainTextEdit *>("plainTextEdit")->toPlainText();
        return int(QDialog::Accepted);
    };
    QMetaObject::invokeMethod(m_window.data(), "showProjectHexview");
    QVERIFY2(hexText.contains("0xfe") || hexText.contains("0xFE"), qPrintable(hexText.left(200)));

    // Configuration: accepted values are written into the project.
    answer = [](QDialog *window) {
        window->findChild<QLineEdit *>("nameEdit")->setText("Renamed");
        return int(QDialog::Accepted);
    };
    QMetaObject::invokeMethod(m_window.data(), "showProjectOptions");
    QCOMPARE(m_window->project->name(), QString("Renamed"));
    answer = [](QDialog *window) {
        window->findChild<QLineEdit *>("nameEdit")->setText("Ignored");
        return int(QDialog::Rejected);
    };
    QMetaObject::invokeMethod(m_window.data(), "showProjectOptions");
    QCOMPARE(m_window->project->name(), QString("Renamed"));
    QCOMPARE(opened, QStringList({"ZorvProjectBSPView", "ZorvProjectHexview", "ZorvProjectEditor", "ZorvProjectEditor"}));
}

void ProjectWindowTest::lightLook()
{
    look(false);
}

void ProjectWindowTest::darkLook()
{
    look(true);
}

QTEST_MAIN(ProjectWindowTest)
#include "tst_projectwindow.moc"
