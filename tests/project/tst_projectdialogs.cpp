// The project dialogs' questions and file choices go through the one dialog
// hook and come back as the project's answers.
#include "DialogRecorder.h"
#include "ProjectDialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

// Each answer is queued before the call that opens its dialog, because answerProjectDialog()
// returns only once the dialog has been answered.
class ProjectDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void projectDialogs();
};

void ProjectDialogsTest::projectDialogs()
{
    QTemporaryDir folder;
    DialogRecorder dialogs;
    ZorvProjectDialog question;
    question.kind = ZorvProjectDialog::Question;
    question.title = QStringLiteral("Save Changes");
    question.text = QStringLiteral("Save?");
    question.buttons = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    // The default is also Cancel, the answer expected below when the question is closed without a
    // button.
    question.defaultButton = QMessageBox::Cancel;

    dialogs.press(QMessageBox::Discard);
    QCOMPARE(answerProjectDialog(nullptr, question).button, QMessageBox::Discard);
    dialogs.reject(); // closed without a button: cancelled
    QCOMPARE(answerProjectDialog(nullptr, question).button, QMessageBox::Cancel);

    ZorvProjectDialog save;
    save.kind = ZorvProjectDialog::SaveFile;
    save.directory = folder.path();
    const QString target = folder.filePath(QStringLiteral("copy.zos"));
    // Picks the file inside the dialog and returns the dialog's result code. The cast gives null
    // for anything but a QFileDialog, so a save request has to open one.
    dialogs.answer([&](QDialog *dialog) {
        qobject_cast<QFileDialog *>(dialog)->selectFile(target);
        return int(QDialog::Accepted);
    });
    const ZorvProjectDialogAnswer saved = answerProjectDialog(nullptr, save);
    // An accepted file choice comes back as Ok, not Save, with the chosen path in the list.
    QCOMPARE(saved.button, QMessageBox::Ok);
    QCOMPARE(saved.files, QStringList{target});

    ZorvProjectDialog open;
    open.kind = ZorvProjectDialog::OpenFiles;
    dialogs.reject();
    // A rejected file dialog gives Cancel and an empty list, so callers can test either.
    const ZorvProjectDialogAnswer none = answerProjectDialog(nullptr, open);
    QCOMPARE(none.button, QMessageBox::Cancel);
    QVERIFY(none.files.isEmpty());
    // No dialog may have appeared without a queued answer.
    QCOMPARE(dialogs.unexpectedCount(), 0);
}

QTEST_MAIN(ProjectDialogsTest)
#include "tst_projectdialogs.moc"
