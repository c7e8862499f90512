// Main window: script upload and run control (not built yet; empty bodies).
#include "VyASMWindow.h"

void VyASMWindow::on_actionUpload_triggered() {}
void VyASMWindow::on_actionLaunch_triggered() {}
