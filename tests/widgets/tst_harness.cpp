// The GUI test harness itself: modal answers, settings isolation and icon probes.
#include "DialogHook.h"
#include "DialogRecorder.h"
#include "SettingsSandbox.h"

#include <QDir>
#include <QMessageBox>
#include <QSettings>
#include <QTest>

class HarnessTest : public QObject
{
    Q_OBJECT

private slots:
    void answersModalBoxesInOrder();
    void rejectsUnexpectedBoxes();
    void isolatesSettingsAndHome();
};

// Both answers are queued before a box opens, because each DialogHook call returns with its result
// already chosen. The first press goes to the first box, the second to the next.
void HarnessTest::answersModalBoxesInOrder()
{
    DialogRecorder answerer;
    answerer.press(QMessageBox::No);
    answerer.press(QMessageBox::Retry);
    QCOMPARE(DialogHook::question(nullptr, "Save Changes", "Save the script?",
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton),
             QMessageBox::No);
    QCOMPARE(DialogHook::message(nullptr, QMessageBox::Warning, "Write Script", "Flash Error 3",
                                 QMessageBox::Retry | QMessageBox::Cancel),
             QMessageBox::Retry);
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.records().size(), 2);
    QCOMPARE(answerer.records().at(0).title, QString("Save Changes"));
    QCOMPARE(answerer.records().at(0).text, QString("Save the script?"));
    QCOMPARE(answerer.records().at(0).icon, int(QMessageBox::Question));
    QCOMPARE(answerer.records().last().title, QString("Write Script"));
    QCOMPARE(answerer.records().last().text, QString("Flash Error 3"));
    QCOMPARE(answerer.records().last().buttons, int(QMessageBox::Retry | QMessageBox::Cancel));
    QCOMPARE(answerer.unexpectedCount(), 0);
}

void HarnessTest::rejectsUnexpectedBoxes()
{
    DialogRecorder answerer;
    // With nothing queued the call comes back with NoButton instead of waiting for a click.
    QCOMPARE(DialogHook::information(nullptr, "Surprise", "Nobody asked for this"),
             QMessageBox::NoButton);
    QCOMPARE(answerer.unexpectedCount(), 1);
    QCOMPARE(answerer.records().last().title, QString("Surprise"));
}

void HarnessTest::isolatesSettingsAndHome()
{
    const QString realHome = QDir::homePath();
    QString sandboxHome;
    {
        // The inner scope matters: leaving it destroys the sandbox, and the real home directory
        // must then be back.
        SettingsSandbox sandbox;
        QVERIFY(sandbox.isValid());
        sandboxHome = sandbox.homePath();
        QCOMPARE(QDir::homePath(), sandboxHome);
        QSettings settings;
        settings.setValue("DarkMode", true);
        // Writes the setting to disk now, so that the file can be looked for below.
        settings.sync();
        QVERIFY(settings.fileName().startsWith(sandbox.settingsPath()));
        QVERIFY(QFile::exists(settings.fileName()));
    }
    QCOMPARE(QDir::homePath(), realHome);
    {
        SettingsSandbox fresh;
        QVERIFY(!QSettings().contains("DarkMode"));
    }
}

QTEST_MAIN(HarnessTest)
#include "tst_harness.moc"
