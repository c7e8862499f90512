// Build and Upload after the project's configuration changed, against a
// scripted device: what the device receives is built from the configuration
// the user accepted, never the image built before it.
#include "AppIdentity.h"
#include "ProjectFiles.h"
#include "Scenario.h"
#include "ShellResources.h"
#include "TestSupport.h"
#include "VyASMWindow.h"
#include "WindowFixture.h"
#include "ZorvProject.h"
#include "ZorvProjectBuild.h"
#include "ZorvProjectDefinesEditor.h"
#include "ZorvProjectWindow.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace VyDevice;

// Drives a whole main window against a scripted device and judges the upload by comparing the
// bytes the device was sent with the output file on disk. init gives each test a fresh fixture,
// and cleanup destroys it and checks that no dialog appeared unannounced.
class ProjectBuildTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> fixture;

    ZorvProjectWindow *projectPage() const
    {
        return fixture->window().findChild<ZorvProjectWindow *>(QStringLiteral("projectPage"));
    }
    // The script bytes the scripted device was sent since request `mark`.
    QByteArray uploadedSince(int mark) const
    {
        QByteArray script;
        const QList<QByteArray> &requests = fixture->device().requests;
        // Starting at `mark` leaves out the traffic of connecting. The first byte of a request is
        // its command and the script data begins at offset 3, so the chunks join up in the order
        // they were sent.
        for (int i = mark; i < requests.size(); ++i) {
            if (quint8(requests.at(i).at(0)) == CmdScriptChunk)
                script += requests.at(i).mid(3);
        }
        return script;
    }
    // The image as the upload writes it: cut, then padded to words.
    static QByteArray written(const QByteArray &built)
    {
        QByteArray image = ZorvProjectBuild::uploadImage(built);
        // The outer % 4 turns a padding of 4 into 0: 10 bytes get 2 zeros and become 12, while 12
        // bytes stay 12.
        image.append(QByteArray((4 - image.size() % 4) % 4, '\0'));
        return image;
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
        // Read before the reset, because the recorder belongs to the fixture; compared after it,
        // because a failing QCOMPARE returns at once and would leave the fixture alive.
        const int unexpected = fixture->dialogs().unexpectedCount();
        fixture.reset();
        QCOMPARE(unexpected, 0);
    }

    void configureAsksForANewBuild();
};

// Built with LIMIT=1; Configure sets LIMIT=2 and is accepted; Ctrl+U, then
// Ctrl+B and Ctrl+U: the one upload the device receives is the LIMIT=2 build.
void ProjectBuildTest::configureAsksForANewBuild()
{
    VyASMWindow &window = fixture->openWindow();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(fixture->connectDevice());
    QVERIFY(waitUntil([&] { return fixture->log().contains("Connected to 0042h") && fixture->idle(); }));
    QVERIFY(fixture->openProject(QStringLiteral("Limits"), "var main()\n{\n    return LIMIT;\n}\n"));
    ZorvProject *project = projectPage()->project;
    project->setDefine(QStringLiteral("LIMIT=1"));
    QVERIFY(fixture->build());
    const QString output = project->absolutePath(project->output());
    const QByteArray before = readFile(output);
    QVERIFY(!before.isEmpty());

    // Registered before Configure is triggered, since the dialog is answered while trigger() is
    // still running.
    fixture->dialogs().answer([](QDialog *dialog) {
        dialog->findChild<ZorvProjectDefinesEditor *>(QStringLiteral("definesEditor"))
            ->setDefines({QStringLiteral("LIMIT=2")});
        return int(QDialog::Accepted);
    });
    QAction *configure = nullptr;
    for (QAction *entry : projectPage()->findChild<QToolButton *>(QStringLiteral("projectButton"))->menu()->actions())
        configure = entry->text() == QLatin1String("Configure") ? entry : configure;
    QVERIFY(configure);
    configure->trigger();
    QCOMPARE(project->defineList(), QStringList{QStringLiteral("LIMIT=2")});

    const int mark = fixture->device().requests.size();
    const QString flashed = QStringLiteral("of script to the device");
    // The output on disk is still the LIMIT=1 build here. Had this press flashed it, the log would
    // count two uploads and the check for exactly one would fail.
    QTest::keyClick(&window, Qt::Key_U, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier);
    // Read with no wait, so the build has to finish while the key press is being handled.
    const QByteArray after = readFile(output);
    QVERIFY(after != before);
    QTest::keyClick(&window, Qt::Key_U, Qt::ControlModifier);
    // Waits for at least one upload and an idle device, so that a second upload is caught by the
    // exact count below instead of running into the timeout.
    QVERIFY2(waitUntil([&] { return fixture->log().count(flashed) >= 1 && fixture->idle(); }, 20000),
             qPrintable(fixture->log()));
    QCOMPARE(fixture->log().count(flashed), 1);
    QCOMPARE(uploadedSince(mark), written(after));
}

QTEST_MAIN(ProjectBuildTest)
#include "tst_projectbuild.moc"
