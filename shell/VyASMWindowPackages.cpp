// Main window: export and import of project packages.
#include "VyASMWindow.h"

#include "DialogHook.h"
#include "Preferences.h"
#include "ProjectPackage.h"
#include "VyASMWindowForm.h"
#include "ZorvProject.h"
#include <QTextEdit>
#include "ZorvProjectWindow.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Only marked for translation here, since a constant is set up before any translator is loaded;
// tr(kFilter) looks the text up when a dialog opens. The context must stay the window's class name
// for that lookup to succeed.
const char kFilter[] = QT_TRANSLATE_NOOP("VyASMWindow", "Zorv Package (*.zip)");
} // namespace

void VyASMWindow::on_actionExport_Script_triggered()
{
    ZorvProjectWindow *page = ui->projectPage;
    if (!page->project) {
        logError(tr("No active project to export"));
        return;
    }
    const QString name = page->projectName();
    // The package holds the project file as stored and the files the project
    // lists: with changes to the project not saved yet, the two disagree (a
    // file listed but not packed, a package named but not packed).
    if (page->project->isModified()) {
        logError(tr("Export failed - project %1 has changes that are not saved; save it first").arg(name));
        return;
    }
    // Starts in the folder last used for import or export, or in the home folder the first time,
    // with the project's name as file name.
    const QString suggested = settings.value(QStringLiteral("ImportExport"), QDir::homePath()).toString() +
                              QDir::separator() + name + QStringLiteral(".zip");
    const QString fileName = DialogHook::getSaveFileName(this, tr("Export as"), suggested, tr(kFilter));
    if (fileName.isEmpty())
        return;
    // Stored as soon as a file is chosen, so the folder is remembered even if writing fails.
    settings.setValue(QStringLiteral("ImportExport"), QFileInfo(fileName).absolutePath());

    const ProjectPackage::Contents contents = ProjectPackage::collect(*page->project, name);
    const auto info = [this](const QString &text) { logInfo(text); };
    const auto error = [this](const QString &text) { logError(text); };
    // Messages come through the two callbacks, so nothing more is logged here on failure.
    if (!ProjectPackage::write(fileName, contents, info, error))
        return;
    if (contents.skipped > 0)
        logInfo(tr("Project %1 contains external files which have not been exported").arg(name));
    logInfo(tr("Project %1 exported").arg(name));
}

// The manifest is read before anything is unpacked, because the name in it decides the target
// folder and whether the user has to choose one.
void VyASMWindow::on_actionImport_Script_triggered()
{
    const QString fileName = DialogHook::getOpenFileName(
        this, tr("Import Project"), settings.value(QStringLiteral("ImportExport"), QDir::homePath()).toString(),
        tr(kFilter));
    if (fileName.isEmpty())
        return;
    settings.setValue(QStringLiteral("ImportExport"), QFileInfo(fileName).absolutePath());

    ProjectPackage::Manifest manifest;
    QString errorText;
    if (!ProjectPackage::readManifest(fileName, &manifest, &errorText)) {
        logError(errorText);
        return;
    }

    const QString base = Preferences::ProjectDirectory.read(settings);
    QString target = base + QDir::separator() + manifest.name;
    // The default folder is taken only if a project directory is set, the name is plain enough to
    // be a single folder, and nothing exists there yet. With base /work and name Blink the target
    // is /work/Blink; if that exists, the user is asked.
    const bool useDefault =
        !base.isEmpty() && ProjectPackage::isPlainName(manifest.name) && !QFileInfo::exists(target);
    if (!useDefault) {
        // The chosen folder itself becomes the target; no subfolder with the project's name is
        // added.
        target = DialogHook::getExistingDirectory(this, tr("Import to"), base);
        if (target.isEmpty())
            return;
    }

    const auto info = [this](const QString &text) { logInfo(text); };
    const auto error = [this](const QString &text) { logError(text); };
    // Refers to the local target, so it must not outlive this function.
    const auto confirmReplace = [this, &target](const QStringList &existing) {
        constexpr int shownFiles = 10;
        QStringList shown = existing.mid(0, shownFiles);
        // Keeps the question short: 13 existing files show 10 names and a line for 3 more, while
        // exactly 10 show no extra line.
        if (existing.size() > shownFiles)
            shown << tr("and %1 more").arg(existing.size() - shownFiles);
        // No is the default, and anything but Yes counts as a refusal.
        return DialogHook::question(this, tr("Import Project"),
                                    tr("The folder %1 already holds files of this package:\n%2\n\nReplace them?")
                                        .arg(QDir::toNativeSeparators(target), shown.join(QLatin1Char('\n'))),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    if (!ProjectPackage::extract(fileName, target, manifest.name, info, error, ProjectPackage::Limits(),
                                 confirmReplace))
        return;

    const QString projectPath = target + QDir::separator() + manifest.project;
    // The manifest names the project file separately from the project, so unpacking can succeed
    // without that file being there.
    if (!QFileInfo::exists(projectPath)) {
        logError(tr("Project %1 imported, but the project file %2 does not exist").arg(manifest.name, manifest.project));
        return;
    }
    logInfo(tr("Successfully imported project %1").arg(manifest.name));
    // A project already open is left alone; the imported one then just lies on disk.
    if (!ui->projectPage->project)
        openProject(projectPath);
}
