// Main window: project actions. The project window and the project model do
// the project work; here is when to call them, what to enable afterwards and
// what the user is told.
#include "VyASMWindow.h"

#include "DialogHook.h"
#include "VyASMDebugger.h"
#include "VyASMWindowForm.h"
#include "VyGPIOSetupHelper.h"
#include "ZorvMissingFileQuestion.h"
#include "ZorvProject.h"
#include "ZorvProjectCreator.h"
#include "ZorvProjectWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QMenu>
#include <QStatusBar>

QMenu *VyASMWindow::recentMenu() const
{
    return ui->actionOpen_Script->menu();
}

bool VyASMWindow::openProject(const QString &requested)
{
    ZorvProjectWindow *projectWindow = ui->projectPage;
    // A recent entry whose file has gone does nothing.
    if (!requested.isEmpty() && !QFileInfo::exists(requested))
        return false;
    // Leaving the open project asks what closing it asks, before another
    // project file is read (it may be this one, just saved): Discard and
    // Cancel write nothing.
    if (!projectWindow->saveBeforeClose())
        return false;
    QString path = requested;
    if (path.isEmpty()) {
        path = DialogHook::getOpenFileName(this, tr("Open Project"), ZorvProject::projectsDirectory(),
                                           ZorvProject::projectFilter());
        if (path.isEmpty())
            return false;
    }
    if (!QFileInfo::exists(path))
        return false;

    auto *project = new ZorvProject;
    connect(project, &ZorvProject::error, this, &VyASMWindow::logError);
    // A listed script that is gone is the user's to locate or drop; the
    // answers change only the project in memory.
    ZorvMissingFileQuestion missingFiles(this);
    missingFiles.askFor(project);
    const bool loaded = project->load(path);
    project->setResolver(nullptr, QString());
    if (!loaded) {
        delete project;
        // The user's Cancel in a question needs no warning.
        if (!missingFiles.gaveUp())
            DialogHook::warning(this, tr("Open Project"),
                                tr("Project %1 could not be opened").arg(QFileInfo(path).fileName()));
        return false;
    }
    disconnect(project, &ZorvProject::error, this, &VyASMWindow::logError);
    // Its questions were asked above.
    projectWindow->detachProject();
    const bool accepted = projectWindow->setProject(project);
    if (accepted) {
        ui->vydbgPage->setProject(project);
        updateHalPeripherals();
    } else {
        delete project;
    }
    ui->actionBuild->setEnabled(true);
    ui->actionUpload->setEnabled(false);
    addRecentFile(path);
    return accepted;
}

void VyASMWindow::addRecentFile(const QString &path)
{
    QMenu *menu = recentMenu();
    if (!menu || menu->actions().isEmpty())
        return;
    QAction *clear = menu->actions().last();
    QStringList list = clear->data().toStringList();
    const int index = list.indexOf(path);
    if (index == 0)
        return;
    QAction *first = menu->actions().first();
    if (index > 0) {
        QAction *entry = menu->actions().at(index);
        if (entry != first) {
            menu->removeAction(entry);
            menu->insertAction(first, entry);
        }
        list.removeAll(path);
    } else {
        auto *entry = new QAction(path, menu);
        entry->setData(path);
        connect(entry, &QAction::triggered, this, &VyASMWindow::codeOpenRecentAction);
        menu->insertAction(first, entry);
    }
    list.prepend(path);
    clear->setData(QVariant(list));
}

void VyASMWindow::codeOpenRecentAction()
{
    auto *entry = qobject_cast<QAction *>(sender());
    if (!entry)
        return;
    const QString path = entry->data().toString();
    if (!path.isEmpty())
        openProject(path);
}

void VyASMWindow::codeOpenRecentClear()
{
    QMenu *menu = recentMenu();
    if (!menu || menu->actions().isEmpty())
        return;
    QAction *clear = menu->actions().last();
    const int count = clear->data().toStringList().size();
    for (int i = 0; i < count; ++i) {
        QAction *entry = menu->actions().first();
        menu->removeAction(entry);
        delete entry;
    }
    clear->setData(QVariant(QStringList()));
    settings.setValue(QStringLiteral("Editor/RecentFiles"), QVariant(QStringList()));
}

void VyASMWindow::on_actionNew_Script_triggered()
{
    ZorvProjectWindow *projectWindow = ui->projectPage;
    // Asked before the creator writes anything, as closing the project asks.
    if (!projectWindow->saveBeforeClose())
        return;
    ZorvProjectCreator creator(this);
    if (DialogHook::exec(&creator) != QDialog::Accepted)
        return;

    QString script = creator.scriptPath();
    const QFileInfo scriptInfo(script);
    if (scriptInfo.isAbsolute() && QDir(scriptInfo.absolutePath()) != QDir(creator.projectDirectory())) {
        // A script from elsewhere is copied in as the project's main script.
        const QString destination =
            creator.projectDirectory() + QDir::separator() + QStringLiteral("main.zos");
        if (!QFile::copy(script, destination)) {
            DialogHook::warning(this, tr("Create Project"), tr("Cannot copy %1 to %2").arg(script, destination));
            return;
        }
        script = destination;
    }

    ZorvProject *project =
        ZorvProject::create(script, QStringList(), creator.projectName(), creator.author(), creator.bsp());
    connect(project, &ZorvProject::error, this, &VyASMWindow::logError);
    if (!project->save(creator.projectFilePath(), QJsonDocument::Indented)) {
        DialogHook::warning(this, tr("Create Project"), tr("Cannot create project at %1").arg(creator.projectName()));
        delete project;
        return;
    }
    disconnect(project, &ZorvProject::error, this, &VyASMWindow::logError);
    ui->actionBuild->setEnabled(true);
    ui->actionUpload->setEnabled(false);
    projectWindow->detachProject();
    if (!projectWindow->setProject(project)) {
        delete project;
        return;
    }
    ui->vydbgPage->setProject(project);
    addRecentFile(creator.projectFilePath());
    updateHalPeripherals();
}

void VyASMWindow::on_actionSave_Script_triggered()
{
    if (ui->projectPage->saveProject())
        statusBar()->showMessage(tr("%1 saved").arg(ui->projectPage->projectName()), 10000);
}

void VyASMWindow::on_actionSave_Script_As_triggered()
{
    // Not offered in this design: the action sits in no menu or tool bar.
}

void VyASMWindow::on_actionClose_Script_triggered()
{
    ui->projectPage->closeProject();
    // Cancelled at a question, the project stays open, and with it the
    // debugger's sources and the HAL console.
    if (ui->projectPage->project)
        return;
    ui->vydbgPage->clearProject();
    ui->msgHalGroup->setEnabled(false);
}

bool VyASMWindow::settleProjectBeforeExit()
{
    return ui->projectPage->saveBeforeClose();
}

void VyASMWindow::on_actionBuild_triggered()
{
    ui->projectPage->compile();
}

void VyASMWindow::project_modified(bool on)
{
    ui->actionSave_Script->setEnabled(on);
}

void VyASMWindow::project_compiled(bool on)
{
    // As the device's state allows (updateRunActions): also while debugging.
    ui->actionUpload->setEnabled(on && messenger && vmRunState != VmUnknown);
}

void VyASMWindow::project_compilationFinished(bool)
{
    ui->actionLog->setChecked(true);
}

void VyASMWindow::on_actionGPIO_Helper_triggered()
{
    ZorvProject *project = ui->projectPage->project;
    if (!project) {
        statusBar()->showMessage(tr("No active project"), 3000);
        return;
    }
    QString bsp = project->property("bsp").toString();
    bsp = bsp.mid(bsp.lastIndexOf(QLatin1Char('/')) + 1);
    bsp = bsp.mid(bsp.lastIndexOf(QLatin1Char('\\')) + 1);
    if (bsp != QLatin1String("Emulator.zbsp") && bsp != QLatin1String("STM32F0.zbsp")) {
        DialogHook::warning(this, tr("GPIO Helper"),
                            tr("This tool can only be used with projects based on emulator or STM32F0 board support "
                               "packages"));
        return;
    }
    // The code would have nowhere to go (a script that cannot be read is chosen).
    if (!ui->projectPage->checkEditable())
        return;
    VyGPIOSetupHelper helper(this);
    helper.setPinMap(gpioMap);
    if (DialogHook::exec(&helper) == QDialog::Accepted)
        ui->projectPage->insert(helper.code());
}

void VyASMWindow::on_actionOpen_Script_triggered()
{
    openProject(QString());
}
