/*
 * Ties one project to a code editor, a file selector, a find bar and the build. setProject()
 * settles the former project, lists the new one's items and opens the first. currentFile names the
 * item whose text is in the editor and is empty when none is open; saving goes by it, so it
 * changes only together with the text. Switching files, building and closing first settle unsaved
 * edits. The compiled flag is set by a successful compile() and cleared by edits, configuration
 * and project changes, while validateBsp() keeps bspModel in step with the project's package.
 */
#include "ZorvProjectWindow.h"

#include "Bsp.h"
#include "DarkMode.h"
#include "DialogHook.h"
#include "Preferences.h"
#include "QCodeEditor.h"
#include "QMaterialIcon.h"
#include "QSyntaxStyle.h"
#include "QXMLHighlighter.h"
#include "QZOSHighlighter.h"
#include "QZorvExtendedCompleter.h"
#include "RegularFile.h"
#include "QToolLineEdit.h"
#include "SvgViewer.h"
#include "ZorvProject.h"
#include "ZorvProjectBSPView.h"
#include "ZorvProjectBuild.h"
#include "ZorvProjectEditor.h"
#include "ZorvProjectHexview.h"
#include "ZorvProjectResources.h"
#include "ZorvProjectWindowForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

ZorvProjectWindow::ZorvProjectWindow(QWidget *parent)
    : QWidget(parent)
    , ui(new ZorvProjectWindowForm)
    , schematicViewer(nullptr)
    , completer(nullptr)
    , scriptHighlighter(nullptr)
    , xmlHighlighter(nullptr)
{
    // The script highlighter reads the language definition from these.
    zorvProjectInitResources();
    ui->setupUi(this);
    // Qt::Window gives the viewer a window of its own, though it is still a child and is destroyed
    // with this widget.
    schematicViewer = new SvgViewer(this, Qt::Window);
    completer = new QZorvExtendedCompleter(this);
    // The highlighters get no parent, so the destructor has to delete them.
    scriptHighlighter = new QZOSHighlighter;
    xmlHighlighter = new QXMLHighlighter;
    finder.setEditor(ui->codeEditor);

    // The controls stay disabled until setProject() attaches a project.
    ui->controlWidget->setEnabled(false);
    QMaterialIcon *icons = QMaterialIcon::instance();
    icons->setButtonIcon(QStringLiteral("save"), ui->codeSaveTool);
    icons->setButtonIcon(QStringLiteral("create"), ui->codeNewTool);
    icons->setButtonIcon(QStringLiteral("add_circle"), ui->codeAddTool);
    icons->setButtonIcon(QStringLiteral("remove_circle"), ui->codeRemoveTool);
    icons->setButtonIcon(QStringLiteral("developer_board"), ui->projectBspButton);
    icons->setButtonIcon(QStringLiteral("more_vert"), ui->projectButton);
    auto *menu = new QMenu(ui->projectButton);
    menu->addAction(tr("Schematic"), this, &ZorvProjectWindow::showProjectSchematic);
    menu->addAction(tr("Hexview"), this, &ZorvProjectWindow::showProjectHexview);
    menu->addAction(tr("Reveal"), this, &ZorvProjectWindow::showProjectLocation);
    menu->addAction(tr("Configure"), this, &ZorvProjectWindow::showProjectOptions);
    ui->projectButton->setMenu(menu);
    ui->projectButton->hide();
    ui->projectBspButton->setEnabled(false);
    ui->codeSaveTool->setEnabled(false);

    ui->codeEditor->setHighlighter(scriptHighlighter);
    completer->setBsp(nullptr);
    // Nothing can be typed until a file is open; on_codeSelectorCombo_activated() lifts this.
    ui->codeEditor->setReadOnly(true);
    ui->codeEditor->setCompleter(completer);

    // eventFilter() gets the keys of the editor, for its Ctrl shortcuts, and of the find bar, for
    // Escape.
    ui->codeEditor->installEventFilter(this);
    ui->codeFindReplaceWidget->installEventFilter(this);
    ui->codeFindReplaceWidget->hide();

    connect(ui->codeFindEdit, &QLineEdit::returnPressed, this, &ZorvProjectWindow::on_codeFindNextButton_clicked);
    connect(ui->codeReplaceEdit, &QLineEdit::returnPressed, this, &ZorvProjectWindow::on_codeReplaceButton_clicked);
    connect(ui->codeEditor, &QTextEdit::copyAvailable, this, &ZorvProjectWindow::copyAvailable);
    // Connected once for all files: setPlainText() changes the text but keeps the document.
    connect(ui->codeEditor->document(), &QTextDocument::modificationChanged, this,
            &ZorvProjectWindow::code_modificationChanged);
    connect(ui->projectBspButton, &QToolButton::clicked, this, &ZorvProjectWindow::on_projectBspButton_clicked);
    connect(ui->codeSelectorCombo, QOverload<int>::of(&QComboBox::activated), this,
            &ZorvProjectWindow::on_codeSelectorCombo_activated);
    connect(ui->codeSaveTool, &QToolButton::clicked, this, &ZorvProjectWindow::on_codeSaveTool_clicked);
    connect(ui->codeNewTool, &QToolButton::clicked, this, &ZorvProjectWindow::on_codeNewTool_clicked);
    connect(ui->codeAddTool, &QToolButton::clicked, this, &ZorvProjectWindow::on_codeAddTool_clicked);
    connect(ui->codeRemoveTool, &QToolButton::clicked, this, &ZorvProjectWindow::on_codeRemoveTool_clicked);
    connect(ui->codeFindEdit, &QLineEdit::textChanged, this, &ZorvProjectWindow::on_codeFindEdit_textChanged);
    connect(ui->codeFindPrevButton, &QPushButton::clicked, this, &ZorvProjectWindow::on_codeFindPrevButton_clicked);
    connect(ui->codeFindNextButton, &QPushButton::clicked, this, &ZorvProjectWindow::on_codeFindNextButton_clicked);
    connect(ui->codeReplaceButton, &QPushButton::clicked, this, &ZorvProjectWindow::on_codeReplaceButton_clicked);
    connect(ui->codeReplaceAllButton, &QPushButton::clicked, this,
            &ZorvProjectWindow::on_codeReplaceAllButton_clicked);
    // Searching, Replace and Replace All all match letters by this one rule.
    connect(ui->codeFindCaseCheck, &QCheckBox::toggled, this, [this](bool on) {
        // Starts from the current options, so the finder's other settings survive the toggle.
        ZorvFindReplace::Options options = finder.options();
        options.caseSensitive = on;
        finder.setOptions(options);
    });
}

ZorvProjectWindow::~ZorvProjectWindow()
{
    // Connections go first, so no signal sent while the parts are taken down runs a slot that uses
    // a deleted one. The plain disconnect() below also silences this window's own signals to
    // others.
    ui->codeEditor->disconnect(this);
    ui->codeEditor->document()->disconnect(this);
    disconnect();
    delete project;
    project = nullptr;
    // The editor lets go of the completer and the highlighter before each is deleted.
    ui->codeEditor->setCompleter(nullptr);
    delete completer;
    ui->codeEditor->setHighlighter(nullptr);
    delete scriptHighlighter;
    delete xmlHighlighter;
    // Goes after the completer, which was handed this package by validateBsp().
    delete bspModel;
    delete ui;
}

// ---- Dialogs ----

ZorvProjectDialogAnswer ZorvProjectWindow::ask(const ZorvProjectDialog &dialog)
{
    return answerProjectDialog(this, dialog);
}

void ZorvProjectWindow::warn(const QString &title, const QString &text)
{
    ProjectDialogs::warn(this, title, text);
}

QMessageBox::StandardButton ZorvProjectWindow::askSaveChanges(const QString &text)
{
    ZorvProjectDialog dialog;
    dialog.kind = ZorvProjectDialog::Question;
    dialog.title = tr("Save Changes");
    dialog.text = text;
    dialog.buttons = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    // Cancel is the default, so a stray Return loses nothing. Callers treat any answer other than
    // Save and Discard as Cancel.
    dialog.defaultButton = QMessageBox::Cancel;
    return ask(dialog).button;
}

// ---- Attaching and closing ----

bool ZorvProjectWindow::setProject(ZorvProject *newProject)
{
    // A project that is still set after this was kept because the user cancelled or a save failed.
    // newProject is then not taken over and stays with the caller.
    closeProject();
    if (project)
        return false;
    project = newProject;
    // Passing null just closes the former project.
    if (!project)
        return true;
    // From here on the window owns the project.
    project->setParent(this);
    // A bad package brings a warning but does not stop the project from being attached.
    validateBsp();
    ui->controlWidget->setEnabled(true);
    ui->projectButton->show();
    ui->projectNameLabel->setText(project->name());
    {
        const QSignalBlocker blocker(ui->codeSelectorCombo);
        ui->codeSelectorCombo->clear();
        ui->codeSelectorCombo->addItems(project->items());
        ui->codeSelectorCombo->setCurrentIndex(0);
        // Each entry is tested now, so unreadable files carry their mark before anyone chooses
        // them.
        for (int i = 0; i < ui->codeSelectorCombo->count(); ++i)
            markUnreadable(i, readProblem(ui->codeSelectorCombo->itemText(i)));
    }
    ui->codeEditor->setReadOnly(false);
    // Called directly because setCurrentIndex() does not send activated(). No file is open at this
    // point, so no save question can come up.
    on_codeSelectorCombo_activated(0);
    connect(project, &ZorvProject::modified, this, &ZorvProjectWindow::projectModified);
    connect(project, &ZorvProject::error, this, &ZorvProjectWindow::error);
    // A project can come modified from its load (a package path written
    // anew, a missing file dropped): Save must be offered from the start.
    emit projectModified(isModified());
    setCompiled(false);
    emit projectChanged();
    return true;
}

void ZorvProjectWindow::closeProject()
{
    // On Cancel or a failed save the project stays attached; setProject() tells the two results
    // apart by looking at the pointer.
    if (!project || !saveBeforeClose())
        return;
    detachProject();
}

void ZorvProjectWindow::detachProject()
{
    if (!project)
        return;
    // deleteLater() keeps the object alive until the event loop runs, so its signals are cut off
    // now.
    project->disconnect(this);
    project->deleteLater();
    // Cleared before showNoFile(), whose changes to the editor reach code_modificationChanged():
    // that slot must not find the project that is going away.
    project = nullptr;
    currentFile.clear();
    setCompiled(false);
    delete bspModel;
    bspModel = nullptr;

    ui->projectButton->hide();
    ui->projectNameLabel->setText(QStringLiteral("---"));
    showNoFile();
    ui->codeSelectorCombo->clear();
    schematicViewer->hide();
    ui->controlWidget->setEnabled(false);
    // Changes left unsaved went with the project.
    emit projectModified(false);
    emit projectChanged();
}

// ---- Saving ----

bool ZorvProjectWindow::saveCurrentFile(bool noAsk)
{
    // Only an unmodified document has nothing to save: a file emptied down
    // to white space is written like any other edit, so no build compiles
    // the text it had before.
    QTextDocument *document = ui->codeEditor->document();
    if (!project || currentFile.isEmpty() || !document->isModified())
        return true;
    // With noAsk the text is written without a question, as for the save button, Ctrl+S and a
    // build. Otherwise the user may save, discard or cancel, and false means the caller has to
    // stop.
    if (!noAsk) {
        const QMessageBox::StandardButton button =
            askSaveChanges(tr("File %1 has been modified. Save changes?").arg(currentFile));
        if (button == QMessageBox::Discard) {
            // Discard reads the file back from disk, so the editor no longer holds the dropped
            // edits.
            open(project->absolutePath(currentFile));
            return true;
        }
        if (button != QMessageBox::Save)
            return false;
    }
    QString text = ui->codeEditor->toPlainText();
    const bool clean = Preferences::EditorCleanSpaces.read(QSettings());
    // Blanks and tabs at line ends go: "a = 1; " is written as "a = 1;", and a line of blanks
    // becomes empty.
    if (clean) {
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString &line : lines) {
            int end = line.size();
            while (end > 0 && line.at(end - 1).isSpace())
                --end;
            line.truncate(end);
        }
        text = lines.join(QLatin1Char('\n'));
    }
    // The editor takes the cleaned text only once it is on disk: replacing
    // the text clears the modified flag, and a failed write must leave the
    // edits marked as unsaved.
    if (!project->writeItem(currentFile, text))
        return false;
    // Done only if cleaning changed something, because setting the text also resets the cursor and
    // the undo history.
    if (clean && text != ui->codeEditor->toPlainText())
        ui->codeEditor->setPlainText(text);
    document->setModified(false);
    // The saved file is the package itself, so it is loaded again for the completer and the next
    // build.
    if (currentFile == project->bsp())
        validateBsp();
    return true;
}

bool ZorvProjectWindow::saveProject()
{
    // The open file goes first; if it cannot be written, the project file is left alone as well.
    if (!saveCurrentFile(true))
        return false;
    // Without a project there is nothing to save, which counts as success.
    if (!project)
        return true;
    if (!project->save(QString(), QJsonDocument::Indented)) {
        warn(tr("Save Changes"), tr("Cannot save project %1").arg(project->name()));
        return false;
    }
    return true;
}

bool ZorvProjectWindow::saveBeforeClose()
{
    // Up to two questions follow, for the open file and then for the project file. Cancel or a
    // failed save in either returns false, and a file saved at the first question stays written
    // even if the second is cancelled.
    if (!project)
        return true;
    if (!currentFile.isEmpty() && ui->codeEditor->document()->isModified()) {
        const QMessageBox::StandardButton button =
            askSaveChanges(tr("File %1 has been modified. Save changes?").arg(currentFile));
        if (button == QMessageBox::Save) {
            if (!saveCurrentFile(true))
                return false;
        } else if (button != QMessageBox::Discard) {
            // Unlike in saveCurrentFile(), Discard does not read the file back here: the edits
            // stay in the editor until detachProject() empties it, so a Cancel in the next
            // question still finds them.
            return false;
        }
    }
    if (project->isModified()) {
        const QMessageBox::StandardButton button =
            askSaveChanges(tr("Project %1 is modified. Save?").arg(project->name()));
        if (button == QMessageBox::Save) {
            if (!project->save(QString(), QJsonDocument::Indented)) {
                warn(tr("Save Changes"), tr("Cannot save project %1").arg(project->name()));
                return false;
            }
        } else if (button != QMessageBox::Discard) {
            return false;
        }
    }
    return true;
}

bool ZorvProjectWindow::isModified() const
{
    return project && (project->isModified() || ui->codeEditor->document()->isModified());
}

QString ZorvProjectWindow::projectName() const
{
    if (!project)
        return QString();
    // A project without a name goes by its file: "/work/blink.prj" gives "blink".
    return project->name().isEmpty() ? QFileInfo(project->filePath()).completeBaseName() : project->name();
}

QString ZorvProjectWindow::outputPath() const
{
    return project ? project->absolutePath(project->output()) : QString();
}

// ---- Files ----

bool ZorvProjectWindow::open(QString file)
{
    // A relative name counts from the project, not from the process's working directory.
    const QString path = project && QDir::isRelativePath(file) ? project->absolutePath(file) : file;
    QByteArray bytes;
    QString errorText;
    // Read before the editor is touched, so a failure leaves the shown text as it was.
    if (!RegularFile::read(path, &bytes, &errorText)) {
        warn(tr("Open File"), tr("Cannot read %1: %2").arg(path, errorText));
        return false;
    }
    const int nul = bytes.indexOf('\0');
    // The text ends at the first zero byte; what follows it is not shown.
    if (nul >= 0)
        bytes.truncate(nul);
    ui->codeEditor->setPlainText(QString::fromUtf8(bytes));
    // Undo must not bring back the text of the file shown before.
    ui->codeEditor->document()->clearUndoRedoStacks();
    // The suffix, in either case, picks the tools: packages get XML colours without completion,
    // scripts get both script tools, and other files are plain text.
    if (file.endsWith(QLatin1String("zbsp"), Qt::CaseInsensitive)) {
        ui->codeEditor->setCompleter(nullptr);
        ui->codeEditor->setHighlighter(xmlHighlighter);
    } else if (file.endsWith(QLatin1String("zos"), Qt::CaseInsensitive)) {
        ui->codeEditor->setCompleter(completer);
        ui->codeEditor->setHighlighter(scriptHighlighter);
    } else {
        ui->codeEditor->setCompleter(nullptr);
        ui->codeEditor->setHighlighter(nullptr);
    }
    // Loaded text counts as unedited. currentFile is not set here: the caller does that once this
    // returns true.
    ui->codeEditor->document()->setModified(false);
    return true;
}

void ZorvProjectWindow::on_codeSelectorCombo_activated(int idx)
{
    const QString file = ui->codeSelectorCombo->itemText(idx);
    // Choosing the open file again does nothing, so its edits are neither asked about nor read
    // over.
    if (file == currentFile)
        return;
    // Runs while currentFile still names the old file, so the edits go where they belong. If the
    // user cancels or the write fails, the selector goes back to that file.
    if (!saveCurrentFile(false)) {
        const QSignalBlocker blocker(ui->codeSelectorCombo);
        ui->codeSelectorCombo->setCurrentIndex(ui->codeSelectorCombo->findText(currentFile));
        return;
    }
    if (!open(file)) {
        // The entry stays chosen, marked, with no file open: Remove acts on
        // it, and nothing typed can be saved under its name or another's.
        markUnreadable(idx, readProblem(file));
        showNoFile();
        return;
    }
    // The file may have become readable since it was marked.
    markUnreadable(idx, QString());
    // Set only after the text was loaded; any earlier, a save could put the old file's text under
    // the new name.
    currentFile = file;
    ui->codeEditor->setReadOnly(false);
}

void ZorvProjectWindow::showNoFile()
{
    ui->codeEditor->clear();
    ui->codeEditor->document()->setModified(false);
    // Read-only state and an empty currentFile go together: the first stops typing, the second
    // makes saveCurrentFile() a no-op.
    ui->codeEditor->setReadOnly(true);
    currentFile.clear();
    // Emptying the editor reports its document modified and never reports
    // it unmodified again: Save would stay offered with nothing to write.
    code_modificationChanged(false);
}

QString ZorvProjectWindow::readProblem(const QString &item) const
{
    // Needs an attached project. An empty result means the item can be read, and markUnreadable()
    // takes it in that sense.
    const QString path = project->absolutePath(item);
    QString reason;
    return RegularFile::isReadable(path, &reason) ? QString() : tr("Cannot read %1: %2").arg(path, reason);
}

void ZorvProjectWindow::markUnreadable(int index, const QString &problem)
{
    QComboBox *selector = ui->codeSelectorCombo;
    // An empty problem takes the mark off again, so callers can pass the result of readProblem()
    // straight on.
    if (problem.isEmpty()) {
        selector->setItemIcon(index, QIcon());
        selector->setItemData(index, QVariant(), Qt::ToolTipRole);
        return;
    }
    const QMaterialIcon *icons = QMaterialIcon::instance();
    selector->setItemIcon(index, icons->icon(QStringLiteral("error"), icons->color(QMaterialIcon::Error)));
    selector->setItemData(index, problem, Qt::ToolTipRole);
}

void ZorvProjectWindow::on_codeSaveTool_clicked()
{
    saveCurrentFile(true);
}

void ZorvProjectWindow::code_modificationChanged(bool changed)
{
    // This runs when a save clears the modified state too, not just on the first edit. compile()
    // therefore saves first and sets the flag afterwards.
    setCompiled(false);
    // A project with unsaved changes of its own stays modified whatever the editor does, so there
    // is nothing new to report.
    if (project && !project->isModified())
        emit projectModified(changed);
    ui->codeSaveTool->setEnabled(changed);
}

void ZorvProjectWindow::on_codeNewTool_clicked()
{
    if (!project)
        return;
    ZorvProjectDialog dialog;
    dialog.kind = ZorvProjectDialog::SaveFile;
    dialog.title = tr("Save As");
    dialog.directory = QFileInfo(project->filePath()).absolutePath();
    dialog.filter = ZorvProject::scriptFilter();
    const QStringList chosen = ask(dialog).files;
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    const QString file = chosen.first();
    // The project's own files are refused before anything is written: the
    // header would cut a listed script (or the package, or the project
    // file) down to a comment.
    if (project->isProjectFile(file)) {
        warn(tr("New File"),
             tr("File %1 is already part of project %2; nothing was written.")
                 .arg(QDir::toNativeSeparators(file), project->name()));
        return;
    }
    // Truncate empties an existing file of that name, which is why the project's own files were
    // turned away above.
    QFile output(file);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        warn(tr("New File"), tr("Cannot create file %1: %2").arg(output.fileName(), output.errorString()));
        return;
    }
    output.write(QStringLiteral("/*\n * Zorv Script %1\n * Project: %2\n * Created %3\n */\n\n")
                     .arg(QFileInfo(file).fileName(), projectName(),
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss")))
                     .toUtf8());
    output.close();
    // If the project does not take the file, it still stays on disk with its header.
    if (!project->addFiles(file, false)) {
        warn(tr("New File"), tr("Cannot add file to project"));
        return;
    }
    // The new script is listed but not opened; the editor stays with the file it has.
    ui->codeSelectorCombo->addItem(project->relativePath(file));
}

void ZorvProjectWindow::on_codeAddTool_clicked()
{
    if (!project)
        return;
    ZorvProjectDialog dialog;
    dialog.kind = ZorvProjectDialog::OpenFiles;
    dialog.title = tr("Add Files");
    dialog.directory = QFileInfo(project->filePath()).absolutePath();
    dialog.filter = ZorvProject::scriptFilter();
    bool refused = false;
    // A cancelled dialog gives no files, so neither the loop nor the warning runs. One refused
    // file does not stop the rest, and a single warning covers them all.
    for (const QString &file : ask(dialog).files) {
        // The package and the project file are the project's to write; a
        // listed script by another path would be two entries of one file.
        if (!project->isProjectFile(file) && project->addFiles(file, false))
            ui->codeSelectorCombo->addItem(project->relativePath(file));
        else
            refused = true;
    }
    if (refused)
        warn(tr("Add Files"), tr("Could not add some of the files to project"));
}

void ZorvProjectWindow::on_codeRemoveTool_clicked()
{
    // Acts on the chosen entry, which need not be open: an unreadable file can be removed too.
    // With no entry chosen the text is empty and nothing happens.
    const QString file = ui->codeSelectorCombo->currentText();
    if (!project || file.isEmpty())
        return;
    if (file == project->mainPath()) {
        warn(tr("Remove File"),
             tr("File %1 is the main script of project %2 and cannot be removed from it.").arg(file, project->name()));
        return;
    }
    // The package is listed by the project's "bsp", not among its files;
    // Configure chooses another.
    if (!project->bsp().isEmpty() && file == project->relativePath(project->bsp())) {
        warn(tr("Remove File"),
             tr("File %1 is the board support package of project %2 and cannot be removed from it.")
                 .arg(file, project->name()));
        return;
    }
    // Cancel in the question about the open file's edits ends the removal.
    if (!saveCurrentFile(false))
        return;
    ZorvProjectDialog dialog;
    dialog.kind = ZorvProjectDialog::Question;
    dialog.title = tr("Remove File");
    dialog.text = tr("Remove file %1 from project %2?<br>The file itself will not be deleted.")
                      .arg(project->absolutePath(file), project->name());
    dialog.buttons = QMessageBox::Yes | QMessageBox::No;
    // Any answer but Yes, or a refusal by the project, leaves the entry listed.
    if (ask(dialog).button != QMessageBox::Yes || !project->removeFiles(file))
        return;
    // The editor holds no file until one is chosen: nothing typed now could
    // be saved over the removed file, which stays on disk as it is. Nor is
    // any entry shown chosen over the empty editor.
    showNoFile();
    // showNoFile() did not touch the selector, so the current index is still that of the removed
    // file.
    ui->codeSelectorCombo->removeItem(ui->codeSelectorCombo->currentIndex());
    ui->codeSelectorCombo->setCurrentIndex(-1);
}

// ---- Board support package ----

void ZorvProjectWindow::validateBsp()
{
    // Starts from having no package, so each early return below leaves the button disabled and
    // bspModel null.
    ui->projectBspButton->setEnabled(false);
    delete bspModel;
    bspModel = nullptr;
    // A project without a package is not an error and brings no warning.
    if (!project || project->bsp().isEmpty())
        return;
    const QString path = project->absolutePath(project->bsp());
    QString notReadable;
    // Tested before parsing, so a file that cannot be read is reported with that reason and not as
    // bad content.
    if (!RegularFile::isReadable(path, &notReadable)) {
        warn(tr("Board Support Package"),
             tr("The board support package for this project is invalid!\nPackage: %1\nError: %2")
                 .arg(project->bsp(), tr("Cannot read %1: %2").arg(path, notReadable)));
        return;
    }
    auto *model = new zorv::Bsp;
    std::string errorText;
    if (model->load(path.toUtf8().constData(), &errorText)) {
        // On success the window owns the model through bspModel; on failure it is deleted below,
        // before the warning.
        bspModel = model;
        completer->setBsp(bspModel);
        ui->projectBspButton->setEnabled(true);
        return;
    }
    delete model;
    warn(tr("Board Support Package"),
         tr("The board support package for this project is invalid!\nPackage: %1\nError: %2")
             .arg(project->bsp(), QString::fromUtf8(errorText.c_str())));
}

void ZorvProjectWindow::on_projectBspButton_clicked()
{
    if (!bspModel)
        return;
    ZorvProjectBSPView view(this);
    // Text picked in the view goes through insert(), which refuses it when no file is open for
    // editing.
    connect(&view, &ZorvProjectBSPView::insert, this, &ZorvProjectWindow::insert);
    view.setBsp(bspModel);
    DialogHook::exec(&view);
}

// ---- Build ----

void ZorvProjectWindow::setCompiled(bool on)
{
    // Sends the signal only on a real change, so callers may set the same state repeatedly.
    if (compiled == on)
        return;
    compiled = on;
    emit compiledChanged(on);
}

void ZorvProjectWindow::compile()
{
    // The build gets the saving step as a callback. It writes the open file without a question and
    // returns false when that fails, so the build can tell that the disk does not hold the edited
    // text.
    const ZorvProjectBuild::Outcome outcome =
        ZorvProjectBuild::run(project, bspModel, {flashLimit, ramLimit}, [this] {
            if (!saveCurrentFile(true))
                return false;
            ui->codeEditor->document()->setModified(false);
            return true;
        });
    if (!outcome.warning.isEmpty())
        warn(tr("Compiler"), outcome.warning);
    // The build's lines are passed on in order; each kind other than Information goes out as an
    // error.
    for (const ZorvProjectBuild::Line &line : outcome.lines) {
        if (line.kind == ZorvProjectBuild::Line::Information)
            emit information(line.text);
        else
            emit error(line.text);
    }
    // The one place that sets the flag. It comes after the build's save, whose change of the
    // modified state clears it.
    if (outcome.ok)
        setCompiled(true);
    // Sent for failed builds too, so a listener that waits for the end of a build is not left
    // waiting.
    emit compilationFinished(outcome.ok);
}

QByteArray ZorvProjectWindow::binary() const
{
    // Read from the output file at each call, not kept in memory; without a project the result is
    // empty.
    return project ? project->readItem(project->output()) : QByteArray();
}

QByteArray ZorvProjectWindow::uploadImage() const
{
    return ZorvProjectBuild::uploadImage(binary());
}

void ZorvProjectWindow::setMemoryLimits(quint32 flash, quint32 ram)
{
    // Kept for the next compile(), which hands both to the build.
    flashLimit = flash;
    ramLimit = ram;
}

// ---- Editor commands and settings ----

void ZorvProjectWindow::copy()
{
    ui->codeEditor->copy();
}

void ZorvProjectWindow::cut()
{
    ui->codeEditor->cut();
}

void ZorvProjectWindow::paste()
{
    ui->codeEditor->paste();
}

void ZorvProjectWindow::insert(QString text)
{
    // insertPlainText would write into a read-only editor too.
    if (checkEditable())
        ui->codeEditor->insertPlainText(text);
}

bool ZorvProjectWindow::checkEditable()
{
    // All three must hold: a project, an open file and an editor that accepts changes. The warning
    // is given here, so a caller just skips its work on false.
    if (project && !currentFile.isEmpty() && !ui->codeEditor->isReadOnly())
        return true;
    warn(tr("Insert"), tr("No file is open for editing; nothing was inserted."));
    return false;
}

void ZorvProjectWindow::setProjectDebug(bool on)
{
    if (project)
        project->setFlag(QLatin1String("debug"), on);
}

void ZorvProjectWindow::setProjectOptimize(bool on)
{
    // Stored as the text "1" or "0", the form that ZorvProjectEditor writes as well.
    if (project)
        project->setValue(QStringLiteral("optimize"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

void ZorvProjectWindow::applySettings()
{
    using namespace Preferences;
    QSettings settings;
    const int theme = EditorTheme.read(settings);
    // 2 means dark and 1 means light; any other value follows isDarkMode().
    const bool dark = theme == 2 || (theme != 1 && isDarkMode());
    ui->codeEditor->setSyntaxStyle(dark ? QSyntaxStyle::darkStyle() : QSyntaxStyle::defaultStyle());
    ui->codeEditor->setAutoParentheses(EditorAutoParentheses.read(settings));
    ui->codeEditor->setTabReplace(EditorUseSpaces.read(settings));
    ui->codeEditor->setTabReplaceSize(EditorTabWidth.read(settings));
    ui->codeEditor->setAutoIndentation(EditorAutoIndent.read(settings));
    ui->codeEditor->setWordWrap(EditorWordWrap.read(settings));
    ui->codeEditor->setVisualizeSpaces(EditorVisualizeSpaces.read(settings));
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A family stored empty keeps the system's fixed font.
    const QString family = EditorFont.read(settings);
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPointSize(EditorFontSize.read(settings));
    ui->codeEditor->setFont(font);
    // Kept for showFindReplace() and eventFilter(): when on, Ctrl+F closes an open find bar and
    // Escape leaves it alone.
    findToggle = EditorFindToggle.read(settings);
}

// ---- Project menu ----

void ZorvProjectWindow::showProjectSchematic()
{
    if (!project)
        return;
    const QString name = project->schematic();
    // A missing schematic is reported through the error() signal, not in a message box.
    if (name.isEmpty()) {
        emit error(tr("Project %1 does not have an attached schematic").arg(project->name()));
        return;
    }
    schematicViewer->load(project->absolutePath(name));
    schematicViewer->show();
}

void ZorvProjectWindow::showProjectHexview()
{
    if (!project)
        return;
    // Edits since the last build have cleared the flag, so the view does not show an image older
    // than the text.
    if (!compiled) {
        warn(tr("Compiler"), tr("Project has not been built"));
        return;
    }
    ZorvProjectHexview view(this);
    view.setBinary(uploadImage(), project->name());
    DialogHook::exec(&view);
}

void ZorvProjectWindow::showProjectLocation()
{
    if (!project)
        return;
    QDesktopServices::openUrl(projectLocationUrl());
}

QUrl ZorvProjectWindow::projectLocationUrl() const
{
    // A local-file URL keeps "#", "?" and blanks of the path as they are;
    // parsed as URL text they would start a fragment or a query.
    return project ? QUrl::fromLocalFile(QFileInfo(project->filePath()).absolutePath()) : QUrl();
}

void ZorvProjectWindow::showProjectOptions()
{
    if (!project)
        return;
    ZorvProjectEditor editor(this);
    // Fills the dialog's fields; the project is not changed before apply() below, so Cancel needs
    // no undoing.
    editor.setProject(project);
    if (DialogHook::exec(&editor) != QDialog::Accepted)
        return;
    // Edits to the open package are saved or dropped before another package
    // takes its place; Cancel leaves the project as it was.
    const QString packageBefore = project->bsp();
    // Taken before apply(), after which the project names the new package. The relative form is
    // the one the selector lists.
    const QString packageItem = packageBefore.isEmpty() ? QString() : project->relativePath(packageBefore);
    // Asks only when the package is to change and is also the open file. The save question comes
    // last in the condition, so it does not appear in other cases.
    if (editor.changesPackage() && !currentFile.isEmpty() && currentFile == packageItem && !saveCurrentFile(false))
        return;
    editor.apply();
    // The package, the defines, the options or the output may have changed:
    // the image built before is not this configuration's to upload.
    setCompiled(false);
    ui->projectNameLabel->setText(project->name());
    // The package can change in two ways. If the project names another file, its entry in the
    // selector has to follow; if a file of the same name was replaced, the entry stays and only
    // the open text may be out of date.
    if (project->bsp() != packageBefore) {
        showPackageEntry(packageItem);
    } else {
        // The editor shows what is on disk now, so no later save puts the
        // replaced package back.
        const QString replaced = editor.replacedPackage();
        if (!replaced.isEmpty() && !currentFile.isEmpty() && project->absolutePath(currentFile) == replaced)
            open(currentFile);
    }
    // Needed even when the package kept its name, since its content may be new.
    validateBsp();
}

void ZorvProjectWindow::showPackageEntry(const QString &oldItem)
{
    QComboBox *selector = ui->codeSelectorCombo;
    const QString item = project->relativePath(project->bsp());
    // The old package's entry is renamed in place. If there was no package before, or it is not
    // listed, the new one is added at the end.
    int index = oldItem.isEmpty() ? -1 : selector->findText(oldItem);
    if (index < 0) {
        selector->addItem(item);
        index = selector->count() - 1;
    } else {
        selector->setItemText(index, item);
    }
    markUnreadable(index, readProblem(item));
    // The package that was open went out of the project: its entry now
    // opens the new one.
    if (currentFile.isEmpty() || currentFile != oldItem)
        return;
    // The old text must not stay in the editor under the new package's name, so a failed read
    // leaves no file open.
    if (open(item))
        currentFile = item;
    else
        showNoFile();
}

// ---- Key handling ----

bool ZorvProjectWindow::eventFilter(QObject *watched, QEvent *event)
{
    const bool inEditor = watched == ui->codeEditor;
    if (!inEditor && watched != ui->codeFindReplaceWidget)
        return QWidget::eventFilter(watched, event);
    // Other events of the two widgets pass through; returning true below means the key is used up
    // and the widget does not see it.
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Escape) {
        // Escape closes the find bar first and asks to hide the window on the next press. With
        // findToggle on, or the bar already closed, it asks at once.
        if (!findToggle && ui->codeFindReplaceWidget->isVisible()) {
            ui->codeFindReplaceWidget->hide();
            ui->codeEditor->setFocus();
        } else {
            emit hideRequested();
        }
        return true;
    }
    // The shortcuts work from the editor only. Ctrl is tested as one bit, so Ctrl+Shift+S counts
    // as Ctrl+S.
    if (!inEditor || !(key->modifiers() & Qt::ControlModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_B:
        compile();
        return true;
    case Qt::Key_F:
        // Delayed until the event loop runs again, because it moves the focus away from the editor
        // whose key press is still being handled.
        QTimer::singleShot(0, this, &ZorvProjectWindow::showFindReplace);
        return true;
    case Qt::Key_N:
        on_codeNewTool_clicked();
        return true;
    case Qt::Key_O:
        on_codeAddTool_clicked();
        return true;
    case Qt::Key_S:
        // Saves the open file alone; the project file is written by saveProject().
        saveCurrentFile(true);
        return true;
    default:
        return false;
    }
}

// ---- Find and replace ----

void ZorvProjectWindow::showFindReplace()
{
    if (findToggle && ui->codeFindReplaceWidget->isVisible()) {
        ui->codeFindReplaceWidget->hide();
        ui->codeEditor->setFocus(Qt::OtherFocusReason);
        return;
    }
    ui->codeFindReplaceWidget->show();
    {
        // Setting the text would start a search through textChanged(). With signals blocked there
        // is just one search, started by the last line of this method.
        const QSignalBlocker blocker(ui->codeFindEdit);
        const QString selected = ui->codeEditor->textCursor().selectedText();
        // Without a selection the previous search text stays in the field.
        if (!selected.isEmpty())
            ui->codeFindEdit->setText(selected);
    }
    ui->codeFindEdit->setFocus(Qt::OtherFocusReason);
    // Selected, so typing replaces the old search text.
    ui->codeFindEdit->selectAll();
    on_codeFindEdit_textChanged(ui->codeFindEdit->text());
}

void ZorvProjectWindow::on_codeFindEdit_textChanged(QString text)
{
    // Runs on each change of the field and once when showFindReplace() opens the bar.
    finder.searchAsTyped(text);
}

void ZorvProjectWindow::on_codeFindNextButton_clicked()
{
    // The text is read from the field at each press, so it is right even after showFindReplace()
    // filled the field with signals blocked.
    finder.next(ui->codeFindEdit->text());
}

void ZorvProjectWindow::on_codeFindPrevButton_clicked()
{
    finder.previous(ui->codeFindEdit->text());
}

void ZorvProjectWindow::on_codeReplaceButton_clicked()
{
    finder.replace(ui->codeFindEdit->text(), ui->codeReplaceEdit->text());
}

void ZorvProjectWindow::on_codeReplaceAllButton_clicked()
{
    finder.replaceAll(ui->codeFindEdit->text(), ui->codeReplaceEdit->text());
}

// ---- Temporary files ----

QString ZorvProjectWindow::temporaryFileName(const QString &name) const
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
    // An empty name tells the caller that there is no place for the file; the same goes for a
    // directory that cannot be made.
    if (locations.isEmpty())
        return QString();
    const QString directory = locations.first();
    if (!QDir().mkpath(directory))
        return QString();
    // The number is padded to three digits: "blink" gives "__zorvide_temp_blink_000", then "_001"
    // if that exists, and 1000 follows 999. The file is not created here, so a second call before
    // the caller creates it returns the same name.
    for (int counter = 0;; ++counter) {
        const QString candidate = directory + QDir::separator() + QStringLiteral("__zorvide_temp_") + name
                                  + QLatin1Char('_') + QStringLiteral("%1").arg(counter, 3, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

void ZorvProjectWindow::removeTemporaryFiles()
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
    if (locations.isEmpty())
        return;
    QDir directory(locations.first());
    if (!directory.exists())
        return;
    // The pattern has to match the prefix used in temporaryFileName(). Subdirectories are left
    // alone, as QDir::Files lists files only.
    for (const QString &file : directory.entryList({QStringLiteral("__zorvide_temp_*")}, QDir::Files))
        directory.remove(file);
}
