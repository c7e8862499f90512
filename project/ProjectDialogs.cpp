/*
 * Puts a project's questions, warnings and file choices to the user through DialogHook. The
 * helpers in ProjectDialogs each fill in a ZorvProjectDialog and hand it to answerProjectDialog,
 * which picks the hook call by kind and brings the outcome into one answer form. Cancelling shows
 * up as the Cancel button, an empty file list, or both.
 */
#include "ProjectDialogs.h"

#include "DialogHook.h"

ZorvProjectDialogAnswer answerProjectDialog(QWidget *parent, const ZorvProjectDialog &dialog)
{
    ZorvProjectDialogAnswer answer;
    switch (dialog.kind) {
    case ZorvProjectDialog::Question:
    case ZorvProjectDialog::Warning: {
        const QMessageBox::Icon icon =
            dialog.kind == ZorvProjectDialog::Question ? QMessageBox::Question : QMessageBox::Warning;
        const QMessageBox::StandardButton pressed =
            DialogHook::message(parent, icon, dialog.title, dialog.text, dialog.buttons, dialog.defaultButton);
        // A box closed without a button counts as cancelled.
        answer.button = pressed == QMessageBox::NoButton ? QMessageBox::Cancel : pressed;
        break;
    }
    case ZorvProjectDialog::SaveFile: {
        const QString file = DialogHook::getSaveFileName(parent, dialog.title, dialog.directory, dialog.filter);
        // An empty name means the choice was cancelled. Adding it would make the list non-empty
        // and turn the answer into Ok below.
        if (!file.isEmpty())
            answer.files << file;
        break;
    }
    case ZorvProjectDialog::OpenFiles:
        // A cancelled choice needs no check here, because an empty list already leaves the answer
        // at Cancel.
        answer.files = DialogHook::getOpenFileNames(parent, dialog.title, dialog.directory, dialog.filter);
        break;
    case ZorvProjectDialog::OpenFile: {
        const QString file = DialogHook::getOpenFileName(parent, dialog.title, dialog.directory, dialog.filter);
        if (!file.isEmpty())
            answer.files << file;
        break;
    }
    }
    // The button starts as Cancel, and the message boxes never fill files, so this changes the
    // answer of file choices only.
    if (!answer.files.isEmpty())
        answer.button = QMessageBox::Ok;
    return answer;
}

namespace ProjectDialogs {

void warn(QWidget *parent, const QString &title, const QString &text)
{
    // Buttons keep their default here, so the box offers just Ok and its answer can be dropped.
    ZorvProjectDialog dialog;
    dialog.kind = ZorvProjectDialog::Warning;
    dialog.title = title;
    dialog.text = text;
    answerProjectDialog(parent, dialog);
}

QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    ZorvProjectDialog dialog;
    dialog.kind = ZorvProjectDialog::Question;
    dialog.title = title;
    dialog.text = text;
    dialog.buttons = buttons;
    dialog.defaultButton = defaultButton;
    // A box closed without a button comes back as Cancel even if buttons does not include it, so
    // callers must expect that value.
    return answerProjectDialog(parent, dialog).button;
}

QString openFile(QWidget *parent, const QString &title, const QString &directory, const QString &filter)
{
    ZorvProjectDialog dialog;
    dialog.kind = ZorvProjectDialog::OpenFile;
    dialog.title = title;
    dialog.directory = directory;
    dialog.filter = filter;
    // On an empty list value(0) gives an empty string, where at(0) would be out of range.
    return answerProjectDialog(parent, dialog).files.value(0);
}

QString saveFile(QWidget *parent, const QString &title, const QString &start, const QString &filter)
{
    ZorvProjectDialog dialog;
    dialog.kind = ZorvProjectDialog::SaveFile;
    dialog.title = title;
    dialog.directory = start;
    dialog.filter = filter;
    return answerProjectDialog(parent, dialog).files.value(0);
}

} // namespace ProjectDialogs
