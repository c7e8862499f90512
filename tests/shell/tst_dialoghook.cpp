// The one dialog hook: message boxes, file choices, and the project window's
// questions answered through it.
#include "DialogHook.h"
#include "DialogRecorder.h"
#include "ProjectDialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

// Answers real dialogs from a script: each test queues its answers in a DialogRecorder, then makes
// the call that opens the dialog and compares what came back. The answer has to be queued before
// the call, as the call returns only once the dialog is closed. Message boxes and file choices go
// to DialogHook directly; the project questions go through answerProjectDialog, which turns a
// request into a button and a list of files.
class DialogHookTest : public QObject
{
    Q_OBJECT

private slots:
    void messageAnswers_data();
    void messageAnswers();
    void fileChoices();
    void projectDialogs();
};

void DialogHookTest::messageAnswers_data()
{
    QTest::addColumn<int>("answer"); // button pressed, 0: box rejected
    QTest::addColumn<int>("result");
    QTest::newRow("yes") << int(QMessageBox::Yes) << int(QMessageBox::Yes);
    QTest::newRow("no") << int(QMessageBox::No) << int(QMessageBox::No);
    QTest::newRow("closed") << 0 << int(QMessageBox::NoButton);
}

void DialogHookTest::messageAnswers()
{
    QFETCH(int, answer);
    QFETCH(int, result);
    DialogRecorder dialogs;
    if (answer)
        dialogs.press(answer);
    else
        dialogs.reject();
    // No is the default button here, so a rejected box that fell back to its default would give No
    // and fail the "closed" row, which expects NoButton.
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
    dialogs.answer([&](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        // The file does not exist yet; a save dialog accepts a new name in the folder.
        files->selectFile(target);
        return int(QDialog::Accepted);
    });
    QCOMPARE(DialogHook::getSaveFileName(nullptr, QStringLiteral("Save"), folder.path(), QStringLiteral("*.zcpro")),
             target);
    // A rejected file dialog gives the empty string, not the folder it was opened in.
    dialogs.reject();
    QCOMPARE(DialogHook::getOpenFileName(nullptr, QStringLiteral("Open"), folder.path(), QString()), QString());
    QCOMPARE(dialogs.unexpectedCount(), 0);
}

void DialogHookTest::projectDialogs()
{
    QTemporaryDir folder;
    DialogRecorder dialogs;
    ZorvProjectDialog question;
    question.kind = ZorvProjectDialog::Question;
    question.title = QStringLiteral("Save Changes");
    question.text = QStringLiteral("Save?");
    question.buttons = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    question.defaultButton = QMessageBox::Cancel;

    dialogs.press(QMessageBox::Discard);
    QCOMPARE(answerProjectDialog(nullptr, question).button, QMessageBox::Discard);
    dialogs.reject(); // closed without a button: cancelled
    // Unlike the plain question in messageAnswers, which gives NoButton, closing gives Cancel
    // here. Cancel is both offered and the default, so this check does not tell which of the two
    // decides.
    QCOMPARE(answerProjectDialog(nullptr, question).button, QMessageBox::Cancel);

    ZorvProjectDialog save;
    save.kind = ZorvProjectDialog::SaveFile;
    save.directory = folder.path();
    const QString target = folder.filePath(QStringLiteral("copy.zos"));
    dialogs.answer([&](QDialog *dialog) {
        qobject_cast<QFileDialog *>(dialog)->selectFile(target);
        return int(QDialog::Accepted);
    });
    const ZorvProjectDialogAnswer saved = answerProjectDialog(nullptr, save);
    // The request names no buttons: an accepted file dialog is reported as Ok, a rejected one as
    // Cancel with no files.
    QCOMPARE(saved.button, QMessageBox::Ok);
    QCOMPARE(saved.files, QStringList{target});

    ZorvProjectDialog open;
    open.kind = ZorvProjectDialog::OpenFiles;
    dialogs.reject();
    const ZorvProjectDialogAnswer none = answerProjectDialog(nullptr, open);
    QCOMPARE(none.button, QMessageBox::Cancel);
    QVERIFY(none.files.isEmpty());
    QCOMPARE(dialogs.unexpectedCount(), 0);
}

QTEST_MAIN(DialogHookTest)
#include "tst_dialoghook.moc"
