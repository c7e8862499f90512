// Main window: message page (not built yet; empty bodies).
#include "VyASMWindow.h"

#include "VyHalPacket.h"

void VyASMWindow::setupMessagePage() {}
void VyASMWindow::on_msgZorvSendButton_clicked() {}
void VyASMWindow::on_msgZorvTypeCombo_currentIndexChanged(int) {}
void VyASMWindow::on_msgMcSendButton_clicked() {}
void VyASMWindow::on_msgMcHexRadio_toggled(bool) {}
void VyASMWindow::on_msgHalPeriphCombo_currentIndexChanged(int) {}
void VyASMWindow::on_msgHalGetButton_clicked() {}
void VyASMWindow::on_msgHalSetButton_clicked() {}
void VyASMWindow::on_msgHalReadButton_clicked() {}
void VyASMWindow::on_msgHalWriteButton_clicked() {}
void VyASMWindow::on_msgHalTransceiveButton_clicked() {}
void VyASMWindow::on_msgHalHexRadio_toggled(bool) {}
void VyASMWindow::showMcReply(const VyHalPacket &) {}
void VyASMWindow::showHalReply(const VyHalPacket &) {}
void VyASMWindow::showDeviceText(const QByteArray &, bool) {}
