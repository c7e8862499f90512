#pragma once

// The one point through which the IDE, its project dialogs and the firmware
// updater run their modal dialogs, message boxes, file dialogs and windows,
// process-wide. Without a handler a dialog simply runs with exec(); a
// handler (tests, automation) receives the prepared dialog instead and
// returns the result the dialog would have given, typically after reading its
// title and text and, for a dialog that stores something on acceptance,
// calling accept() or reject() on it.

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

class DialogHook
{
public:
    using Handler = std::function<int(QDialog *dialog)>;

    // Replaces the handler; an empty handler restores exec().
    static void setHandler(Handler handler);
    static bool hasHandler();

    // Runs the dialog modally (or hands it to the handler) and returns its result.
    static int exec(QDialog *dialog);

    // A message box with the given icon, buttons and default; returns the
    // button pressed (NoButton when the box was closed without one).
    static QMessageBox::StandardButton message(QWidget *parent, QMessageBox::Icon icon,
                                               const QString &title, const QString &text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text);
    static QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text);
    static QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton);
    // The About box: the application icon, rich text and one OK button.
    static void about(QWidget *parent, const QString &title, const QString &text);

    // File dialogs; an empty string when cancelled.
    static QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                                   const QString &filter);
    static QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &directory,
                                        const QString &filter);
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &directory,
                                   const QString &filter);
    static QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &directory);
};
