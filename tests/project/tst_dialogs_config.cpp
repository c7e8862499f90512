// The project configuration dialog and its defines editor offscreen: what
// OK writes into the project and the project file, what it keeps, Ctrl+O in
// the output field, and the defines list with removal, editing and import.
// Every file choice and warning goes through the dialog's hook.
#include "DialogAnswers.h"
#include "SettingsSandbox.h"
#include "ZorvProject.h"
#include "ZorvProjectDefinesEditor.h"
#include "ZorvProjectDefinesModel.h"
#include "ZorvProjectEditor.h"
#include "ZorvProjectResources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Parent folders are created on demand, and an existing file is replaced, because WriteOnly
// truncates. The result is true when every byte was accepted; the file closes as `file` leaves
// scope, so the next reader sees the full content.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A file that can't be opened yields the marker "<missing>" instead of an empty array, so a
// comparison with expected bytes tells an absent file from an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Both an unreadable file and malformed text end as an empty object, since "<missing>" doesn't
// parse either. Values looked up in it are undefined, so the comparison in the calling test fails
// there rather than here.
QJsonObject readJson(const QString &path)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(readFile(path), &error);
    return error.error == QJsonParseError::NoError ? document.object() : QJsonObject();
}

} // namespace

// Qt Test calls init() before and cleanup() after each test slot, so no test sees the project,
// folder or dialog of another. The helpers below are private but not slots, which keeps them from
// being run as tests.
class ConfigTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fillsFromTheProject();
    void okWritesTheProjectFile();
    void emptyFieldsKeepTheirValues();
    void packagesAreCopiedIntoTheProject();
    void ctrlOChoosesTheOutput();
    void definesRemoveEditAndClear();
    void definesImport();
    void returnInTheListAccepts();

private:
    // Looks a widget up by object name and type, at any depth. It returns null when either doesn't
    // match, and callers dereference the result at once, so renaming a widget in the form means
    // changing the names here too.
    template<typename T> T *child(const char *name) const { return m_dialog->findChild<T *>(name); }
    ZorvProjectDefinesModel *definesModel() const
    {
        return qobject_cast<ZorvProjectDefinesModel *>(child<QListView>("listView")->model());
    }
    // Writes a variant of the saved demo project into the test folder and returns its path.
    QString saveDemo(const QString &name, const QJsonObject &extra = QJsonObject());

    std::unique_ptr<SettingsSandbox> m_sandbox;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ZorvProject> m_project;
    // The dialog works on the project through a plain pointer, so it is declared after m_project
    // and destroyed before it.
    std::unique_ptr<ZorvProjectEditor> m_dialog;
    DialogAnswers m_answers;
};

void ConfigTest::initTestCase()
{
    zorvProjectInitResources();
}

// Leaves every test with a project that is saved, unmodified and already shown in the dialog. The
// sandbox is put in place before anything else is built, and the script exists on disk before
// create() is given its path.
void ConfigTest::init()
{
    m_sandbox.reset(new SettingsSandbox);
    m_dir.reset(new QTemporaryDir);
    QVERIFY(writeFile(m_dir->filePath("blink.zos"), "var main() { return 0; }\n"));
    // The package is named in its built-in form here; after the save below, the tests find it as
    // the bare "Emulator.zbsp".
    m_project.reset(ZorvProject::create(m_dir->filePath("blink.zos"), {}, "demo", "Ada", "sys://Emulator.zbsp"));
    m_project->setDefines(QStringList{"SPEED=3", "FAST"});
    QVERIFY(m_project->save(m_dir->filePath("demo.zcpro")));
    // Later checks of isModified() rely on this starting point: a change they see must come from
    // the dialog.
    QVERIFY(!m_project->isModified());
    m_answers.clear();
    m_dialog.reset(new ZorvProjectEditor);
    m_dialog->setProject(m_project.get());
}

// Each choose() in a test must be used up by exactly one file dialog, otherwise the counts are
// off. A plain warning needs no queued answer: definesImport() raises one and still has to end
// with zero unexpected calls.
void ConfigTest::cleanup()
{
    QCOMPARE(m_answers.unexpected(), 0);
    QCOMPARE(m_answers.pending(), 0);
    // The dialog goes before the project it points to, and the folder and the sandbox go last,
    // once nothing uses them.
    m_dialog.reset();
    m_project.reset();
    m_dir.reset();
    m_sandbox.reset();
}

// Starts from the demo.zcpro that init() saved, so the copy keeps its script list and other keys.
// A key in `extra` replaces the whole value and isn't merged: defines of FAST and LEDS=4 leave no
// trace of SPEED=3.
QString ConfigTest::saveDemo(const QString &name, const QJsonObject &extra)
{
    QJsonObject object = readJson(m_dir->filePath("demo.zcpro"));
    for (auto it = extra.begin(); it != extra.end(); ++it)
        object.insert(it.key(), it.value());
    const QString path = m_dir->filePath(name);
    writeFile(path, QJsonDocument(object).toJson());
    return path;
}

void ConfigTest::fillsFromTheProject()
{
    QCOMPARE(m_dialog->windowTitle(), QString("Configure demo"));
    QCOMPARE(child<QLineEdit>("nameEdit")->text(), QString("demo"));
    // init() never sets an output, so this value is the default, which follows the project name.
    QCOMPARE(child<QLineEdit>("outputEdit")->text(), QString("demo.zcs"));
    QCOMPARE(child<QComboBox>("bspEdit")->currentText(), QString("Emulator.zbsp"));
    QCOMPARE(child<ZorvProjectDefinesEditor>("definesEditor")->defines(), (QStringList{"SPEED=3", "FAST"}));
    // The list offers the built-in packages.
    auto *bsp = child<QComboBox>("bspEdit");
    QVERIFY(bsp->findText("sys://STM32F0.zbsp") >= 0);
    QVERIFY(bsp->findText("sys://Emulator.zbsp") >= 0);

    // Optimisation follows the build's rule: the text form "1".
    const struct {
        // Undefined stands for a project without the key. The number 1 counts like the text "1",
        // while true and "yes" leave the box unchecked.
        QJsonValue optimize;
        bool checked;
    } cases[] = {{QJsonValue(QJsonValue::Undefined), false}, {QJsonValue("1"), true}, {QJsonValue(1), true},
                 {QJsonValue(true), false}, {QJsonValue("0"), false}, {QJsonValue("yes"), false}};
    for (const auto &c : cases) {
        ZorvProject project;
        if (!c.optimize.isUndefined())
            project.setValue("optimize", c.optimize);
        // The debug flag borrows the expected value of the row, so one table drives both check
        // boxes through on and off.
        project.setFlag(QLatin1String("debug"), c.checked);
        m_dialog->setProject(&project);
        QCOMPARE(child<QCheckBox>("optimizeCheck")->isChecked(), c.checked);
        QCOMPARE(child<QCheckBox>("debugCheck")->isChecked(), c.checked);
    }
    // The projects of the loop are destroyed by now, so the dialog is pointed back at one that
    // lives until cleanup().
    m_dialog->setProject(m_project.get());
}

// Calls apply() directly instead of pressing OK, so the dialog can be filled and applied several
// times in one test.
void ConfigTest::okWritesTheProjectFile()
{
    // OK without a change still rewrites defines and optimisation.
    m_dialog->apply();
    QVERIFY(m_project->isModified());
    // toString() gives an empty string for a JSON number or a missing key, so this also proves
    // that the value is stored as text.
    QCOMPARE(m_project->value("optimize").toString(), QString("0"));

    child<QLineEdit>("nameEdit")->setText("renamed");
    child<QLineEdit>("outputEdit")->setText("out/image.zcs");
    child<QCheckBox>("optimizeCheck")->setChecked(true);
    child<QCheckBox>("debugCheck")->setChecked(true);
    child<QToolButton>("clearTool")->click();
    // The empty entry must not reach the project: "A=1", "", "B" is saved as the two entries A=1
    // and B.
    child<ZorvProjectDefinesEditor>("definesEditor")->setDefines({"A=1", "", "B"});
    m_dialog->apply();
    // Without a path, save() writes to the file that init() saved to, which is read back below.
    QVERIFY(m_project->save());

    const QJsonObject saved = readJson(m_dir->filePath("demo.zcpro"));
    QCOMPARE(saved.value("name").toString(), QString("renamed"));
    QCOMPARE(saved.value("output").toString(), QString("out/image.zcs"));
    QCOMPARE(saved.value("bsp").toString(), QString("Emulator.zbsp"));
    QCOMPARE(saved.value("optimize"), QJsonValue("1"));
    QCOMPARE(saved.value("defines").toArray(), (QJsonArray{"A=1", "B"}));
    QVERIFY(saved.value("flags").toArray().contains("debug"));
    // The author isn't edited in this test and has to survive the rewrite.
    QCOMPARE(saved.value("author").toString(), QString("Ada"));

    // Unchecking must take effect as well: the flag is removed, and optimisation becomes the text
    // "0" rather than keeping the earlier "1".
    child<QCheckBox>("debugCheck")->setChecked(false);
    child<QCheckBox>("optimizeCheck")->setChecked(false);
    m_dialog->apply();
    QVERIFY(!m_project->hasFlag(QLatin1String("debug")));
    QCOMPARE(m_project->value("optimize"), QJsonValue("0"));
}

// An emptied field means "leave as it is", not "set to nothing": name, output and package all keep
// what init() gave them.
void ConfigTest::emptyFieldsKeepTheirValues()
{
    child<QLineEdit>("nameEdit")->clear();
    child<QLineEdit>("outputEdit")->clear();
    child<QComboBox>("bspEdit")->setCurrentText(QString());
    m_dialog->apply();
    QCOMPARE(m_project->name(), QString("demo"));
    QCOMPARE(m_project->output(), QString("demo.zcs"));
    QCOMPARE(m_project->bsp(), QString("Emulator.zbsp"));
}

void ConfigTest::packagesAreCopiedIntoTheProject()
{
    // A built-in package is copied beside the project under its bare name.
    child<QComboBox>("bspEdit")->setCurrentIndex(child<QComboBox>("bspEdit")->findText("sys://STM32F0.zbsp"));
    // The copy is made by apply() itself. No save follows, yet the file has to be in the project
    // folder already.
    m_dialog->apply();
    QCOMPARE(m_project->bsp(), QString("STM32F0.zbsp"));
    QFile builtIn(":/data/bsp/STM32F0.zbsp");
    QVERIFY(builtIn.open(QIODevice::ReadOnly));
    QCOMPARE(readFile(m_dir->filePath("STM32F0.zbsp")), builtIn.readAll());

    // A package from elsewhere is copied in too.
    QTemporaryDir elsewhere;
    QVERIFY(writeFile(elsewhere.filePath("board.zbsp"), "<Platform name=\"Board\"/>"));
    // This path isn't in the list, so it takes effect as typed text in the editable combo box. The
    // project must then hold the bare file name, not the path into the other folder.
    child<QComboBox>("bspEdit")->setCurrentText(elsewhere.filePath("board.zbsp"));
    m_dialog->apply();
    QCOMPARE(m_project->bsp(), QString("board.zbsp"));
    QCOMPARE(readFile(m_dir->filePath("board.zbsp")), QByteArray("<Platform name=\"Board\"/>"));
}

void ConfigTest::ctrlOChoosesTheOutput()
{
    auto *output = child<QLineEdit>("outputEdit");
    // Row one: with an empty field the suggestion takes the script's name, blink.zcs, and the
    // chosen "image" gains the suffix. Row two: UP.ZCS gets no second suffix, as the test for it
    // ignores case. Row three: cancelling keeps the text.
    const struct {
        QString typed;     // the field before Ctrl+O
        QString suggested; // where the file dialog starts
        QString chosen;    // empty: cancelled
        QString result;
    } cases[] = {
        {"", QDir::toNativeSeparators(m_dir->path()) + "/blink.zcs", m_dir->filePath("image"),
         m_dir->filePath("image.zcs")},
        {"typed.zcs", "typed.zcs", m_dir->filePath("UP.ZCS"), m_dir->filePath("UP.ZCS")},
        {"kept.zcs", "kept.zcs", QString(), "kept.zcs"},
    };
    for (const auto &c : cases) {
        output->setText(c.typed);
        // The answer is queued before the key press, because the file dialog is asked for and
        // answered while keyClick() runs.
        m_answers.choose(c.chosen);
        QTest::keyClick(output, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(m_answers.seen().back().kind, ZorvProjectDialog::SaveFile);
        QCOMPARE(m_answers.seen().back().title, QString("Save As"));
        // The recorded start includes the file name. A relative entry such as typed.zcs is
        // resolved against the current directory of the process, not against the project folder.
        QCOMPARE(m_answers.seen().back().directory, QFileInfo(c.suggested).absoluteFilePath());
        QCOMPARE(m_answers.seen().back().filter, ZorvProject::binaryFilter());
        QCOMPARE(output->text(), c.result);
    }
    // Ctrl+Shift+O is typed like any other key.
    const size_t asked = m_answers.seen().size();
    output->clear();
    QTest::keyClick(output, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(m_answers.seen().size(), asked);

    // Cancel after Ctrl+O leaves the project as it was.
    m_answers.choose(m_dir->filePath("other.zcs"));
    QTest::keyClick(output, Qt::Key_O, Qt::ControlModifier);
    // The chosen path has reached the field but not the project; that transfer is left to apply().
    m_dialog->reject();
    QCOMPARE(m_project->output(), QString("demo.zcs"));
    QVERIFY(!m_project->isModified());
}

void ConfigTest::definesRemoveEditAndClear()
{
    auto *editor = child<ZorvProjectDefinesEditor>("definesEditor");
    auto *view = child<QListView>("listView");
    ZorvProjectDefinesModel *model = definesModel();
    QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Project-wide Defines"));
    QVERIFY(!model->data(model->index(0), Qt::DecorationRole).value<QIcon>().isNull());

    // Rows 1 and 3 of five selected: the other three keep their order.
    editor->setDefines({"A", "B", "C", "D", "E"});
    QSignalSpy removed(model, &QAbstractItemModel::rowsAboutToBeRemoved);
    // Select without Clear adds to the selection, so rows 1 and 3 end up selected together.
    view->selectionModel()->select(model->index(1), QItemSelectionModel::Select);
    view->selectionModel()->select(model->index(3), QItemSelectionModel::Select);
    child<QToolButton>("removeTool")->click();
    QCOMPARE(editor->defines(), (QStringList{"A", "C", "E"}));
    QCOMPARE(removed.size(), 2);
    // Rows go from the bottom up. Removing row 1 first would move D from row 3 to row 2, and row 3
    // would then be E. Argument 1 of the signal is the first row removed.
    QCOMPARE(removed.at(0).at(1).toInt(), 3);
    QCOMPARE(removed.at(1).at(1).toInt(), 1);

    // setData: an empty text and the row's own text change nothing.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    // A refused edit returns false and sends no dataChanged; the same holds for a role other than
    // EditRole.
    QVERIFY(!model->setData(model->index(0), "", Qt::EditRole));
    QVERIFY(!model->setData(model->index(0), "A", Qt::EditRole));
    QVERIFY(!model->setData(model->index(0), "X", Qt::ToolTipRole));
    QCOMPARE(changed.size(), 0);
    QVERIFY(model->setData(model->index(0), "A=2", Qt::EditRole));
    QCOMPARE(changed.size(), 1);

    // Add appends "DEFINE" and opens it for editing; an emptied edit keeps it.
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    // The defines list is on the second tab. It has to be the current one, or the line editor
    // opened by Add couldn't be visible.
    m_dialog->findChild<QTabWidget *>("tabWidget")->setCurrentIndex(1);
    child<QToolButton>("addTool")->click();
    QCOMPARE(editor->defines().last(), QString("DEFINE"));
    auto *lineEditor = view->findChild<QLineEdit *>();
    QVERIFY(lineEditor && lineEditor->isVisible());
    // Committing an empty text ends in the setData() refusal checked above, so the row keeps
    // "DEFINE".
    lineEditor->clear();
    QTest::keyClick(lineEditor, Qt::Key_Return);
    QCOMPARE(editor->defines(), (QStringList{"A=2", "C", "E", "DEFINE"}));

    child<QToolButton>("clearTool")->click();
    QVERIFY(editor->defines().isEmpty());
    // Clearing an empty list tells the view nothing.
    QSignalSpy reset(model, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsAboutToBeInserted);
    child<QToolButton>("clearTool")->click();
    QCOMPARE(reset.size() + inserted.size(), 0);
}

void ConfigTest::definesImport()
{
    auto *editor = child<ZorvProjectDefinesEditor>("definesEditor");
    const QString other = saveDemo("other.zcpro", {{"defines", QJsonArray{"FAST", "LEDS=4"}}});
    // The import dialog is expected to start in this stored folder.
    QSettings().setValue("Directory", m_dir->path());
    m_answers.choose(other);
    child<QToolButton>("importTool")->click();
    QCOMPARE(m_answers.seen().back().title, QString("Select Project"));
    QCOMPARE(m_answers.seen().back().filter, ZorvProject::projectFilter());
    QCOMPARE(m_answers.seen().back().directory, m_dir->path());
    // Imported defines are appended and duplicates stay: SPEED=3, FAST plus FAST, LEDS=4 makes
    // four entries, with FAST twice.
    QCOMPARE(editor->defines(), (QStringList{"SPEED=3", "FAST", "FAST", "LEDS=4"}));

    // A project whose other script is gone still gives its defines, and its
    // file stays as it was.
    QJsonObject gone = readJson(m_dir->filePath("demo.zcpro"));
    QJsonArray files = gone.value("files").toArray();
    // gone.zos is never written to disk, so this project names a script that can't be found.
    files.append(QJsonObject{{"name", "gone.zos"}, {"path", ""}, {"flags", QJsonArray()}});
    gone.insert("files", files);
    gone.insert("defines", QJsonArray{"GONE=1"});
    QVERIFY(writeFile(m_dir->filePath("gone.zcpro"), QJsonDocument(gone).toJson()));
    const QByteArray goneBytes = readFile(m_dir->filePath("gone.zcpro"));
    m_answers.choose(m_dir->filePath("gone.zcpro"));
    child<QToolButton>("importTool")->click();
    QCOMPARE(editor->defines(), (QStringList{"SPEED=3", "FAST", "FAST", "LEDS=4", "GONE=1"}));
    // Loading a project for its defines must not save it back, even though one of its scripts is
    // absent.
    QCOMPARE(readFile(m_dir->filePath("gone.zcpro")), goneBytes);

    // Not a project: a warning, the list as it was.
    QVERIFY(writeFile(m_dir->filePath("broken.zcpro"), "{ not json"));
    m_answers.choose(m_dir->filePath("broken.zcpro"));
    child<QToolButton>("importTool")->click();
    // last() joins title and text of the latest message with a slash.
    QCOMPARE(m_answers.last(), QString("Import Defines/Project could not be loaded"));
    QCOMPARE(editor->defines(), (QStringList{"SPEED=3", "FAST", "FAST", "LEDS=4", "GONE=1"}));

    // No file chosen: nothing happens.
    m_answers.choose(QString());
    child<QToolButton>("importTool")->click();
    QCOMPARE(editor->defines().size(), 5);
}

void ConfigTest::returnInTheListAccepts()
{
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    m_dialog->findChild<QTabWidget *>("tabWidget")->setCurrentIndex(1);
    auto *view = child<QListView>("listView");
    // Return has to act like OK even while the list has the focus and could take the key for
    // itself; the result and the hidden window show that the dialog was accepted.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(!m_dialog->isVisible());
}

// The moc include that follows is needed because a class with Q_OBJECT is defined in this .cpp;
// without it the slots can't be found or linked.
QTEST_MAIN(ConfigTest)
#include "tst_dialogs_config.moc"
