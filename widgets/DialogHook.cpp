/*
 * Every dialog built here ends in exec(), which either passes it to the installed handler or runs
 * it modally. Message boxes go through message(), which turns the outcome into a standard button,
 * and file dialogs through runFileDialog(), which turns it into a list of paths. The dialogs live
 * on the stack of the calling function, so a handler must not keep the pointer after it returns.
 * The handler is one shared value without a lock.
 */
#include "DialogHook.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QIcon>
#include <QPointer>
#include <QStringList>

namespace {

// A local static is built on first use, so the handler can be set or queried even while other
// static objects are being initialised.
DialogHook::Handler &currentHandler()
{
    static DialogHook::Handler handler;
    return handler;
}

QStringList runFileDialog(QFileDialog *dialog)
{
    // Qt's own dialog, so a handler can fill in the file name like a user.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    // A handler must return QDialog::Accepted for its choice to count; with another result the
    // selected files are ignored.
    if (DialogHook::exec(dialog) != QDialog::Accepted)
        return QStringList();
    return dialog->selectedFiles();
}

} // namespace

void DialogHook::setHandler(Handler handler)
{
    currentHandler() = std::move(handler);
}

bool DialogHook::hasHandler()
{
    return bool(currentHandler());
}

int DialogHook::exec(QDialog *dialog)
{
    // A copy, so a handler may replace itself while it runs.
    const Handler handler = currentHandler();
    // The handler's number is passed on unchanged, so it has to follow the result convention of
    // the dialog it was given.
    if (handler)
        return handler(dialog);
    return dialog->exec();
}

QMessageBox::StandardButton DialogHook::message(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                                const QString &text, QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    // Without an explicit default, the choice is left to QMessageBox.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    const int result = exec(&box);
    // exec() of a message box returns the standard button; a handler may
    // return it too, or answer by clicking a button of the box.
    if (box.clickedButton())
        return box.standardButton(box.clickedButton());
    // Only a button that was offered is accepted as a result. A handler that returns
    // QDialog::Accepted (1) without clicking matches no standard button, so the caller gets
    // NoButton.
    if (buttons.testFlag(QMessageBox::StandardButton(result)))
        return QMessageBox::StandardButton(result);
    return QMessageBox::NoButton;
}

QMessageBox::StandardButton DialogHook::warning(QWidget *parent, const QString &title, const QString &text)
{
    return message(parent, QMessageBox::Warning, title, text);
}

QMessageBox::StandardButton DialogHook::information(QWidget *parent, const QString &title, const QString &text)
{
    return message(parent, QMessageBox::Information, title, text);
}

QMessageBox::StandardButton DialogHook::question(QWidget *parent, const QString &title, const QString &text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    return message(parent, QMessageBox::Question, title, text, buttons, defaultButton);
}

// Builds its own box instead of using message(), because the text format and picture must be set
// before it runs. A null icon leaves the box without a picture.
void DialogHook::about(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::RichText);
    const QIcon icon = parent ? parent->windowIcon() : QApplication::windowIcon();
    if (!icon.isNull())
        box.setIconPixmap(icon.pixmap(64, 64));
    exec(&box);
}

QString DialogHook::getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                                    const QString &filter)
{
    QFileDialog dialog(parent, caption, directory, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // On cancel the list is empty, and value(0) then yields an empty string where indexing would
    // be out of range.
    return runFileDialog(&dialog).value(0);
}

QStringList DialogHook::getOpenFileNames(QWidget *parent, const QString &caption, const QString &directory,
                                         const QString &filter)
{
    QFileDialog dialog(parent, caption, directory, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    return runFileDialog(&dialog);
}

QString DialogHook::getSaveFileName(QWidget *parent, const QString &caption, const QString &directory,
                                    const QString &filter)
{
    QFileDialog dialog(parent, caption, directory, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user type the name of a file that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    return runFileDialog(&dialog).value(0);
}

QString DialogHook::getExistingDirectory(QWidget *parent, const QString &caption, const QString &directory)
{
    QFileDialog dialog(parent, caption, directory);
    dialog.setFileMode(QFileDialog::Directory);
    // Qt honours this option only in Directory mode, so it belongs with the file mode above.
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    return runFileDialog(&dialog).value(0);
}
