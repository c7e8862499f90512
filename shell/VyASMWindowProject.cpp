// Main window: project actions (not built yet; empty bodies).
#include "VyASMWindow.h"

bool VyASMWindow::openProject(const QString &) { return false; }
void VyASMWindow::on_actionBuild_triggered() {}
void VyASMWindow::on_actionGPIO_Helper_triggered() {}
void VyASMWindow::project_modified(bool) {}
void VyASMWindow::project_compiled(bool) {}
void VyASMWindow::project_compilationFinished(bool) {}
void VyASMWindow::on_actionNew_Script_triggered() {}
void VyASMWindow::on_actionOpen_Script_triggered() {}
void VyASMWindow::on_actionClose_Script_triggered() {}
void VyASMWindow::codeOpenRecentAction() {}
void VyASMWindow::codeOpenRecentClear() {}
void VyASMWindow::on_actionSave_Script_triggered() {}
void VyASMWindow::on_actionSave_Script_As_triggered() {}
