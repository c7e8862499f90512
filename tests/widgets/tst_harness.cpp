// The GUI test harness itself: modal answers, settings isolation and icon probes.
#include "ModalAnswerer.h"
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

void HarnessTest::answersModalBoxesInOrder()
{
    ModalAnswerer answerer;
    answerer.press(QMessageBox::No);
    answerer.pressText("Retry");
    QCOMPARE(QMessageBox::question(nullptr, "Save Changes", "Save the script?",
                                   QMessageBox::Yes | QMessageBox::No),
             QMessageBox::No);
    QCOMPARE(QMessageBox::warning(nullptr, "Write Script", "Flash Error 3",
                                  QMessageBox::Retry | QMessageBox::Cancel),
             QMessageBox::Retry);
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.boxes().size(), 2);
    QCOMPARE(answerer.boxes().at(0).title, QString("Save Changes"));
    QCOMPARE(answerer.boxes().at(0).text, QString("Save the script?"));
    QCOMPARE(answerer.boxes().at(0).icon, QMessageBox::Question);
    QCOMPARE(answerer.last().title, QString("Write Script"));
    QCOMPARE(answerer.last().text, QString("Flash Error 3"));
    QCOMPARE(answerer.last().buttons.size(), 2);
    QCOMPARE(answerer.unexpectedCount(), 0);
}

void HarnessTest::rejectsUnexpectedBoxes()
{
    ModalAnswerer answerer;
    QMessageBox::information(nullptr, "Surprise", "Nobody asked for this");
    QCOMPARE(answerer.unexpectedCount(), 1);
    QCOMPARE(answerer.last().title, QString("Surprise"));
}

void HarnessTest::isolatesSettingsAndHome()
{
    const QString realHome = QDir::homePath();
    QString sandboxHome;
    {
        SettingsSandbox sandbox;
        QVERIFY(sandbox.isValid());
        sandboxHome = sandbox.homePath();
        QCOMPARE(QDir::homePath(), sandboxHome);
        QSettings settings;
        settings.setValue("DarkMode", true);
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
