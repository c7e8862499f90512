// The new-project dialog offscreen: the order of its checks with their
// texts, the names it takes, the getters, a created project that builds and
// runs in velmora-zdb, and files it never replaces without asking. Every
// box and file choice is answered through the dialog's hook.
#include "DialogAnswers.h"
#include "QDirEdit.h"
#include "QMaterialIcon.h"
#include "SettingsSandbox.h"
#include "ZorvProject.h"
#include "ZorvProjectBuild.h"
#include "ZorvProjectCreator.h"
#include "ZorvProjectResources.h"

#include "Bsp.h"

#include <QComboBox>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// Used to put obstacles in the dialog's way: existing scripts, project files and a plain file
// where a folder should go. A false result stops the test through QVERIFY before it can draw
// conclusions from a wrong set-up.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The marker for an unreadable file lets a check for unchanged content fail if the dialog deleted
// the file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Runs an image in velmora-zdb's console mode; the value main returned, or
// -1 with the output in `log`. The wait is bounded and the child ended.
long long runInEmulator(const QString &image, QString *log)
{
    QProcess zdb;
    // ZORV_BIN_DIR is a string literal from the build, joined to the program name at compile time.
    zdb.start(QStringLiteral(ZORV_BIN_DIR "/velmora-zdb"), {image});
    // Closing the input gives the console end-of-file, so it can't sit waiting for a command until
    // the time limit.
    zdb.closeWriteChannel();
    // This is also false when the program couldn't be started, so a missing emulator ends as -1
    // too.
    if (!zdb.waitForFinished(20000)) {
        zdb.kill();
        // The killed process is waited for, so that `zdb` isn't destroyed while its child is still
        // running.
        zdb.waitForFinished(5000);
        return -1;
    }
    *log = QString::fromUtf8(zdb.readAllStandardOutput() + zdb.readAllStandardError());
    // "Return value: 0" gives 0 and "Return value: -3" gives -3. Output without such a line counts
    // as a failure.
    const QRegularExpressionMatch match = QRegularExpression("Return value: (-?\\d+)").match(*log);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

} // namespace

// Tests type into the dialog's real widgets and read the outcome back through the helpers below:
// error text, state of OK and field background. Most of them never show the window.
class CreatorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void checksRunInOrder();
    void namesTaken();
    void gettersFollowTheInput();
    void createdProjectBuildsAndRuns();
    void existingFilesAreNotReplacedSilently();
    void fileSystemFailuresKeepTheDialogOpen();
    void freshAccountWithoutDocuments();

private:
    template<typename T> T *child(const char *name) const { return m_dialog->findChild<T *>(name); }
    // An empty result means that the input was accepted. isVisibleTo() is needed because the
    // dialog isn't shown: isVisible() would be false for the label even with an error set.
    QString errorText() const
    {
        const QLabel *label = child<QLabel>("errorTextLabel");
        return label->isVisibleTo(m_dialog.get()) ? label->text() : QString();
    }
    bool okEnabled() const { return child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)->isEnabled(); }
    // Clicking a disabled button does nothing, so tests check okEnabled() first where the click
    // has to have an effect.
    void clickOk() { child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)->click(); }
    // A rejected field is marked by its background, so the palette is compared with the error
    // colour of the icon set.
    bool hasErrorBase(QWidget *widget) const
    {
        return widget->palette().color(QPalette::Base) == QMaterialIcon::instance()->color(QMaterialIcon::Error);
    }
    void newDialog();

    std::unique_ptr<SettingsSandbox> m_sandbox;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Destroyed before the folder and the sandbox it was working with.
    std::unique_ptr<ZorvProjectCreator> m_dialog;
    DialogAnswers m_answers;
};

void CreatorTest::initTestCase()
{
    zorvProjectInitResources();
}

// The folder is stored before the dialog is built, because the dialog takes its starting directory
// from that setting. This keeps everything the tests create inside the temporary folder.
void CreatorTest::init()
{
    m_sandbox.reset(new SettingsSandbox);
    m_dir.reset(new QTemporaryDir);
    QSettings().setValue("Directory", m_dir->path());
    m_answers.clear();
    newDialog();
}

// Kept apart from init() so that a test can change the stored folder and then build another dialog
// that reads it.
void CreatorTest::newDialog()
{
    m_dialog.reset(new ZorvProjectCreator);
}

void CreatorTest::cleanup()
{
    QCOMPARE(m_answers.unexpected(), 0);
    QCOMPARE(m_answers.pending(), 0);
    m_dialog.reset();
    m_dir.reset();
    m_sandbox.reset();
}

// A fresh account has no Documents folder, and a stored folder may be gone:
// the dialog starts in the home folder and OK can be pressed.
void CreatorTest::freshAccountWithoutDocuments()
{
    const QString documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
    // A precondition rather than a result: with an existing Documents folder the fallback to the
    // home folder below wouldn't be reached.
    QVERIFY(!QFileInfo::exists(documents));
    // The invalid variant stands for no stored folder at all, the second for one that was never
    // created. Both must lead to the home folder.
    for (const QVariant &stored : {QVariant(), QVariant(m_dir->filePath("removed"))}) {
        // Removes what init() stored; otherwise the first round would start in the temporary
        // folder.
        QSettings().remove("Directory");
        if (stored.isValid())
            QSettings().setValue("Directory", stored);
        newDialog();
        QCOMPARE(child<QDirEdit>("dirEdit")->text(), QDir::homePath());
        child<QLineEdit>("nameEdit")->setText("First");
        QVERIFY(okEnabled());
        QVERIFY(!hasErrorBase(child<QDirEdit>("dirEdit")));
    }
    // Once Documents exists it is preferred to the home folder.
    QVERIFY(QDir().mkpath(documents));
    QSettings().remove("Directory");
    newDialog();
    QCOMPARE(child<QDirEdit>("dirEdit")->text(), documents);
}

void CreatorTest::checksRunInOrder()
{
    // A fresh dialog: the name is checked first; the fields further down keep
    // their error background until their own checks pass.
    QCOMPARE(child<QDirEdit>("dirEdit")->text(), m_dir->path());
    QCOMPARE(errorText(), QString("project name is invalid"));
    QVERIFY(!okEnabled());
    QVERIFY(hasErrorBase(child<QDirEdit>("dirEdit")));
    QVERIFY(hasErrorBase(child<QLineEdit>("mainNewEdit")));

    const QString dir = m_dir->path();
    QVERIFY(writeFile(dir + "/Taken.zcpro", "{}"));
    // Serves twice: as a file given where a directory is expected, and as the existing script that
    // is finally accepted.
    QVERIFY(writeFile(dir + "/lib.zos", "var f() { return 1; }\n"));
    QVERIFY(writeFile(dir + "/upper.ZOS", "var f() { return 1; }\n"));

    auto *name = child<QLineEdit>("nameEdit");
    auto *dirEdit = child<QDirEdit>("dirEdit");
    auto *subDir = child<QCheckBox>("selfSubDirCheck");
    auto *selector = child<QComboBox>("scriptSourceSelector");
    auto *newScript = child<QLineEdit>("mainNewEdit");
    auto *existing = child<QLineEdit>("mainExistEdit");

    // The rows build on each other, so their order matters: each changes a few fields and inherits
    // the rest. The fifth row switches the sub-directory off, so dir/Taken.zcpro is in the way.
    // The last row switches it on again, and dir/Taken/Taken.zcpro is free.
    const struct {
        const char *what;
        std::function<void()> input;
        QString text; // empty: accepted
        QWidget *marked;
    } cases[] = {
        {"name with a slash", [&] { name->setText("a/b"); }, "project name is invalid", name},
        {"good name, no directory", [&] { name->setText("Blink"); dirEdit->setText(""); },
         "project directory does not exist", dirEdit},
        {"missing directory", [&] { dirEdit->setText(dir + "/nowhere"); }, "project directory does not exist", dirEdit},
        {"a file is no directory", [&] { dirEdit->setText(dir + "/lib.zos"); }, "project directory does not exist",
         dirEdit},
        {"project file exists", [&] { dirEdit->setText(dir); subDir->click(); name->setText("Taken"); },
         "the script file already exists", name},
        {"existing script not chosen", [&] { name->setText("Fresh"); selector->setCurrentIndex(1); },
         "please select an existing ZORV script", existing},
        {"existing script missing", [&] { existing->setText("missing.zos"); }, "the script file does not exist",
         existing},
        {"upper-case suffix", [&] { existing->setText(dir + "/upper.ZOS"); }, "the script file is not a ZORV script",
         existing},
        {"relative existing script", [&] { existing->setText("lib.zos"); }, QString(), nullptr},
        {"bad new script name", [&] { selector->setCurrentIndex(0); newScript->setText("x:y"); },
         "the script file name is invalid", newScript},
        {"new script", [&] { newScript->setText("main"); }, QString(), nullptr},
        {"sub-directory need not exist", [&] { subDir->click(); name->setText("Taken"); }, QString(), nullptr},
    };
    for (const auto &c : cases) {
        // Setting a field reruns the checks at once, so text and button can be read straight after
        // it.
        c.input();
        QVERIFY2(errorText() == c.text, qPrintable(QString("%1: %2").arg(c.what, errorText())));
        QVERIFY2(okEnabled() == c.text.isEmpty(), c.what);
        // Rows that are accepted have no marked field.
        if (c.marked)
            QVERIFY2(hasErrorBase(c.marked), c.what);
    }
    // The last row is accepted, so all four fields must have lost their error background,
    // including the existing-script field that isn't in use then.
    QVERIFY(!hasErrorBase(name));
    QVERIFY(!hasErrorBase(dirEdit));
    QVERIFY(!hasErrorBase(existing));
    QVERIFY(!hasErrorBase(newScript));
}

void CreatorTest::namesTaken()
{
    // Names are written as UTF-8 bytes and decoded before the check. Accented letters and the
    // Kelvin sign are refused, while blanks, brackets and even a tab pass; a single character is
    // enough.
    const struct {
        const char *name;
        bool valid;
    } cases[] = {
        {"Blink", true},          {"my project (v2)", true}, {"a_b-c.d", true}, {"0", true},
        {"", false},              {"a/b", false},            {"a:b", false},    {"caf\xc3\xa9", false},
        {"\xe2\x84\xaa", false}, // the Kelvin sign folds to k in Unicode case matching
        {"a*", false},            {"tab\there", true},
    };
    for (const auto &c : cases)
        QVERIFY2(ZorvProjectCreator::isValidName(QString::fromUtf8(c.name)) == c.valid, c.name);
}

void CreatorTest::gettersFollowTheInput()
{
    const QString dir = QDir::toNativeSeparators(m_dir->path());
    child<QLineEdit>("nameEdit")->setText("Demo");
    // The sub-directory box starts checked, so the project name is added to the path as a folder
    // of its own.
    QCOMPARE(m_dialog->projectDirectory(), dir + "/Demo");
    QCOMPARE(m_dialog->projectFilePath(), dir + "/Demo/Demo.zcpro");
    QCOMPARE(m_dialog->scriptPath(), dir + "/Demo/main.zos");
    // Before OK is pressed the getter returns the suffix as typed. Accepting the dialog treats it
    // differently, as fileSystemFailuresKeepTheDialogOpen() shows.
    child<QLineEdit>("mainNewEdit")->setText("main.ZOS");
    QCOMPARE(m_dialog->scriptPath(), dir + "/Demo/main.ZOS");
    child<QCheckBox>("selfSubDirCheck")->click();
    QCOMPARE(m_dialog->projectFilePath(), dir + "/Demo.zcpro");

    // A relative existing script is taken beside the directory field, not
    // inside the sub-directory; an absolute one stands as it is.
    child<QCheckBox>("selfSubDirCheck")->click();
    child<QComboBox>("scriptSourceSelector")->setCurrentIndex(1);
    child<QLineEdit>("mainExistEdit")->setText("src/lib.zos");
    // The result is src/lib.zos beside the field's directory, without "Demo" in between. The file
    // doesn't exist: the getters build paths and leave existence to the checks.
    QCOMPARE(m_dialog->scriptPath(), m_dir->path() + "/src/lib.zos");
    child<QLineEdit>("mainExistEdit")->setText("/abs/lib.zos");
    QCOMPARE(m_dialog->scriptPath(), QString("/abs/lib.zos"));

    // The built-in packages come first, the first one current; None gives no
    // package; the tool picks a file as the Custom entry; cancelling keeps it.
    auto *board = child<QComboBox>("boardCombo");
    QCOMPARE(m_dialog->bsp(), ZorvProject::systemBsps().value(0));
    QVERIFY(m_dialog->bsp().startsWith("sys://"));
    board->setCurrentIndex(board->findText("None"));
    QCOMPARE(m_dialog->bsp(), QString());
    m_answers.choose(m_dir->path() + "/board.zbsp");
    child<QToolButton>("bspSelectTool")->click();
    // The entry's data value tells Custom from the built-in packages and None, whatever text it
    // shows.
    QCOMPARE(board->currentData().toInt(), 2);
    QCOMPARE(m_dialog->bsp(), m_dir->path() + "/board.zbsp");
    QCOMPARE(m_answers.seen().back().title, QString("Select BSP"));
    QCOMPARE(m_answers.seen().back().filter, QString("Board Support Package(*.zbsp)"));
    m_answers.choose(QString());
    child<QToolButton>("bspSelectTool")->click();
    QCOMPARE(m_dialog->bsp(), m_dir->path() + "/board.zbsp");

    m_answers.choose(m_dir->path() + "/picked.zos");
    child<QToolButton>("mainSelectTool")->click();
    QCOMPARE(child<QLineEdit>("mainExistEdit")->text(), m_dir->path() + "/picked.zos");
    QCOMPARE(m_answers.seen().back().title, QString("Select Existing Script"));
    QCOMPARE(m_answers.seen().back().filter, ZorvProject::scriptFilter());
    // picked.zos was never written, so this error shows that a picked path goes through the same
    // checks as a typed one.
    QCOMPARE(errorText(), QString("the script file does not exist"));
}

void CreatorTest::createdProjectBuildsAndRuns()
{
    child<QLineEdit>("nameEdit")->setText("Blink (v2)");
    child<QLineEdit>("authorEdit")->setText("Ada");
    auto *board = child<QComboBox>("boardCombo");
    board->setCurrentIndex(board->findText("sys://Emulator.zbsp"));
    QVERIFY(okEnabled());
    // The stamp in the script has whole seconds. If OK is pressed at 12:00:05.700, the stamp reads
    // 12:00:05 and would lie before the true start; one second less gives 12:00:04.700, which it
    // can't undercut.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    clickOk();
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));

    const QString folder = m_dir->path() + "/Blink (v2)";
    QCOMPARE(m_dialog->projectDirectory(), folder);
    QCOMPARE(m_dialog->scriptPath(), folder + "/main.zos");
    const QStringList lines = QString::fromUtf8(readFile(m_dialog->scriptPath())).split('\n');
    QCOMPARE(lines.size(), 10); // nine lines, each ending in a line feed
    QCOMPARE(lines.at(0), QString("/*"));
    QCOMPARE(lines.at(1), QString(" * Zorv Script main.zos"));
    QCOMPARE(lines.at(2), QString(" * Project: Blink (v2)"));
    QVERIFY(lines.at(3).startsWith(" * Created "));
    // The prefix " * Created " is 11 characters long, so the date begins at position 11.
    const QDateTime stamp = QDateTime::fromString(lines.at(3).mid(11), "yyyy.MM.dd hh:mm:ss");
    QVERIFY2(stamp.isValid() && stamp >= before && stamp <= QDateTime::currentDateTime(), qPrintable(lines.at(3)));
    // The last entry is empty because the text ends in a line feed.
    QCOMPARE(lines.mid(4), (QStringList{" */", "", "var main() {", "    return 0;", "}", ""}));

    // The main window's part: the project from the getters, saved where the
    // dialog said, built and run.
    std::unique_ptr<ZorvProject> project(ZorvProject::create(m_dialog->scriptPath(), {}, m_dialog->projectName(),
                                                             m_dialog->author(), m_dialog->bsp()));
    QVERIFY(project->save(m_dialog->projectFilePath()));
    const QJsonObject saved = QJsonDocument::fromJson(readFile(folder + "/Blink (v2).zcpro")).object();
    QCOMPARE(saved.value("name").toString(), QString("Blink (v2)"));
    QCOMPARE(saved.value("author").toString(), QString("Ada"));
    QCOMPARE(saved.value("bsp").toString(), QString("Emulator.zbsp"));
    QVERIFY(QFile::exists(folder + "/Emulator.zbsp"));

    zorv::Bsp package;
    std::string error;
    // The bare package name is made absolute through the project first, since it is relative to
    // the project's folder and not to the current directory.
    QVERIFY2(package.load(project->absolutePath(project->bsp()).toUtf8().constData(), &error), error.c_str());
    const ZorvProjectBuild::Outcome outcome = ZorvProjectBuild::run(project.get(), &package, {}, [] { return true; });
    // Checked before the run, so a failed build is reported as such and not as an image that
    // returned -1.
    QVERIFY(outcome.ok);
    QString log;
    // The template's main returns 0, which differs from the -1 that stands for a failed run.
    QCOMPARE(runInEmulator(project->absolutePath(project->output()), &log), 0LL);
}

void CreatorTest::existingFilesAreNotReplacedSilently()
{
    const QString dir = m_dir->path();
    QVERIFY(writeFile(dir + "/main.zos", "var main() { return 42; }\n"));
    // Without the sub-directory the default script path is dir/main.zos, exactly the file written
    // above.
    child<QCheckBox>("selfSubDirCheck")->click();
    child<QLineEdit>("nameEdit")->setText("Keep");
    // An existing script doesn't block OK while typing; the question comes when OK is pressed.
    QVERIFY(okEnabled());

    // No: the user's script stays and the dialog stays open.
    m_answers.press(QMessageBox::No);
    clickOk();
    QCOMPARE(m_answers.seen().back().kind, ZorvProjectDialog::Question);
    QCOMPARE(m_answers.seen().back().title, QString("Create Project"));
    QVERIFY(m_answers.seen().back().text.contains(QDir::toNativeSeparators(dir + "/main.zos")));
    // Return pressed without reading must not cost the user a script, so No has to be the default.
    QCOMPARE(m_answers.seen().back().defaultButton, QMessageBox::No);
    QCOMPARE(readFile(dir + "/main.zos"), QByteArray("var main() { return 42; }\n"));
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));

    // A project file that appeared after the check is refused at OK.
    QVERIFY(writeFile(dir + "/Keep.zcpro", "{\"name\": \"mine\"}"));
    clickOk();
    QCOMPARE(m_answers.last(), "Create Project/The project file " + QDir::toNativeSeparators(dir + "/Keep.zcpro") +
                                   " already exists");
    QCOMPARE(readFile(dir + "/Keep.zcpro"), QByteArray("{\"name\": \"mine\"}"));
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    // The refusal also reruns the checks, so the dialog now shows the clash and OK stays disabled
    // until the input changes.
    QCOMPARE(errorText(), QString("the script file already exists"));
    QVERIFY(!okEnabled());

    // Yes replaces the script with the template.
    QVERIFY(QFile::remove(dir + "/Keep.zcpro"));
    // Typing another name runs the checks again, which makes OK available for the next click.
    child<QLineEdit>("nameEdit")->setText("Keep2");
    m_answers.press(QMessageBox::Yes);
    clickOk();
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(readFile(dir + "/main.zos").startsWith("/*\n * Zorv Script main.zos\n * Project: Keep2\n"));
}

void CreatorTest::fileSystemFailuresKeepTheDialogOpen()
{
    // A file where the sub-directory should go: nothing to create, the
    // script cannot be written inside it.
    const QString dir = m_dir->path();
    QVERIFY(writeFile(dir + "/clash", "not a folder"));
    child<QLineEdit>("nameEdit")->setText("clash");
    child<QLineEdit>("mainNewEdit")->setText("prog.ZOS");
    // The checks don't look at what is in the sub-directory's place, so the clash comes to light
    // when OK tries to write.
    QVERIFY(okEnabled());
    clickOk();
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    // The rest of the message is the system's own error text, which differs between platforms.
    // ".zos" is appended to prog.ZOS because a new script's suffix is compared with its case.
    QVERIFY2(m_answers.last().startsWith("Create Project/Cannot write to " +
                                         QDir::toNativeSeparators(dir + "/clash/prog.ZOS.zos") + ": "),
             qPrintable(m_answers.last()));
    // The suffix was written back, so the path the getter names is the one tried.
    QCOMPARE(child<QLineEdit>("mainNewEdit")->text(), QString("prog.ZOS.zos"));
    // The file in the way must come through the failed attempt untouched.
    QCOMPARE(readFile(dir + "/clash"), QByteArray("not a folder"));

    // A sub-directory that cannot be made: a name longer than a file
    // system allows.
    const QString longName(300, QLatin1Char('a'));
    child<QLineEdit>("nameEdit")->setText(longName);
    QVERIFY(okEnabled());
    clickOk();
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    // Here the folder itself fails, so the message names the directory. In the clash above the
    // path already existed, and the error came from writing the script.
    QCOMPARE(m_answers.last(), "Create Project/Cannot create directory " + QDir::toNativeSeparators(dir + "/" + longName));
}

// Supplies main() with a QApplication, which the dialog's widgets need, and runs the slots of the
// class.
QTEST_MAIN(CreatorTest)
#include "tst_dialogs_creator.moc"
