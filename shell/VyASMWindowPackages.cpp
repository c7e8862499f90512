// Main window: project packages (not built yet; empty bodies).
#include "VyASMWindow.h"

void VyASMWindow::on_actionImport_Script_triggered() {}
void VyASMWindow::on_actionExport_Script_triggered() {}
