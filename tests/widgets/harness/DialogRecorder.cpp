/*
 * Supplies the results of dialogs that reach DialogHook, from a queue of functions. The
 * constructor sets handle() as the hook's handler, and the destructor sets an empty one. In
 * between, handle() stores a description of each dialog in m_records and runs the first function
 * in m_answers. The methods that press, accept, reject or choose files only queue a lambda through
 * answer(), so call them before the code that opens the dialog.
 */
#include "DialogRecorder.h"

#include "DialogHook.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

DialogRecorder::DialogRecorder()
{
    // The lambda holds this, so the object must stay at one address and the destructor must clear
    // the handler before the pointer goes stale.
    DialogHook::setHandler([this](QDialog *dialog) { return handle(dialog); });
}

DialogRecorder::~DialogRecorder()
{
    DialogHook::setHandler(DialogHook::Handler());
}

void DialogRecorder::answer(Answer answer)
{
    m_answers << std::move(answer);
}

void DialogRecorder::answer(int result)
{
    answer([result](QDialog *) { return result; });
}

void DialogRecorder::press(int standardButton)
{
    answer([standardButton](QDialog *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            // A real click makes the box emit its signals and set clickedButton(), which the
            // returned number alone would not do. button() is null when the box has no such
            // button.
            if (QAbstractButton *button = box->button(QMessageBox::StandardButton(standardButton)))
                button->click();
        }
        return standardButton;
    });
}

void DialogRecorder::accept()
{
    answer([](QDialog *dialog) {
        dialog->accept();
        return int(QDialog::Accepted);
    });
}

void DialogRecorder::reject()
{
    answer([](QDialog *dialog) {
        dialog->reject();
        return int(QDialog::Rejected);
    });
}

void DialogRecorder::chooseFile(const QString &path)
{
    chooseFiles(QStringList{path});
}

void DialogRecorder::chooseFiles(const QStringList &paths)
{
    answer([paths](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        // Another kind of dialog, or an empty list, counts as cancelled.
        if (!files || paths.isEmpty())
            return int(QDialog::Rejected);
        // Also moves the dialog to the folder of the first path, which is why the names typed
        // below need no folder. For /tmp/a.txt and /tmp/b.txt the field gets "a.txt" "b.txt".
        files->selectFile(paths.first());
        if (paths.size() > 1) {
            // Several names are typed as the user would: quoted, in the folder shown.
            QStringList quoted;
            for (const QString &path : paths)
                quoted << QLatin1Char('"') + QFileInfo(path).fileName() + QLatin1Char('"');
            if (auto *edit = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                edit->setText(quoted.join(QLatin1Char(' ')));
        }
        return int(QDialog::Accepted);
    });
}

QStringList DialogRecorder::texts() const
{
    QStringList list;
    for (const Record &record : m_records)
        list << record.text;
    return list;
}

int DialogRecorder::unexpectedCount() const
{
    int count = 0;
    for (const Record &record : m_records)
        count += record.unexpected ? 1 : 0;
    return count;
}

DialogRecorder::Record DialogRecorder::describe(QDialog *dialog)
{
    Record record;
    record.className = QString::fromLatin1(dialog->metaObject()->className());
    record.objectName = dialog->objectName();
    record.title = dialog->windowTitle();
    if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
        record.text = box->text();
        record.icon = int(box->icon());
        record.buttons = int(box->standardButtons());
        if (box->defaultButton())
            record.defaultButton = int(box->standardButton(box->defaultButton()));
    }
    if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
        record.fileDialog = true;
        record.acceptMode = int(files->acceptMode());
        record.fileMode = int(files->fileMode());
        record.directory = files->directory().absolutePath();
        record.selection = files->selectedFiles();
        record.nameFilter = files->nameFilters().join(QStringLiteral(";;"));
    }
    return record;
}

int DialogRecorder::handle(QDialog *dialog)
{
    // Described before any answer runs, since an answer may change the selection or close the
    // dialog.
    Record record = describe(dialog);
    if (m_answers.isEmpty()) {
        // The fallback is asked before the record is stored, because its result decides the
        // unexpected flag; while it runs, records() does not yet hold this dialog.
        const std::optional<int> result = m_unanswered ? m_unanswered(dialog) : std::nullopt;
        record.unexpected = !result;
        m_records << record;
        if (result)
            return *result;
        dialog->reject();
        return QDialog::Rejected;
    }
    m_records << record;
    // Taken off the queue before it runs, so a dialog opened by the answer itself gets the next
    // answer and not this one again.
    const Answer next = m_answers.takeFirst();
    return next(dialog);
}
