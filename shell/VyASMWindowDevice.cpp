// Main window: device connection and device commands (not built yet; empty bodies).
#include "VyASMWindow.h"

#include "VyHalPacket.h"

void VyASMWindow::on_actionConnect_triggered() {}
void VyASMWindow::usb_connected(bool) {}
void VyASMWindow::usb_post_connected() {}
void VyASMWindow::usb_disconnected() {}
void VyASMWindow::on_actionReboot_Device_triggered() {}
void VyASMWindow::on_actionReset_Device_triggered() {}
void VyASMWindow::on_actionUSB_ModeSwitch_triggered() {}
void VyASMWindow::on_actionFirmware_Update_triggered() {}
void VyASMWindow::on_actionTime_Sync_triggered() {}
void VyASMWindow::msg_ready() {}
void VyASMWindow::msg_timeout() {}
void VyASMWindow::ping_timeout() {}
void VyASMWindow::displayCfgInfo() {}
void VyASMWindow::dispatchPacket(const VyHalPacket &) {}
bool VyASMWindow::sendCommand(quint8, quint16, const QByteArray &) { return false; }
void VyASMWindow::restorePollInterval() {}
void VyASMWindow::ignoreReply(quint16, const uchar *, int, NextRequest *) {}
void VyASMWindow::reportReadError(const QString &) {}
void VyASMWindow::reportWriteError(const QString &) {}
void VyASMWindow::reportTransmissionError(const QString &) {}
void VyASMWindow::updateDeviceActions() {}
void VyASMWindow::connectionEstablished() {}
void VyASMWindow::setDeviceClock() {}
void VyASMWindow::handleInfoReply(quint16, const uchar *, int, NextRequest *) {}
