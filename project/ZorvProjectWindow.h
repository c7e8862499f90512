#pragma once

#include "ProjectDialogs.h"
#include "ZorvFindReplace.h"

#include <QMessageBox>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class ZorvProject;
class ZorvProjectWindowForm;
class QDialog;
class SvgViewer;
class QZorvExtendedCompleter;
class QZOSHighlighter;
class QXMLHighlighter;

namespace zorv {
class Bsp;
}

// The project page: the attached project's files in the script editor, the
// find bar, the project menu and the Build.
class ZorvProjectWindow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool modified READ isModified NOTIFY projectModified)
    Q_PROPERTY(bool compiled MEMBER compiled NOTIFY compiledChanged)

public:
    explicit ZorvProjectWindow(QWidget *parent = nullptr);
    ~ZorvProjectWindow() override;

    bool setProject(ZorvProject *project);
    // The questions of closing the project, without closing it: the open
    // file's edits, then the project's (Save, Discard or Cancel each).
    // False when the user cancelled or a save failed (told); Discard
    // writes nothing.
    bool saveBeforeClose();
    // Detaches the project without a question: what was left unsaved goes
    // with it. For a caller that has asked saveBeforeClose() just before.
    void detachProject();
    // True when a file is open for editing. Otherwise the user is told that
    // nothing can be inserted, and the result is false.
    bool checkEditable();
    bool isModified() const;
    QString projectName() const;
    QString outputPath() const;
    void applySettings();

    QByteArray binary() const;
    QByteArray uploadImage() const;
    void setMemoryLimits(quint32 flash, quint32 ram);

    // The folder of the project file, as "Reveal" opens it.
    QUrl projectLocationUrl() const;

    QString temporaryFileName(const QString &name) const;
    void removeTemporaryFiles();

    // The attached project (owned while attached) and its package model.
    ZorvProject *project = nullptr;
    zorv::Bsp *bspModel = nullptr;
    bool compiled = false;
    quint32 flashLimit = 0;
    quint32 ramLimit = 0;

signals:
    void copyAvailable(bool on);
    void textModified();
    void projectModified(bool on);
    // Another project is attached, or the project was closed.
    void projectChanged();
    void compiledChanged(bool on);
    void compilationFinished(bool result);
    void information(QString message);
    void error(QString message);
    void hideRequested();

public slots:
    void closeProject();
    void compile();
    // False (after a warning) when the file cannot be read; the editor then
    // keeps its text.
    bool open(QString file);
    bool saveProject();
    void copy();
    void cut();
    void paste();
    void insert(QString text);
    void showFindReplace();
    void setProjectDebug(bool on);
    void setProjectOptimize(bool on);

public:
    bool saveCurrentFile(bool noAsk);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_projectBspButton_clicked();
    void on_codeSelectorCombo_activated(int idx);
    void on_codeSaveTool_clicked();
    void on_codeNewTool_clicked();
    void on_codeAddTool_clicked();
    void on_codeRemoveTool_clicked();
    void on_codeFindEdit_textChanged(QString text);
    void on_codeFindPrevButton_clicked();
    void on_codeFindNextButton_clicked();
    void on_codeReplaceButton_clicked();
    void on_codeReplaceAllButton_clicked();
    void code_modificationChanged(bool changed);
    void showProjectSchematic();
    void showProjectHexview();
    void showProjectLocation();
    void showProjectOptions();

private:
    ZorvProjectDialogAnswer ask(const ZorvProjectDialog &dialog);
    QMessageBox::StandardButton askSaveChanges(const QString &text);
    void warn(const QString &title, const QString &text);
    void setCompiled(bool on);
    // Why a project item cannot be read, as the user is told; empty when it can.
    QString readProblem(const QString &item) const;
    // Marks a selector entry whose file cannot be read (empty `problem`: clears the mark).
    void markUnreadable(int index, const QString &problem);
    // No file open: the editor empty and read-only, nothing to save.
    void showNoFile();
    // The selector's package entry (oldItem, or a new one) names the
    // project's package again after it changed.
    void showPackageEntry(const QString &oldItem);
    void validateBsp();

    ZorvProjectWindowForm *ui;
    SvgViewer *schematicViewer;
    bool findToggle = false;
    QString currentFile;
    // The search of the find bar; it keeps the position the next search starts from.
    ZorvFindReplace finder;
    QZorvExtendedCompleter *completer;
    QZOSHighlighter *scriptHighlighter;
    QXMLHighlighter *xmlHighlighter;
};
