/*
 * Turns a description of a dialog into an answer of one common form. The small methods fill in a
 * ZorvProjectDialog and pass it to ask(), which gives it to the hook if one is set and otherwise
 * opens the matching Qt box. Because they all go through ask(), a hook sees them all. The calls
 * are modal and return once the user or the hook has answered.
 */
#include "ZorvDialogHost.h"

#include <QFileDialog>

ZorvProjectDialogAnswer ZorvDialogHost::ask(QWidget *parent, const ZorvProjectDialog &dialog) const
{
    // The hook gets no parent widget, and its answer is returned as it is: the rule at the end
    // that sets Ok for chosen files does not apply to it.
    if (m_hook)
        return m_hook(dialog);
    ZorvProjectDialogAnswer answer;
    switch (dialog.kind) {
    case ZorvProjectDialog::Question:
        answer.button = QMessageBox::question(parent, dialog.title, dialog.text, dialog.buttons, dialog.defaultButton);
        break;
    case ZorvProjectDialog::Warning:
        answer.button = QMessageBox::warning(parent, dialog.title, dialog.text, dialog.buttons, dialog.defaultButton);
        break;
    case ZorvProjectDialog::SaveFile: {
        const QString file = QFileDialog::getSaveFileName(parent, dialog.title, dialog.directory, dialog.filter);
        // A cancelled dialog returns an empty string. It is left out so that an empty list keeps
        // meaning "nothing chosen".
        if (!file.isEmpty())
            answer.files << file;
        break;
    }
    case ZorvProjectDialog::OpenFiles:
        answer.files = QFileDialog::getOpenFileNames(parent, dialog.title, dialog.directory, dialog.filter);
        break;
    case ZorvProjectDialog::OpenFile: {
        const QString file = QFileDialog::getOpenFileName(parent, dialog.title, dialog.directory, dialog.filter);
        if (!file.isEmpty())
            answer.files << file;
        break;
    }
    }
    // File dialogs report no button, so a choice is marked with Ok; a cancelled one keeps the
    // button the answer was created with.
    if (!answer.files.isEmpty())
        answer.button = QMessageBox::Ok;
    return answer;
}

void ZorvDialogHost::warn(QWidget *parent, const QString &title, const QString &text) const
{
    ZorvProjectDialog dialog;
    dialog.kind = ZorvProjectDialog::Warning;
    dialog.title = title;
    dialog.text = text;
    ask(parent, dialog);
}

QMessageBox::StandardButton ZorvDialogHost::question(QWidget *parent, const QString &title, const QString &text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton) const
{
    ZorvProjectDialog dialog;
    dialog.kind = ZorvProjectDialog::Question;
    dialog.title = title;
    dialog.text = text;
    dialog.buttons = buttons;
    dialog.defaultButton = defaultButton;
    return ask(parent, dialog).button;
}

QString ZorvDialogHost::openFile(QWidget *parent, const QString &title, const QString &directory,
                                 const QString &filter) const
{
    ZorvProjectDialog dialog;
    dialog.kind = ZorvProjectDialog::OpenFile;
    dialog.title = title;
    dialog.directory = directory;
    dialog.filter = filter;
    // value(0) gives an empty string for an empty list, where at(0) would be out of range.
    return ask(parent, dialog).files.value(0);
}

QString ZorvDialogHost::saveFile(QWidget *parent, const QString &title, const QString &start,
                                 const QString &filter) const
{
    ZorvProjectDialog dialog;
    dialog.kind = ZorvProjectDialog::SaveFile;
    dialog.title = title;
    // The start may include a file name, which Qt then offers as the suggested name.
    dialog.directory = start;
    dialog.filter = filter;
    return ask(parent, dialog).files.value(0);
}
