// Opening projects in the main window when the project file and the disk
// disagree: an older project file that comes modified from its load can be
// saved with Ctrl+S. Every box is answered through the dialog hook.
#include "AppIdentity.h"
#include "DarkMode.h"
#include "DialogRecorder.h"
#include "Gallery.h"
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

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QJsonObject fileEntry(const QString &name, bool main = false)
{
    return QJsonObject{{"name", name}, {"path", ""}, {"flags", main ? QJsonArray{"main"} : QJsonArray()}};
}

} // namespace

class ProjectOpenTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> fixture;

    QAction *action(const char *name) const
    {
        return fixture->window().findChild<QAction *>(QString::fromLatin1(name));
    }
    ZorvProjectWindow *projectPage() const
    {
        return fixture->window().findChild<ZorvProjectWindow *>(QStringLiteral("projectPage"));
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

    void oldProjectSavesWithCtrlS();
};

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

QTEST_MAIN(ProjectOpenTest)
#include "tst_projectopen.moc"
