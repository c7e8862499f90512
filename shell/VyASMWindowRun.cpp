// Main window: script upload and run control. The script information
// replies that end the connection sequence are here; the upload and run
// actions are not built yet (empty bodies).
#include "VyASMWindow.h"

#include "VyASMWindowForm.h"
#include "VyDeviceProtocol.h"
#include "ZorvProjectWindow.h"

#include <QAction>

using namespace VyDevice;

void VyASMWindow::on_actionUpload_triggered() {}
void VyASMWindow::on_actionLaunch_triggered() {}

bool VyASMWindow::nextScriptChunk(NextRequest *next)
{
    if (writeOffset < quint32(scriptImage.size())) {
        next->send = true;
        next->command = CmdScriptChunk;
        next->argument = quint16(writeOffset);
        next->data = scriptImage.mid(int(writeOffset), MaxChunk);
        writeOffset += quint32(next->data.size());
        return true;
    }
    if (scriptSize != 0)
        ui->actionLaunch->setEnabled(true);
    return false;
}

void VyASMWindow::requestVmState(NextRequest *next)
{
    next->send = true;
    next->command = CmdVmState;
    next->argument = 0;
    next->data.clear();
}

void VyASMWindow::handleScriptSizeReply(quint16 argument, const uchar *data, int length, NextRequest *next)
{
    if (operationState != ScriptInfo) {
        restorePollInterval();
        return;
    }
    if (argument == 1) {
        if (length == 4) {
            scriptSize = readU32(reinterpret_cast<const char *>(data));
            requestVmState(next);
            return;
        }
        vmRunState = VmUnknown;
        operationState = Idle;
        progressHide();
        next->done = true;
        updateDeviceActions();
        reportReadError(QString::fromLatin1("'Script binary size' packet must contain exactly 4 bytes"));
        return;
    }
    // VM flags: the last step of the connection sequence. A halted script
    // ends it as normally as a running one, only the state differs.
    const bool halted = (capabilities & CapScripts) && scriptSize != 0 && length == 4 &&
                        (readU32(reinterpret_cast<const char *>(data)) & VmHaltedFlag);
    connectionEstablished();
    progressHide();
    operationState = Idle;
    restorePollInterval();
    vmRunState = halted ? VmHalted : VmRunning;
    updateDeviceActions();
    next->done = true;
}

void VyASMWindow::handleVmStateReply(quint16 argument, const uchar *data, int length, NextRequest *next)
{
    if (argument != 0 || operationState != ScriptInfo) {
        restorePollInterval();
        return;
    }
    if (length != 16) {
        vmRunState = VmUnknown;
        operationState = Idle;
        progressHide();
        updateDeviceActions();
        next->done = true;
        reportReadError(QString::fromLatin1("'ASM VM' packet must contain exactly 16 bytes"));
        return;
    }
    const char *bytes = reinterpret_cast<const char *>(data);
    const quint32 ramSize = readU32(bytes + 8);
    ui->projectPage->setMemoryLimits(scriptRoom, ramSize);
    if (scriptSize == 0) {
        connectionEstablished();
        logInfo(tr("The device does not have a script"));
        operationState = Idle;
        progressHide();
        restorePollInterval();
        vmRunState = VmHalted;
        updateDeviceActions();
        next->done = true;
        return;
    }
    logInfo(tr("The device script occupies %1 bytes").arg(scriptSize));
    next->send = true;
    next->command = CmdScriptInfo;
    next->argument = 0;
}

// Upload, run and debugger replies: not built yet.
void VyASMWindow::handleScriptWriteReply(quint16, const uchar *, int, NextRequest *) { restorePollInterval(); }
void VyASMWindow::handleVmControlReply(quint16, const uchar *, int, NextRequest *) { restorePollInterval(); }
void VyASMWindow::handleRegistersReply(quint16, const uchar *, int, NextRequest *) { restorePollInterval(); }
void VyASMWindow::handleRamReply(quint16, const uchar *, int, NextRequest *) { restorePollInterval(); }
