// Main window: debug control. The window sends the VM commands; the debugger
// page decides, after each register update, whether single-stepping goes on.
#include "VyASMWindow.h"

#include "DialogHook.h"
#include "Preferences.h"
#include "VyASMDebugger.h"
#include "VyASMWindowForm.h"
#include "VyDeviceProtocol.h"
#include "VyHalAbstractMessenger.h"
#include "ZorvDisassembler.h"
#include "ZorvLocalDebugger.h"
#include "ZorvProjectWindow.h"

#include <QAction>
#include <QToolBar>

using namespace VyDevice;

namespace {

const char *const DebuggerTitle = QT_TRANSLATE_NOOP("VyASMWindow", "ZORV Debugger");

} // namespace

void VyASMWindow::debugModeFromSettings()
{
    ui->vydbgPage->setMode(Preferences::DebugRunToMain.read(settings) ? VyASMDebugger::RunToMain
                                                                                      : VyASMDebugger::Init);
}

void VyASMWindow::on_actionStart_Debugging_triggered()
{
    if (!messenger) {
        DialogHook::warning(this, tr(DebuggerTitle), tr("No active connection"));
        return;
    }
    if (!(capabilities & CapScripts)) {
        DialogHook::warning(this, tr(DebuggerTitle), tr("Device does not support ZORV script execution and debugging"));
        return;
    }
    if (!ui->projectPage->project) {
        DialogHook::warning(this, tr(DebuggerTitle), tr("A project must be opened in order to start the debugger"));
        return;
    }
    if (!compileAndWait()) {
        DialogHook::warning(this, tr(DebuggerTitle), tr("A project must be compiled in order to start the debugger"));
        return;
    }
    if (!messenger)
        return; // the connection ended during the compile
    pagesel_clicked(MainPage::Debugger);
    if (vmRunState == VmHalted) {
        startDebugUpload();
        return;
    }
    if (!startOperation(DebugStart))
        return;
    if (!sendCommand(CmdVmControl, VmStop)) {
        exchange.finish();
        reportReadError(tr("Communication error"));
    }
}

void VyASMWindow::startDebugUpload()
{
    // The VM is halted here; debugging lasts from now until the connection
    // ends, unless the upload does not even start.
    vmRunState = VmDebugging;
    updateDeviceActions();
    ui->vydbgPage->reset();
    if (!upload(true)) {
        // Refused (another upload may be under way, and its end must not
        // start a disassembly) or failed before anything was written: no
        // debugging.
        abortDebugStart();
        return;
    }
    afterUpload = AfterUploadDisassembly;
}

void VyASMWindow::abortDebugStart()
{
    // Not left busy with the halt that led here; another sequence goes on.
    if (operationState() == DebugStart)
        exchange.finish();
    // An upload under way keeps polling at its own pace.
    if (!exchange.busy())
        restorePollInterval();
    // The halted VM may be debugged again.
    if (vmRunState == VmDebugging)
        vmRunState = VmHalted;
    updateDeviceActions();
}

void VyASMWindow::startDisassembly()
{
    disassembledImageNumber = debugImageNumber;
    disassembler->run(debugImage);
}

void VyASMWindow::disasm_finished(bool result)
{
    // The run of an earlier start, which ended (an upload, another project)
    // while it ran, finishes after the next start has uploaded another
    // image: its listing is not of the script on the device.
    const bool ofThisStart = disassembledImageNumber == debugImageNumber;
    disassembledImageNumber = 0;
    if (!ofThisStart)
        return;
    if (!result) {
        DialogHook::warning(this, tr("Disassembler"), tr("Disassembly process failed. Debugger will be disabled"));
        ui->actionLog->setChecked(true);
    } else {
        logInfo(tr("Disassembly completed"));
        // The page says why a document cannot be loaded.
        result = ui->vydbgPage->loadDisassembly(disassembler->document(), debugSources);
    }
    if (!result) {
        // The start is aborted as if it had never begun: no stepping on a
        // listing of an earlier session.
        abortDebugStart();
        ui->debugToolbar->setEnabled(false);
        pagesel_clicked(MainPage::Editor);
        return;
    }
    // A connection that ended while the disassembler ran took this start
    // with it: the device now connected may hold another script.
    if (vmRunState != VmDebugging)
        return;
    // The listing is the uploaded script's: the debug commands may act on it.
    listingCurrent = true;
    updateDebugActions();
    debugModeFromSettings();
    debugCommand(VmStop);
}

void VyASMWindow::endDebugging()
{
    listingCurrent = false;
    if (vmRunState != VmDebugging) {
        updateDebugActions();
        return;
    }
    // The VM stays where the last stop left it: halted, as far as Launch
    // and Start are concerned.
    vmRunState = VmHalted;
    updateDeviceActions();
}

void VyASMWindow::updateDebugActions()
{
    const bool open = messenger && listingCurrent && vmRunState != VmUnknown;
    for (QAction *action :
         {ui->actionRestart_Debugging, ui->actionDebug_Step, ui->actionContinue, ui->actionInterrupt})
        action->setEnabled(open);
    ui->actionDebug_Next->setEnabled(open && listingHasSources);
}

void VyASMWindow::debugCommand(VyDevice::VmControl argument, NextRequest *next)
{
    // Inside a stop sequence (with a record), or started from idle.
    if (next)
        exchange.moveTo(DebugCommand);
    else if (!startOperation(DebugCommand))
        return;
    ui->debugToolbar->setEnabled(false);
    if (next) {
        next->send = true;
        next->command = CmdVmControl;
        next->argument = argument;
        next->data.clear();
        return;
    }
    if (sendCommand(CmdVmControl, argument)) {
        if (messenger)
            messenger->setPollInterval(50);
        return;
    }
    // Nothing will answer: the tool bar comes back for another try.
    exchange.finish();
    ui->debugToolbar->setEnabled(true);
    reportReadError(tr("Communication error"));
}

void VyASMWindow::finishDebugStop()
{
    restorePollInterval();
    exchange.finish();
    // Stopped by the debugger, also after Continue (or Launch): the debugger
    // holds the script again, its RAM may be read and Launch waits.
    if (listingCurrent && (vmRunState == VmRunning || vmRunState == VmHalted)) {
        vmRunState = VmDebugging;
        updateDeviceActions();
    }
    ui->debugToolbar->setEnabled(true);
    ui->vydbgPage->updateRam();
    ui->vydbgPage->updateInfo();
}

void VyASMWindow::on_actionContinue_triggered()
{
    if (!startOperation(VmStart))
        return;
    ui->vydbgPage->setMode(VyASMDebugger::Run);
    vmRunState = VmRunning;
    updateDeviceActions();
    if (!sendCommand(CmdVmControl, VmContinue)) {
        exchange.finish();
        reportReadError(tr("Communication error"));
    }
}

void VyASMWindow::on_actionRestart_Debugging_triggered()
{
    // A busy device keeps the mode the running sequence uses.
    if (refuseWhenBusy())
        return;
    debugModeFromSettings();
    debugCommand(VmStop);
}

void VyASMWindow::on_actionDebug_Step_triggered()
{
    debugCommand(VmStep);
}

void VyASMWindow::on_actionDebug_Next_triggered()
{
    if (refuseWhenBusy())
        return;
    ui->vydbgPage->setMode(VyASMDebugger::Next);
    debugCommand(VmStep);
}

void VyASMWindow::on_actionInterrupt_triggered()
{
    if (refuseWhenBusy())
        return;
    ui->vydbgPage->setMode(VyASMDebugger::Step);
    debugCommand(VmPause);
}

void VyASMWindow::on_vydbgPage_syncRam()
{
    if (!messenger || vmRunState != VmDebugging || exchange.busy())
        return;
    exchange.moveTo(RamSync);
    if (sendCommand(CmdRam, 0)) {
        messenger->setPollInterval(50);
        return;
    }
    exchange.finish();
    reportReadError(tr("Communication error"));
}

void VyASMWindow::emulator_finished(bool, int code)
{
    // An emulator that could not listen on its port has said so already.
    if (localDebugger->cannotListen())
        return;
    logError(tr("emulator process has unexpectedly finished with code %1").arg(code));
}
