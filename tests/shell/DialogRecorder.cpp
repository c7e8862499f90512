/*
 * Stands in for the user when the code under test opens a modal dialog. The constructor installs
 * handle() as DialogHook's handler; answer(), press(), accept() and reject() only queue functors,
 * which handle() later takes one per dialog. A test therefore queues its answers before the action
 * that opens the dialogs.
 */
#include "DialogRecorder.h"

#include "DialogHook.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>

DialogRecorder::DialogRecorder()
{
    DialogHook::setHandler([this](QDialog *dialog) { return handle(dialog); });
}

DialogRecorder::~DialogRecorder()
{
    // The installed handler captures this, so it is replaced by an empty one before the object
    // goes.
    DialogHook::setHandler(DialogHook::Handler());
}

void DialogRecorder::answer(Answer answer)
{
    m_answers << std::move(answer);
}

void DialogRecorder::press(int standardButton)
{
    answer([standardButton](QDialog *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            if (QAbstractButton *button = box->button(QMessageBox::StandardButton(standardButton)))
                button->click();
        }
        // This code is the dialog's result even when nothing was clicked because the box lacks the
        // button.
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

int DialogRecorder::unexpectedCount() const
{
    int count = 0;
    for (const Record &record : m_records)
        count += record.unexpected ? 1 : 0;
    return count;
}

int DialogRecorder::handle(QDialog *dialog)
{
    Record record;
    record.className = QString::fromLatin1(dialog->metaObject()->className());
    record.objectName = dialog->objectName();
    record.title = dialog->windowTitle();
    if (auto *box = qobject_cast<QMessageBox *>(dialog))
        record.text = box->text();
    if (m_answers.isEmpty()) {
        record.unexpected = true;
        m_records << record;
        dialog->reject();
        return QDialog::Rejected;
    }
    // Record and removal come before the call: if an answer opens another dialog, that one is
    // recorded second and gets the next answer.
    m_records << record;
    const Answer next = m_answers.takeFirst();
    return next(dialog);
}
