// Placeholder: replaced when the real project window lands in the project library.
#ifndef ZORVPROJECTWINDOW_H
#define ZORVPROJECTWINDOW_H

#include "ZorvProject.h"

#include <QByteArray>
#include <QMessageBox>
#include <QStringList>
#include <QWidget>

#include <functional>

// One question, warning or file choice the project window asks of the user.
struct ZorvProjectDialog
{
    enum Kind { Question, Warning, SaveFile, OpenFiles };
    Kind kind = Warning;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QString directory;
    QString filter;
};

struct ZorvProjectDialogAnswer
{
    // An answer returned without a choice counts as Cancel, not as consent.
    QMessageBox::StandardButton button = QMessageBox::Cancel;
    QStringList files;
};

// Project page that never holds a project: the pointer stays null unless outside code sets it, and
// upload() in the main window stops at that test before it asks for a save, a compile or the
// binary.
class ZorvProjectWindow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool compiled MEMBER compiled NOTIFY compiledChanged)
public:
    using DialogHook = std::function<ZorvProjectDialogAnswer(const ZorvProjectDialog &)>;

    explicit ZorvProjectWindow(QWidget *parent = nullptr) : QWidget(parent) {}

    void setDialogHook(DialogHook) {}

    // Refuses the project without storing the pointer, so ownership does not pass to the window.
    bool setProject(ZorvProject *) { return false; }
    bool saveCurrentFile(bool) { return false; }
    bool saveBeforeClose() { return true; }
    bool isModified() const { return false; }
    QString projectName() const { return QString(); }
    QByteArray uploadImage() const { return QByteArray(); }
    QByteArray binary() const { return QByteArray(); }
    void applySettings() {}

    // The attached project (owned while attached); null without one.
    ZorvProject *project = nullptr;
    // Assigning the member directly emits no compiledChanged; only a write through the Qt property
    // does.
    bool compiled = false;

public slots:
    void closeProject() {}
    bool saveProject() { return false; }
    // Invoked by name from compileAndWait(), so it must remain a slot called compile. It emits no
    // compilationFinished, which leaves that wait to its time limit.
    void compile() {}
    void insert(const QString &) {}
    void copy() {}
    void cut() {}
    void paste() {}
    void showFindReplace() {}

signals:
    void copyAvailable(bool on);
    void projectModified(bool on);
    void compiledChanged(bool on);
    // Ends the wait in compileAndWait(), which then returns the compiled member and not this
    // result, so compiled must be set before the signal is emitted.
    void compilationFinished(bool result);
    void information(QString message);
    void error(QString message);
    void hideRequested();
};

#endif // ZORVPROJECTWINDOW_H
