// Main window: debug control (not built yet; empty bodies).
#include "VyASMWindow.h"

void VyASMWindow::on_actionContinue_triggered() {}
void VyASMWindow::on_actionRestart_Debugging_triggered() {}
void VyASMWindow::on_actionStart_Debugging_triggered() {}
void VyASMWindow::on_actionDebug_Step_triggered() {}
void VyASMWindow::on_actionDebug_Next_triggered() {}
void VyASMWindow::on_actionInterrupt_triggered() {}
void VyASMWindow::on_vydbgPage_syncRam() {}
void VyASMWindow::disasm_finished(bool) {}
void VyASMWindow::emulator_finished(bool, int) {}
void VyASMWindow::startDisassembly() {}
