// Main window: chat (not built yet; empty bodies).
#include "VyASMWindow.h"

#include "VyHalPacket.h"

void VyASMWindow::on_chatAddressTool_clicked() {}
void VyASMWindow::on_chatSendTool_clicked() {}
void VyASMWindow::on_chatSaveTool_clicked() {}
void VyASMWindow::on_chatClearTool_clicked() {}
bool VyASMWindow::checkChatReceipt(const VyHalPacket &) { return false; }
void VyASMWindow::receiveChatMessage(const VyHalPacket &) {}
