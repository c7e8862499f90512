// Opening projects in the main window when the project file and the disk
// disagree: a listed script deleted outside the IDE is located, dropped or
// the opening cancelled (nothing written unless the user saves), a missing
// main script fails; an older project file that comes modified from its load
// can be saved with Ctrl+S. Every box is answered through the dialog hook.
#include "AppIdentity.h"
#include "DarkMode.h"
#include "DialogRecorder.h"
#include "Gallery.h"
#include "ProjectFiles.h"
#include "Scenario.h"
#include "ShellResources.h"
#include "VyASMWindow.h"
#include "WindowFixture.h"
#include "WindowProbe.h"
#include "ZorvProject.h"
#include "ZorvProjectWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

#include <sys/stat.h>

namespace {

QStringList selectorItems(VyASMWindow &window)
{
    auto *selector = window.findChild<QComboBox *>(QStringLiteral("codeSelectorCombo"));
    QStringList items;
    for (int i = 0; i < selector->count(); ++i)
        items << selector->itemText(i);
    return items;
}

QStringList recentProjects(VyASMWindow &window)
{
    QMenu *menu = window.findChild<QAction *>(QStringLiteral("actionOpen_Script"))->menu();
    return menu->actions().last()->data().toStringList();
}

} // namespace

class ProjectOpenTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> fixture;

    // A project "p" of main.zos and c.zos in the work folder, c.zos deleted.
    QString projectWithMissingScript();
    QAction *action(const char *name) const
    {
        return fixture->window().findChild<QAction *>(QString::fromLatin1(name));
    }
    ZorvProjectWindow *projectPage() const
    {
        return fixture->window().findChild<ZorvProjectWindow *>(QStringLiteral("projectPage"));
    }
    void look(bool dark);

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
        const int unexpected = fixture->dialogs().unexpectedCount();
        // Whatever a scenario left modified goes without a question.
        if (fixture->hasWindow() && projectPage()->project) {
            fixture->dialogs().dropPending();
            fixture->dialogs().press(QMessageBox::Discard);
            projectPage()->closeProject();
        }
        fixture.reset();
        QCOMPARE(unexpected, 0);
    }

    void missingScriptAnswers();
    void missingMainScript();
    void oldProjectSavesWithCtrlS();
    void lightLook() { look(false); }
    void darkLook() { look(true); }
};

QString ProjectOpenTest::projectWithMissingScript()
{
    const QString path = fixture->workFile("p/p.zcpro");
    writeFile(fixture->workFile("p/main.zos"), "var main() { return 0; }\n");
    writeFile(path, QJsonDocument(QJsonObject{{"name", "p"},
                                              {"output", "p.zcs"},
                                              {"files", QJsonArray{fileEntry("main.zos", true), fileEntry("c.zos")}}})
                        .toJson());
    return path;
}

// Each answer to the question about c.zos, from the same project file.
void ProjectOpenTest::missingScriptAnswers()
{
    VyASMWindow &window = fixture->openWindow();
    DialogRecorder &dialogs = fixture->dialogs();
    const QString path = projectWithMissingScript();
    const QByteArray stored = readFile(path);
    QVERIFY(writeFile(fixture->workFile("elsewhere/c.zos"), "var c() { return 3; }\n"));
    const QString question = QStringLiteral("File c.zos of this project does not exist:\n%1\n\n"
                                            "Locate the file, remove it from the project, or cancel opening the project.")
                                 .arg(fixture->workFile("p/c.zos"));
    const auto answerFile = [&dialogs](const QString &file) {
        dialogs.answer([file](QDialog *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            if (!files || file.isEmpty())
                return int(QDialog::Rejected);
            files->selectFile(file);
            return int(QDialog::Accepted);
        });
    };
    // The box shown `fromEnd` boxes before the last one, as "title/text".
    const auto shown = [&dialogs](int fromEnd) {
        const DialogRecorder::Record record = dialogs.records().value(dialogs.records().size() - 1 - fromEnd);
        return record.title + "/" + record.text;
    };

    // Cancel: nothing opened, nothing written, no recent entry, and no
    // warning after the user's own Cancel.
    dialogs.press(QMessageBox::Cancel);
    int before = dialogs.records().size();
    QVERIFY(!window.openProject(path));
    QCOMPARE(dialogs.records().size(), before + 1);
    QCOMPARE(shown(0), "Open Project/" + question);
    QCOMPARE(dialogs.records().last().defaultButton, int(QMessageBox::Cancel));
    QVERIFY(logText(window).contains("File c.zos does not exist"));
    QVERIFY(!projectPage()->project);
    QVERIFY(recentProjects(window).isEmpty());
    QCOMPARE(readFile(path), stored);

    // Locate, then no file chosen, then a FIFO (told): each time the
    // question comes again; Cancel.
    const QString fifo = fixture->workFile("elsewhere/pipe.zos");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    dialogs.press(QMessageBox::Open);
    answerFile(QString());
    dialogs.press(QMessageBox::Open);
    answerFile(fifo);
    dialogs.press(QMessageBox::Ok);
    dialogs.press(QMessageBox::Cancel);
    before = dialogs.records().size();
    QVERIFY(!window.openProject(path));
    QCOMPARE(dialogs.records().size(), before + 6);
    QCOMPARE(dialogs.records().value(before + 1).title, QStringLiteral("Locate c.zos"));
    QCOMPARE(shown(3), "Open Project/" + question);
    QCOMPARE(shown(2), QStringLiteral("Locate c.zos/"));
    QCOMPARE(shown(1), "Locate c.zos/Cannot read " + fifo + ": it is not a regular file");
    QCOMPARE(shown(0), "Open Project/" + question);
    QVERIFY(!projectPage()->project);
    QCOMPARE(readFile(path), stored);

    // A listed script that is a FIFO is said to be one.
    QCOMPARE(::mkfifo(QFile::encodeName(fixture->workFile("p/c.zos")).constData(), 0600), 0);
    dialogs.press(QMessageBox::Cancel);
    QVERIFY(!window.openProject(path));
    QCOMPARE(shown(0), QStringLiteral("Open Project/File c.zos of this project is not a regular file:\n%1\n\n"
                                      "Locate the file, remove it from the project, or cancel opening the project.")
                           .arg(fixture->workFile("p/c.zos")));
    QVERIFY(logText(window).contains("Cannot read " + fixture->workFile("p/c.zos") + ": it is not a regular file"));
    QVERIFY(QFile::remove(fixture->workFile("p/c.zos")));

    // Locate: the entry follows the file; the project is modified and Save
    // is offered, but only Save writes the project file.
    dialogs.press(QMessageBox::Open);
    answerFile(fixture->workFile("elsewhere/c.zos"));
    QVERIFY(window.openProject(path));
    QCOMPARE(dialogs.records().last().directory, fixture->workFile("p"));
    QCOMPARE(selectorItems(window), QStringList({"main.zos", "../elsewhere/c.zos"}));
    QVERIFY(projectPage()->project->isModified());
    QVERIFY(action("actionSave_Script")->isEnabled());
    QCOMPARE(readFile(path), stored);
    QCOMPARE(recentProjects(window), QStringList{path});
    // Closed without saving: still nothing written.
    dialogs.press(QMessageBox::Discard);
    action("actionClose_Script")->trigger();
    QCOMPARE(shown(0), QStringLiteral("Save Changes/Project p is modified. Save?"));
    QVERIFY(!projectPage()->project);
    QVERIFY(!action("actionSave_Script")->isEnabled());
    QCOMPARE(readFile(path), stored);

    // Remove from Project: the entry is gone; Save writes the project file
    // without it, and it opens again without a question.
    dialogs.press(QMessageBox::Discard);
    QVERIFY(window.openProject(path));
    QCOMPARE(selectorItems(window), QStringList{"main.zos"});
    QVERIFY(action("actionSave_Script")->isEnabled());
    QCOMPARE(readFile(path), stored);
    action("actionSave_Script")->trigger();
    const QJsonArray files = QJsonDocument::fromJson(readFile(path)).object().value("files").toArray();
    QCOMPARE(files, QJsonArray{fileEntry("main.zos", true)});
    action("actionClose_Script")->trigger();
    const int boxes = dialogs.records().size();
    QVERIFY(window.openProject(path));
    QCOMPARE(dialogs.records().size(), boxes);
    QVERIFY(!projectPage()->project->isModified());
    QVERIFY(!action("actionSave_Script")->isEnabled());
}

// A missing main script is no question: the project does not open.
void ProjectOpenTest::missingMainScript()
{
    VyASMWindow &window = fixture->openWindow();
    DialogRecorder &dialogs = fixture->dialogs();
    const QString path = projectWithMissingScript();
    QVERIFY(writeFile(fixture->workFile("p/c.zos"), ""));
    QVERIFY(QFile::remove(fixture->workFile("p/main.zos")));
    const QByteArray stored = readFile(path);
    dialogs.press(QMessageBox::Ok);
    QVERIFY(!window.openProject(path));
    QCOMPARE(dialogs.records().size(), 1);
    QCOMPARE(dialogs.records().last().text, QStringLiteral("Project p.zcpro could not be opened"));
    QVERIFY(logText(window).contains("File main.zos does not exist"));
    QVERIFY(!projectPage()->project);
    QCOMPARE(readFile(path), stored);
}

// An older project file names its package by an absolute path in another
// folder, and the project folder has none: the project comes modified from
// its load. Changed afterwards, Ctrl+S sent to the window writes it, also
// when the project before it had left Save disabled.
void ProjectOpenTest::oldProjectSavesWithCtrlS()
{
    VyASMWindow &window = fixture->openWindow();
    DialogRecorder &dialogs = fixture->dialogs();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *saveButton = window.findChild<QToolBar *>(QStringLiteral("codeToolbar"))
                           ->widgetForAction(action("actionSave_Script"));
    // Configure → Board Package, as the user chooses it.
    const auto choosePackage = [&](const QString &package) {
        dialogs.answer([package](QDialog *dialog) {
            auto *packages = dialog->findChild<QComboBox *>(QStringLiteral("bspEdit"));
            if (!packages)
                return int(QDialog::Rejected);
            packages->setCurrentText(package);
            return int(QDialog::Accepted);
        });
        QAction *configure = nullptr;
        for (QAction *entry :
             projectPage()->findChild<QToolButton *>(QStringLiteral("projectButton"))->menu()->actions())
            configure = entry->text() == QStringLiteral("Configure") ? entry : configure;
        QVERIFY(configure);
        configure->trigger();
        QCOMPARE(dialogs.records().last().className, QStringLiteral("ZorvProjectEditor"));
    };
    const auto storedPackage = [](const QString &path) {
        return QJsonDocument::fromJson(readFile(path)).object().value("bsp").toString();
    };

    // A current project, changed and saved: Save is disabled afterwards.
    const QString current = fixture->workFile("current/current.zcpro");
    QVERIFY(writeFile(fixture->workFile("current/main.zos"), "var main() { return 0; }\n"));
    std::unique_ptr<ZorvProject> made(ZorvProject::create(fixture->workFile("current/main.zos"), {},
                                                          "current", QString(), "sys://Emulator.zbsp"));
    QVERIFY(made->save(current));
    QVERIFY(window.openProject(current));
    choosePackage("sys://STM32F0.zbsp");
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(storedPackage(current), QStringLiteral("STM32F0.zbsp"));
    QVERIFY(!saveButton->isEnabled());

    const QString path = fixture->workFile("old/old.zcpro");
    QVERIFY(writeFile(fixture->workFile("old/main.zos"), "var main() { return 0; }\n"));
    QVERIFY(writeFile(path, QJsonDocument(QJsonObject{{"name", "old"},
                                                      {"output", "old.zcs"},
                                                      {"bsp", "/elsewhere/old/Board.zbsp"},
                                                      {"files", QJsonArray{fileEntry("main.zos", true)}}})
                                .toJson()));
    dialogs.press(QMessageBox::Ok);
    QVERIFY(window.openProject(path));
    QVERIFY(dialogs.records().last().text.startsWith("The board support package for this project is invalid!"));
    QVERIFY(projectPage()->project->isModified());
    choosePackage("sys://Emulator.zbsp");
    QVERIFY(QFile::exists(fixture->workFile("old/Emulator.zbsp")));
    QCOMPARE(storedPackage(path), QStringLiteral("/elsewhere/old/Board.zbsp"));
    const bool offered = saveButton->isEnabled();
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(storedPackage(path), QStringLiteral("Emulator.zbsp"));
    QVERIFY(offered);
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("old saved"));
    QVERIFY(!projectPage()->project->isModified());
    QVERIFY(!saveButton->isEnabled());
}

// The question about a missing script, in the light and the dark look.
void ProjectOpenTest::look(bool dark)
{
    WindowFixture::useLook(dark);
    VyASMWindow &window = fixture->openWindow();
    DialogRecorder &dialogs = fixture->dialogs();
    const QString path = projectWithMissingScript();
    const Gallery gallery(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    QString picture;
    dialogs.answer([&](QDialog *dialog) {
        picture = gallery.save(dialog, QStringLiteral("missing-script-question"));
        return int(QMessageBox::Discard);
    });
    QVERIFY(window.openProject(path));
    QVERIFY2(!picture.isEmpty() && QFile::exists(picture), qPrintable(picture));
}

QTEST_MAIN(ProjectOpenTest)
#include "tst_projectopen.moc"
