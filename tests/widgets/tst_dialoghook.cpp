// The one dialog hook: message boxes and file choices answered through it;
// the bounded wait beside it.
#include "DialogHook.h"
#include "DialogRecorder.h"
#include "EventLoopDelay.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Each test queues its answers in a DialogRecorder before it calls the hook, as the call does not
// return until the dialog is answered.
class DialogHookTest : public QObject
{
    Q_OBJECT

private slots:
    void messageAnswers_data();
    void messageAnswers();
    void fileChoices();
    void delayKeepsTheEventLoopRunning();
};

void DialogHookTest::messageAnswers_data()
{
    QTest::addColumn<int>("answer"); // button pressed, 0: box rejected
    QTest::addColumn<int>("result");
    QTest::newRow("yes") << int(QMessageBox::Yes) << int(QMessageBox::Yes);
    QTest::newRow("no") << int(QMessageBox::No) << int(QMessageBox::No);
    // A closed box gives NoButton and not No, although No is the default button of the question.
    QTest::newRow("closed") << 0 << int(QMessageBox::NoButton);
}

void DialogHookTest::messageAnswers()
{
    QFETCH(int, answer);
    QFETCH(int, result);
    DialogRecorder dialogs;
    // Zero is no standard button, so it can serve as the mark for rejecting the box.
    if (answer)
        dialogs.press(answer);
    else
        dialogs.reject();
    const QMessageBox::StandardButton pressed =
        DialogHook::question(nullptr, QStringLiteral("Title"), QStringLiteral("Text?"),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    QCOMPARE(int(pressed), result);
    QCOMPARE(dialogs.records().size(), 1);
    QCOMPARE(dialogs.records()[0].title, QStringLiteral("Title"));
    QCOMPARE(dialogs.records()[0].text, QStringLiteral("Text?"));
}

void DialogHookTest::fileChoices()
{
    QTemporaryDir folder;
    DialogRecorder dialogs;
    const QString target = folder.filePath(QStringLiteral("out.zcpro"));
    // The target does not exist yet, which is allowed for saving. The name has to be selected in
    // the dialog before Accepted is returned, because the result is taken from that selection.
    dialogs.answer([&](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        files->selectFile(target);
        return int(QDialog::Accepted);
    });
    QCOMPARE(DialogHook::getSaveFileName(nullptr, QStringLiteral("Save"), folder.path(), QStringLiteral("*.zcpro")),
             target);
    dialogs.reject();
    // A rejected choice gives an empty string.
    QCOMPARE(DialogHook::getOpenFileName(nullptr, QStringLiteral("Open"), folder.path(), QString()), QString());

    // Several files of one folder, chosen at once.
    const QStringList both{folder.filePath(QStringLiteral("a.zos")), folder.filePath(QStringLiteral("b.zos"))};
    // Opening for writing creates each file, and the temporary QFile closes it again at the end of
    // the statement.
    for (const QString &path : both)
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    dialogs.chooseFiles(both);
    QStringList chosen = DialogHook::getOpenFileNames(nullptr, QStringLiteral("Add"), folder.path(), QString());
    // The order of the chosen files is not relied on; the expected list is already sorted.
    chosen.sort();
    QCOMPARE(chosen, both);
    QCOMPARE(dialogs.records().last().fileMode, int(QFileDialog::ExistingFiles));
    QCOMPARE(dialogs.unexpectedCount(), 0);
}

// The wait keeps the thread's events running: a queued call and a timer
// due before its end both run during it.
void DialogHookTest::delayKeepsTheEventLoopRunning()
{
    bool queued = false;
    bool timed = false;
    QTimer::singleShot(0, [&] { queued = true; });
    QTimer::singleShot(1, [&] { timed = true; });
    // Even a zero-delay call waits for the event loop, so nothing has run yet.
    QVERIFY(!queued);
    // The 200 ms leave ample room for the timer due after 1 ms.
    delay(200);
    QVERIFY(queued);
    QVERIFY(timed);
}

QTEST_MAIN(DialogHookTest)
#include "tst_dialoghook.moc"
