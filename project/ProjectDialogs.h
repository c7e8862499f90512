#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

// One question, warning or file choice a project window or dialog asks of the user.
struct ZorvProjectDialog
{
    enum Kind { Question, Warning, SaveFile, OpenFiles, OpenFile };
    Kind kind = Warning;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // OpenFiles asks for several files at once, OpenFile for one.
    QString directory; // file choices: where the dialog starts
    QString filter;    // file choices: the name filter
};

// The user's answer: the button pressed (Cancel when a box was closed) and,
// for file choices, the files chosen (none when cancelled).
struct ZorvProjectDialogAnswer
{
    QMessageBox::StandardButton button = QMessageBox::Cancel;
    QStringList files;
};

// Asks through the application's one dialog hook (DialogHook), so the
// project's boxes and file choices are answered like every other box.
ZorvProjectDialogAnswer answerProjectDialog(QWidget *parent, const ZorvProjectDialog &dialog);

// The shorthands the project dialogs use.
namespace ProjectDialogs {

void warn(QWidget *parent, const QString &title, const QString &text);
QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton);
// One file to open, or an empty string when the choice was cancelled.
QString openFile(QWidget *parent, const QString &title, const QString &directory, const QString &filter);
// One file to save to, or an empty string when the choice was cancelled.
QString saveFile(QWidget *parent, const QString &title, const QString &start, const QString &filter);

} // namespace ProjectDialogs
