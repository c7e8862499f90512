#pragma once

// The find bar the project window holds keeps a guarded pointer to its
// editor, which needs the editor's full type wherever the window is declared.
#include <QTextEdit>

#include "ZorvProjectWindow.h"

#include <QString>

class QWidget;

// The modal boxes and file choices of one project dialog. With a hook set
// (the IDE's tests, or a window that wants to answer for its dialogs) every
// box goes to the hook; without one the real boxes are shown.
class ZorvDialogHost
{
public:
    void setHook(ZorvProjectWindow::DialogHook hook) { m_hook = std::move(hook); }
    const ZorvProjectWindow::DialogHook &hook() const { return m_hook; }

    ZorvProjectDialogAnswer ask(QWidget *parent, const ZorvProjectDialog &dialog) const;

    void warn(QWidget *parent, const QString &title, const QString &text) const;
    QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton) const;
    // One file to open, or an empty string when the choice was cancelled.
    QString openFile(QWidget *parent, const QString &title, const QString &directory, const QString &filter) const;
    // One file to save to, or an empty string when the choice was cancelled.
    QString saveFile(QWidget *parent, const QString &title, const QString &start, const QString &filter) const;

private:
    ZorvProjectWindow::DialogHook m_hook;
};
