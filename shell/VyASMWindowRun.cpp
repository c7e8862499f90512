// Main window: script upload and run control, the wait for a compile, and
// the replies of the script and VM commands (script information at connect
// time, script chunks, VM control, VM record, registers and RAM).
#include "VyASMWindow.h"

#include "DialogHook.h"
#include "VyASMDebugger.h"
#include "VyASMWindowForm.h"
#include "VyDeviceProtocol.h"
#include "VyHalAbstractMessenger.h"
#include "VyScriptUpload.h"
#include "ZorvProject.h"
#include "ZorvProjectBuild.h"
#include "ZorvProjectWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QStatusBar>
#include <QTimer>
#include <QVector>

using namespace VyDevice;

namespace {

const char *const UploadTitle = QT_TRANSLATE_NOOP("VyASMWindow", "Upload Script");

} // namespace

void VyASMWindow::on_actionUpload_triggered()
{
    upload(false);
}

bool VyASMWindow::upload(bool forDebugging)
{
    ZorvProjectWindow *projectWindow = ui->projectPage;
    if (!projectWindow->project) {
        DialogHook::warning(this, tr(UploadTitle), tr("No active project"));
        return false;
    }
    if (projectWindow->isModified()) {
        logInfo(tr("Project changed - save"));
        if (!projectWindow->saveProject()) {
            logError(tr("Cannot save the project"));
            return false;
        }
    }
    if (!projectWindow->compiled) {
        const QMessageBox::StandardButton answer =
            DialogHook::question(this, tr(UploadTitle), tr("The project must be compiled before uploading. Compile now?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        if (answer == QMessageBox::Yes) {
            if (!compileAndWait())
                return false;
        } else if (answer != QMessageBox::No) {
            return false; // box closed without an answer
        }
    }
    const QByteArray built = projectWindow->binary();
    const QByteArray image = ZorvProjectBuild::uploadImage(built);
    if (image.isEmpty()) {
        logError(tr("Project compilation did not produce any output"));
        return false;
    }
    // Checked with the size actually written (padded), before anything is
    // sent: a refused image leaves the device as it was.
    const bool scriptDevice = capabilities & CapScripts;
    const VyScriptUpload::Check fit = VyScriptUpload::check(quint32(image.size()), scriptDevice, configSize,
                                                            scriptRoom, quint32(configData.size()));
    if (fit.result == VyScriptUpload::Check::TooLarge) {
        DialogHook::message(this, QMessageBox::Critical, tr("Out of Memory"),
                            tr("The script image of %1 bytes is larger than the %2 bytes a device can address")
                                .arg(fit.writtenSize)
                                .arg(VyScriptUpload::MaxImageSize));
        return false;
    }
    if (fit.result == VyScriptUpload::Check::OutOfMemory) {
        DialogHook::message(
            this, QMessageBox::Critical, tr("Out of Memory"),
            tr("Cannot write config and compiled script - out of memory (overflowed by %1 bytes)").arg(fit.overflow));
        return false;
    }

    // From idle, or from the halt that starts a debug session. A refused
    // upload leaves the one under way its image.
    if (operationState() == DebugStart ? !exchange.moveTo(Upload) : !startOperation(Upload))
        return false;
    scriptImage = image;
    scriptSize = quint32(image.size());
    // Decided before the debugging ends: a VM stopped by the debugger is
    // halted all the same before the write.
    const bool halt = vmRunState != VmHalted && scriptDevice;
    // Another script replaces the one whose listing the debugger shows; an
    // upload of the user's own ends the debugging of the old one.
    if (forDebugging) {
        // The listing and the source pane will show what this upload
        // writes: the whole image and the texts it was built from, taken
        // now, whatever is built or saved before the disassembly is done.
        debugImage = built;
        ++debugImageNumber;
        debugSources = ZorvProjectBuild::sourcesOf(*projectWindow->project, built);
        listingCurrent = false;
        updateDebugActions();
    } else {
        endDebugging();
    }
    ui->actionUpload->setEnabled(false);
    progressBusy(tr("Writing Configuration"));
    QCoreApplication::processEvents();
    chunkConfirmations.clear();
    afterUpload = ui->actionAutoStart->isChecked() ? AfterUploadLaunch : AfterUploadNothing;
    if (messenger)
        messenger->setPollInterval(50);
    bool sent;
    if (halt) {
        logInfo(tr("Preparing script upload - halt the virtual machine"));
        sent = sendCommand(CmdVmControl, VmStop);
    } else {
        logInfo(tr("Preparing script upload - request the current config"));
        sent = sendCommand(CmdInfo, InfoConfigVersion);
    }
    if (!sent) {
        afterUpload = AfterUploadNothing;
        exchange.finish();
        progressHide();
        reportWriteError(tr("Communication error"));
        return false;
    }
    return true;
}

void VyASMWindow::on_actionLaunch_triggered()
{
    if (refuseWhenBusy())
        return;
    bool sent;
    if (vmRunState == VmRunning) {
        logInfo(tr("Halting the virtual machine"));
        exchange.moveTo(VmHalt);
        sent = sendCommand(CmdVmControl, VmStop);
    } else if (vmRunState == VmHalted) {
        logInfo(tr("Restarting the virtual machine"));
        exchange.moveTo(VmStart);
        sent = sendCommand(CmdVmControl, VmRestart);
    } else {
        return;
    }
    if (!sent) {
        // Nothing will answer: the window is not left busy.
        exchange.finish();
        reportWriteError(tr("Communication error"));
    }
}

bool VyASMWindow::compileAndWait()
{
    ZorvProjectWindow *projectWindow = ui->projectPage;
    if (!projectWindow->project)
        return false;
    if (projectWindow->compiled)
        return true;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    const QMetaObject::Connection finished =
        connect(projectWindow, &ZorvProjectWindow::compilationFinished, &loop,
                [&loop](bool ok) { loop.exit(ok ? 0 : 1); });
    connect(&limit, &QTimer::timeout, &loop, [&loop]() { loop.exit(1); });
    QMetaObject::invokeMethod(projectWindow, "compile", Qt::QueuedConnection);
    limit.start(compileWaitMs);
    loop.exec();
    disconnect(finished);
    return projectWindow->compiled;
}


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
    // The device now has a script to launch.
    updateRunActions();
    return false;
}

void VyASMWindow::requestVmState(NextRequest *next)
{
    next->send = true;
    next->command = CmdVmState;
    next->argument = VmStateMachine;
    next->data.clear();
}

void VyASMWindow::handleScriptSizeReply(quint16 argument, const uchar *data, int length, NextRequest *next)
{
    if (operationState() != ScriptInfo) {
        restorePollInterval();
        return;
    }
    if (argument == ScriptSize) {
        if (length == 4) {
            scriptSize = readU32(reinterpret_cast<const char *>(data));
            requestVmState(next);
            return;
        }
        vmRunState = VmUnknown;
        exchange.finish();
        progressHide();
        next->done = true;
        updateDeviceActions();
        reportReadError(replyLengthError(CmdScriptInfo, ScriptSize, length));
        return;
    }
    // VM flags: the last step of the connection sequence. A halted script
    // ends it as normally as a running one, only the state differs.
    const bool halted = (capabilities & CapScripts) && scriptSize != 0 && length == 4 &&
                        (readU32(reinterpret_cast<const char *>(data)) & VmHaltedFlag);
    connectionEstablished();
    progressHide();
    exchange.finish();
    restorePollInterval();
    vmRunState = halted ? VmHalted : VmRunning;
    updateDeviceActions();
    next->done = true;
}

void VyASMWindow::handleVmStateReply(quint16 argument, const uchar *data, int length, NextRequest *next)
{
    const bool sequence = operationState() == ScriptInfo || operationState() == DebugCommand;
    if (!sequence) {
        restorePollInterval();
        return;
    }
    const char *bytes = reinterpret_cast<const char *>(data);
    if (argument == VmStateInterruptLevel) {
        if (operationState() != DebugCommand) {
            restorePollInterval();
            return;
        }
        if (length != 4) {
            vmRunState = VmUnknown;
            exchange.finish();
            updateDeviceActions();
            next->done = true;
            reportReadError(
                QString::fromLatin1("'ASM ISR' expected %1 bytes, got %2. Incompatible ISR structure").arg(4).arg(length));
            return;
        }
        ui->vydbgPage->storeInterruptLevel(readU32(bytes));
        next->send = true;
        next->command = CmdRegisters;
        next->argument = 0;
        return;
    }
    if (argument != VmStateMachine) {
        restorePollInterval();
        return;
    }
    if (length != 16) {
        vmRunState = VmUnknown;
        exchange.finish();
        progressHide();
        updateDeviceActions();
        next->done = true;
        reportReadError(replyLengthError(CmdVmState, VmStateMachine, length));
        return;
    }
    if (operationState() == DebugCommand) {
        VyASMDebugger *page = ui->vydbgPage;
        page->storeFlags(readU32(bytes));
        page->setStackDepth(readU32(bytes + 4));
        page->setRamSize(readU32(bytes + 8));
        page->setRegisterCount(readU32(bytes + 12));
        next->send = true;
        next->command = CmdVmState;
        next->argument = VmStateInterruptLevel;
        return;
    }
    const quint32 ramSize = readU32(bytes + 8);
    ui->projectPage->setMemoryLimits(scriptRoom, ramSize);
    if (scriptSize == 0) {
        connectionEstablished();
        logInfo(tr("The device does not have a script"));
        exchange.finish();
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
    next->argument = ScriptFlags;
}

void VyASMWindow::handleScriptWriteReply(quint16 offset, const uchar *data, int length, NextRequest *next)
{
    if (operationState() != ScriptWrite) {
        restorePollInterval();
        return;
    }
    const QString failure = scriptWriteFailure(data, length);
    if (!failure.isEmpty()) {
        failScriptWrite(failure);
        return;
    }
    chunkConfirmations.insert(
        offset, makeCommandPayload(CmdScriptChunk, offset, QByteArray(reinterpret_cast<const char *>(data), length)));
    progressUpdate(tr("Writing script") + QStringLiteral(" %p%"), int(writeOffset), scriptImage.size());
    if (nextScriptChunk(next))
        return;
    // Every chunk is confirmed, but a copy of a reply that takes its
    // confirmation back may still be on its way: the success waits for the
    // exchange to settle (finishScriptWrite).
    next->done = true;
    exchange.settle();
}

QString VyASMWindow::scriptWriteFailure(const uchar *data, int length) const
{
    if (length != 4)
        return tr("Communication error - invalid reply");
    if (readU32(reinterpret_cast<const char *>(data)) != 0)
        return tr("Flash Error %1").arg(unsigned(data[0]));
    return QString();
}

void VyASMWindow::failScriptWrite(const QString &text)
{
    progressHide();
    exchange.finish();
    afterUpload = AfterUploadNothing;
    DialogHook::warning(this, tr("Write Script"), text);
    closeConnection();
}

void VyASMWindow::rejectConfirmedChunk(quint16 offset, const uchar *data, int length)
{
    // Only a reply with other bytes than the confirmation comes here, so
    // there is always a failure to tell.
    const QString failure = scriptWriteFailure(data, length);
    logError(tr("The device took back its confirmation of the script chunk at offset %1: %2").arg(offset).arg(failure));
    failScriptWrite(failure);
}

void VyASMWindow::checkLateChunkReply(quint16 offset, const QByteArray &payload, const uchar *data, int length)
{
    const auto confirmed = chunkConfirmations.constFind(offset);
    if (confirmed == chunkConfirmations.constEnd() || *confirmed == payload)
        return;
    // Other bytes than the confirmation's always tell a failure.
    logError(tr("After the upload, the device took back its confirmation of the script chunk at offset %1: %2")
                 .arg(offset)
                 .arg(scriptWriteFailure(data, length)));
}

void VyASMWindow::finishScriptWrite()
{
    if (operationState() != ScriptWrite)
        return;
    logInfo(tr("Written %1 bytes of script to the device").arg(scriptImage.size()));
    statusBar()->showMessage(tr("Script successfully flashed"), 10000);
    ui->actionUpload->setEnabled(true);
    exchange.finish();
    progressHide();
    restorePollInterval();
    // Queued, as every follow-up of a finished upload.
    if (afterUpload == AfterUploadLaunch)
        QMetaObject::invokeMethod(this, "on_actionLaunch_triggered", Qt::QueuedConnection);
    else if (afterUpload == AfterUploadDisassembly)
        QMetaObject::invokeMethod(this, "startDisassembly", Qt::QueuedConnection);
}

void VyASMWindow::handleVmControlReply(quint16 argument, const uchar *, int, NextRequest *next)
{
    if (argument == VmStop)
        logInfo(tr("The virtual machine has been stopped"));
    else if (argument == VmPause)
        logInfo(tr("Script execution has been paused"));

    switch (operationState()) {
    case Upload:
        if (argument != VmStop)
            break;
        // The halt before a debug upload does not end the debugging.
        if (vmRunState != VmDebugging)
            vmRunState = VmHalted;
        updateDeviceActions();
        progressUpdate(tr("Generating config"), 0, 0);
        next->send = true;
        next->command = CmdInfo;
        next->argument = InfoConfigVersion;
        return;
    case VmHalt:
        if (argument != VmStop)
            break;
        exchange.finish();
        vmRunState = VmHalted;
        updateDeviceActions();
        next->done = true;
        restorePollInterval();
        return;
    case DebugStart:
        if (argument != VmStop)
            break;
        startDebugUpload();
        return;
    case VmStart:
        if (argument != VmRestart && argument != VmContinue)
            break;
        logInfo(tr("Script execution has been started"));
        vmRunState = VmRunning;
        exchange.finish();
        next->done = true;
        updateDeviceActions();
        restorePollInterval();
        return;
    case DebugCommand:
        if (argument != VmStop && argument != VmPause && argument != VmStep)
            break;
        requestVmState(next);
        return;
    default:
        break;
    }
    restorePollInterval();
}

void VyASMWindow::handleRegistersReply(quint16, const uchar *data, int length, NextRequest *next)
{
    if (operationState() != DebugCommand) {
        restorePollInterval();
        return;
    }
    VyASMDebugger *page = ui->vydbgPage;
    const int count = page->registersModel()->rowCount();
    if (length != 4 * count) {
        vmRunState = VmUnknown;
        exchange.finish();
        updateDeviceActions();
        next->done = true;
        reportReadError(QString::fromLatin1("Expected %1 machine registers, got %2").arg(count).arg(length / 4));
        return;
    }
    QVector<tvar> registers(count);
    for (int i = 0; i < count; ++i)
        registers[i] = readU32(reinterpret_cast<const char *>(data) + 4 * i);
    page->updateRegisters(registers);
    // The page decides whether stepping goes on; the window only sends.
    const VyASMDebugger::Mode mode = page->mode();
    if (mode == VyASMDebugger::RunToMain || mode == VyASMDebugger::Next) {
        debugCommand(VmStep, next);
        return;
    }
    if (page->ramModel()->size() == 0) {
        // No RAM window announced: nothing to read.
        next->done = true;
        finishDebugStop();
        return;
    }
    next->send = true;
    next->command = CmdRam;
    next->argument = 0;
}

void VyASMWindow::handleRamReply(quint16 argument, const uchar *data, int length, NextRequest *next)
{
    if (operationState() != DebugCommand && operationState() != RamSync) {
        restorePollInterval();
        return;
    }
    VyASMDebugger *page = ui->vydbgPage;
    auto end = [&]() {
        next->done = true;
        if (operationState() == DebugCommand) {
            finishDebugStop();
            return;
        }
        // A RAM synchronisation ends like a stop, without the flags.
        restorePollInterval();
        exchange.finish();
        page->updateRam();
    };
    if (length == 0) {
        end();
        return;
    }
    page->setRam(argument, QByteArray(reinterpret_cast<const char *>(data), length));
    const quint32 following = quint32(argument) + quint32(length);
    // The read ends at the window the VM record announced (its RAM and the
    // stack words after it), whether or not the device ever sends the empty
    // reply, and where the next offset would not fit the argument (rather
    // than starting over at a wrapped offset).
    if (following >= quint32(page->ramModel()->size()) || following > 0xFFFF) {
        end();
        return;
    }
    next->send = true;
    next->command = CmdRam;
    next->argument = quint16(following);
}
