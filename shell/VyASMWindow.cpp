/*
 * Sets up the main window, keeps its settings and takes it down in order. The constructor reads
 * the packet key, makes the helpers and the form, and only then connects signals and timers,
 * ending in the unconnected state. Closing passes two gates, first a running device write and then
 * the project's questions; either can keep the window open. Past both, the window's layout is
 * stored, the device connection closed and a running emulator stopped. The recent project list
 * lives in the menu itself between loading and saving.
 */
#include "VyASMWindow.h"

#include "AppIdentity.h"
#include "ChatAdvancedForm.h"
#include "DialogHook.h"
#include "EventLoopDelay.h"
#include "Preferences.h"
#include "QFoldWidget.h"
#include "QMaterialIcon.h"
#include "QStatusLabel.h"
#include "QToolLineEdit.h"
#include "SystemPackageUpdater.h"
#include "VyASMDebugger.h"
#include "VyASMGetKey.h"
#include "VyASMPreferences.h"
#include "VyASMWindowForm.h"
#include "VyHalAbstractMessenger.h"
#include "ZorvDisassembler.h"
#include "ZorvLocalDebugger.h"
#include "ZorvProject.h"
#include "ZorvProjectWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QStringList>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>

#include <algorithm>

namespace {

// The device packet key at start. A key of one's own belongs in the setting
// "Device/PacketKey" (16 hexadecimal digits), not in the program.
const char kDefaultPacketKeyHex[] = "5a6f72764b657931";

// Fills exactly 8 bytes, so the caller's array must have room for them. fromHex() skips characters
// that are no hexadecimal digits: "01 23 45 67 89 ab cd ef" gives 8 bytes and is taken, while
// "0123" gives 2 and the default key is used.
void readPacketKey(QSettings &settings, uchar key[8])
{
    QByteArray bytes = QByteArray::fromHex(
        settings.value(QStringLiteral("Device/PacketKey"), QString::fromLatin1(kDefaultPacketKeyHex))
            .toString()
            .toLatin1());
    if (bytes.size() != 8)
        bytes = QByteArray::fromHex(kDefaultPacketKeyHex);
    // Both ways of getting here leave 8 bytes, as the constant has 16 digits; the copy relies on
    // that for its length.
    std::copy(bytes.constBegin(), bytes.constEnd(), key);
}

// A stacked widget normally asks for room for its largest page; this one
// asks only for what its current page needs, so the pages beside it keep theirs.
void fitStackToCurrentPage(QStackedWidget *stack)
{
    // The layout counts a page with an Ignored width as 0 wide. Only the width is treated so: the
    // height stays Preferred for every page, so the stack is still as tall as its tallest page
    // asks.
    auto fit = [stack](int current) {
        for (int i = 0; i < stack->count(); ++i) {
            const QSizePolicy::Policy policy = i == current ? QSizePolicy::Preferred : QSizePolicy::Ignored;
            stack->widget(i)->setSizePolicy(policy, QSizePolicy::Preferred);
        }
        // Makes the layout around the stack ask for its size again.
        stack->updateGeometry();
    };
    QObject::connect(stack, &QStackedWidget::currentChanged, stack, fit);
    // The signal comes only with a change, so the page already showing needs this first call.
    fit(stack->currentIndex());
}

} // namespace

// The order of the steps matters: the form must exist before anything uses ui, and the helpers
// before setupConnections() connects their signals.
VyASMWindow::VyASMWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::VyASMWindow)
    , pingTimer(this)
    , exchange(this)
    , connectTimer(this)
{
    pingTimer.setObjectName(QStringLiteral("pingTimer"));
    readPacketKey(settings, packetKey);
    disassembler = new ZorvDisassembler(this);
    localDebugger = new ZorvLocalDebugger(this);

    ui->setupUi(this);

    // The whole input must match: "1a 2F" is accepted, while "0x10" is refused because of the x.
    // The validator has no parent, so the destructor deletes it.
    hexValidator = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-F0-9\\s]+"), QRegularExpression::CaseInsensitiveOption));

    fitStackToCurrentPage(ui->msgHalRegValueStack);
    // Maximum keeps the stack from growing taller than its size hint.
    ui->msgHalRegValueStack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Room for the longest item text, whatever the language: measured in
    // pixels, since a count of characters gives too little for wide letters,
    // and never squeezed below it by the row.
    ui->msgHalRegTypeCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ui->msgHalRegTypeCombo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setupIcons();
    // These actions are only hidden. They stay connected, actionRemote to the same slot as Connect
    // and actionChat to its page, so showing one again is enough to bring it back.
    ui->actionRemote->setVisible(false);
    ui->actionDownload->setVisible(false);
    ui->actionChat->setVisible(false);
    ui->actionSave_Script_As->setVisible(false);

    setupMessagePage();
    ui->progressBar->hide();

    bindPageAction(ui->actionEditor, MainPage::Editor);
    bindPageAction(ui->actionDevice_Setup, MainPage::Device);
    bindPageAction(ui->actionDebugger, MainPage::Debugger);
    bindPageAction(ui->actionTerminal, MainPage::Messages);
    bindPageAction(ui->actionChat, MainPage::Chat);
    bindPageAction(ui->actionZorv_Help, MainPage::Reference);

    setupStatusBar();
    ui->actionDebug_Next->setEnabled(false);

    chatAdvancedForm = new ChatAdvancedForm(ui->chatAdvancedGroup);
    ui->chatAdvancedGroup->setCheckable(true);
    ui->chatAdvancedGroup->setTitle(tr("Advanced"));
    ui->chatAdvancedGroup->setWidget(chatAdvancedForm);
    ui->chatAdvancedGroup->fold();

    setupConnections();

    // Connections written with SIGNAL and SLOT are matched by text at run time: renaming such a
    // slot still compiles, but the connection then fails with no more than a warning.
    connect(&exchange, SIGNAL(replyTimeout()), this, SLOT(msg_timeout()));
    connect(&exchange, &DeviceExchange::moveRefused, this, &VyASMWindow::reportRefusedMove);
    connect(&exchange, &DeviceExchange::settled, this, &VyASMWindow::finishScriptWrite);
    // A time-out waits until what the device sent in time has been handled.
    exchange.setInput([this]() { return messenger ? messenger->inputReceived() : 0; },
                      [this]() { return messenger ? messenger->inputHandled() : 0; });
    // A single-shot timer fires once for each start, so each run has to be started anew by the
    // code that needs it.
    deviceTextTimer.setSingleShot(true);
    deviceTextTimer.setInterval(DeviceTextBatchMs);
    connect(&deviceTextTimer, &QTimer::timeout, this, &VyASMWindow::showDeviceTextBatch);
    oversizedFrameTimer.setSingleShot(true);
    oversizedFrameTimer.setInterval(1000);
    connect(&oversizedFrameTimer, &QTimer::timeout, this, &VyASMWindow::reportUntoldOversizedFrames);
    connectTimer.setSingleShot(true);
    connect(&connectTimer, SIGNAL(timeout()), this, SLOT(usb_post_connected()));
    timeSyncTimer.setSingleShot(true);
    connect(&timeSyncTimer, SIGNAL(timeout()), this, SLOT(on_actionTime_Sync_triggered()));
    pingTimer.setSingleShot(true);
    connect(&pingTimer, SIGNAL(timeout()), this, SLOT(ping_timeout()));
    // A close that waits for a device write comes back once the write has
    // ended (and a box that tells how it ended has been answered).
    closeWhenWritten.setInterval(100);
    connect(&closeWhenWritten, &QTimer::timeout, this, [this]() {
        // The timer keeps ticking every 100 ms, and a tick that finds a write running or a modal
        // box open does nothing.
        if (writingToDevice() || QApplication::activeModalWidget())
            return;
        // Stopped before close(), because closing may ask about the project, and the event loop of
        // that question would let a running timer tick on.
        closeWhenWritten.stop();
        close();
    });

    // Uses the platform's own key for quitting; on Windows Qt defines none, so the action has no
    // shortcut there.
    ui->actionExit->setShortcut(QKeySequence::Quit);
    connect(ui->actionExit, &QAction::triggered, this, &QWidget::close);

    ui->logBrowser->hide();
    loadLanguageReference();
    setupRecentProjectsMenu();

    // Reads the feed address and the update settings once, at start; this updater is not told of
    // later changes to them here.
    auto *packageUpdater =
        new SystemPackageUpdater(UpdaterConfig::fromSettings(UpdaterConfig::appcastUrlFromSettings()));
    // The text shows in the status bar for 10 seconds and goes to the log as well, where it can
    // still be read later.
    packageUpdater->setNotifier([this](const QString &text) {
        statusBar()->showMessage(text, 10000);
        logInfo(text);
    });
    updater = packageUpdater;
    connect(ui->actionCheck_for_updates, &QAction::triggered, this, &VyASMWindow::checkUpdate);

    // The window starts through the same method that handles a lost connection, so both give the
    // same state of the controls.
    usb_disconnected();
}

// What still uses the widgets comes first, and ui is deleted only after that. Nothing that reaches
// into ui may be added below its deletion.
VyASMWindow::~VyASMWindow()
{
    progressHide();
    usb_disconnected();
    if (localDebugger) {
        // Cuts the signals to this window first, so that a process ended by the deletion can't
        // call a slot of a window that is being taken down.
        localDebugger->disconnect(this);
        delete localDebugger;
        // Cleared so that a later check for the debugger, as in stopLocalEmulator(), finds none
        // instead of a deleted one.
        localDebugger = nullptr;
    }
    delete ui;
    // The window owns both, so a new window of a later pass starts clean.
    delete updater;
    delete hexValidator;
}

void VyASMWindow::setupIcons()
{
    QMaterialIcon *icons = QMaterialIcon::instance();
    // One row ties an action to the name of its glyph. A new action gets its icon from a new row;
    // the loop below needs no change.
    const struct
    {
        QAction *action;
        const char *glyph;
    } actionIcons[] = {
        {ui->actionEditor, "text_snippet"},
        {ui->actionDevice_Setup, "settings"},
        {ui->actionDebugger, "bug_report"},
        {ui->actionTerminal, "api"},
        {ui->actionChat, "textsms"},
        {ui->actionZorv_Help, "help"},
        {ui->actionLog, "list"},
        {ui->actionClearLog, "delete"},
        {ui->actionRemote, "settings_remote"},
        {ui->actionDownload, "cloud_download"},
        {ui->actionUpload, "get_app"},
        {ui->actionLaunch, "cancel"},
        {ui->actionExit, "exit_to_app"},
        {ui->actionPreferences, "settings"},
        {ui->actionKey, "vpn_key"},
        {ui->actionTime_Sync, "access_time"},
        {ui->actionReset_Device, "restore"},
        {ui->actionFirmware_Update, "system_update"},
        {ui->actionCheck_for_updates, "update"},
        {ui->actionAbout, "info"},
        {ui->actionCopy, "content_copy"},
        {ui->actionCut, "content_cut"},
        {ui->actionPaste, "content_paste"},
        {ui->actionFind_Replace, "find_in_page"},
        {ui->actionGPIO_Helper, "memory"},
        {ui->actionBuild, "build"},
        {ui->actionStart_Debugging, "not_started"},
        {ui->actionRestart_Debugging, "loop"},
        {ui->actionDebug_Step, "skip_next"},
        {ui->actionDebug_Next, "low_priority"},
        {ui->actionContinue, "play_arrow"},
        {ui->actionInterrupt, "pause"},
        {ui->actionNew_Script, "create"},
        {ui->actionOpen_Script, "folder_open"},
        {ui->actionSave_Script, "save"},
        {ui->actionSave_Script_As, "save_alt"},
        {ui->actionClose_Script, "close"},
    };
    for (const auto &entry : actionIcons)
        icons->setActionIcon(QString::fromLatin1(entry.glyph), entry.action);
    // Set apart from the table because it is the one action drawn in a colour of its own.
    icons->setActionIcon(QStringLiteral("power_settings_new"), ui->actionConnect,
                         icons->color(QMaterialIcon::Error));
    // This action can be switched on and off, so its icon is made from two glyphs instead of one.
    ui->actionAutoStart->setIcon(icons->stateIcon(QStringLiteral("track_changes"), QStringLiteral("sync_disabled")));

    const struct
    {
        QToolButton *button;
        const char *glyph;
    } buttonIcons[] = {
        {ui->chatAddressTool, "reply"},
        {ui->chatSendTool, "send"},
        {ui->chatSaveTool, "save_alt"},
        {ui->chatClearTool, "clear_all"},
        {ui->chatCryptTool, "lock_open"},
    };
    for (const auto &entry : buttonIcons)
        icons->setButtonIcon(QString::fromLatin1(entry.glyph), entry.button);
}

void VyASMWindow::setupStatusBar()
{
    const QStyle *style = QApplication::style();
    // 16 pixels stand in when the application has no style to ask.
    const int iconSize = style ? style->pixelMetric(QStyle::PM_ButtonIconSize) : 16;

    statusText = new QLabel(this);
    // Shows the text as it is; a label would otherwise take text that looks like HTML as markup.
    statusText->setTextFormat(Qt::PlainText);
    chatStatus = new QStatusLabel(this);
    messageStatus = new QStatusLabel(this);
    connectionStatus = new QStatusLabel(this);
    statusText->setObjectName(QStringLiteral("statusText"));
    chatStatus->setObjectName(QStringLiteral("chatStatus"));
    messageStatus->setObjectName(QStringLiteral("messageStatus"));
    connectionStatus->setObjectName(QStringLiteral("connectionStatus"));
    for (QStatusLabel *label : {chatStatus, messageStatus, connectionStatus})
        label->setIconSize(iconSize);
    // Permanent widgets sit at the right end in the order they are added, and a passing message
    // from showMessage() doesn't cover them.
    statusBar()->addPermanentWidget(statusText, 0);
    statusBar()->addPermanentWidget(chatStatus, 0);
    statusBar()->addPermanentWidget(messageStatus, 0);
    statusBar()->addPermanentWidget(connectionStatus, 0);
    connectionStatus->setStatus(QStringLiteral("phonelink_off"), QMaterialIcon::Warning, tr("Not connected"));
}

// Runs once from the constructor, after the form and both helpers exist. A second call would
// double most connections, and each signal would then be handled twice.
void VyASMWindow::setupConnections()
{
    connect(ui->actionClearLog, &QAction::triggered, ui->logBrowser, &QTextBrowser::clear);
    QToolButton *cryptTool = ui->chatCryptTool;
    // The button is also the context object, so the connection ends with it and the captured
    // pointer can't outlive it.
    connect(cryptTool, &QToolButton::toggled, cryptTool, [cryptTool](bool on) {
        QMaterialIcon::instance()->setButtonIcon(on ? QStringLiteral("lock") : QStringLiteral("lock_open"), cryptTool);
    }, Qt::DirectConnection);
    connect(ui->actionRemote, &QAction::triggered, this, &VyASMWindow::on_actionConnect_triggered);
    // The flag is set before the update, so the actions are worked out with the new value.
    connect(ui->vydbgPage, &VyASMDebugger::debugsyms, this, [this](bool available) {
        listingHasSources = available;
        updateDebugActions();
    });
    // What the debugger page has to say (a damaged document, stepping that
    // gave up) goes to the log like every other result.
    connect(ui->vydbgPage, &VyASMDebugger::information, this, &VyASMWindow::logInfo);
    connect(ui->vydbgPage, &VyASMDebugger::error, this, &VyASMWindow::logError);
    // Enter in the message line does the same as a click on Send.
    connect(ui->chatMsgEdit, SIGNAL(returnPressed()), this, SLOT(on_chatSendTool_clicked()));

    ZorvProjectWindow *project = ui->projectPage;
    connect(ui->actionCopy, &QAction::triggered, project, &ZorvProjectWindow::copy);
    connect(ui->actionCut, &QAction::triggered, project, &ZorvProjectWindow::cut);
    connect(ui->actionPaste, &QAction::triggered, project, &ZorvProjectWindow::paste);
    connect(project, &ZorvProjectWindow::projectModified, this, &VyASMWindow::project_modified);
    // The listing was of a script of the project the user left: stepping on
    // it would show another project's text.
    connect(project, &ZorvProjectWindow::projectChanged, this, &VyASMWindow::endDebugging);
    connect(project, &ZorvProjectWindow::compiledChanged, this, &VyASMWindow::project_compiled);
    connect(project, &ZorvProjectWindow::compilationFinished, this, &VyASMWindow::project_compilationFinished);
    connect(project, &ZorvProjectWindow::information, this, &VyASMWindow::logInfo);
    connect(project, &ZorvProjectWindow::error, this, &VyASMWindow::logError);
    // Cut follows the same signal as Copy, as both need a selection.
    connect(project, &ZorvProjectWindow::copyAvailable, ui->actionCopy, &QAction::setEnabled);
    connect(project, &ZorvProjectWindow::copyAvailable, ui->actionCut, &QAction::setEnabled);

    QClipboard *clipboard = QApplication::clipboard();
    QAction *paste = ui->actionPaste;
    // Only text counts: after copying a picture without any text, Paste is turned off. This runs
    // on a change of the clipboard, not at start.
    connect(clipboard, &QClipboard::dataChanged, clipboard, [clipboard, paste]() {
        paste->setEnabled(!clipboard->text().isEmpty());
    }, Qt::DirectConnection);

    connect(ui->actionFind_Replace, &QAction::triggered, project, &ZorvProjectWindow::showFindReplace);
    // The row number of the combo is used as the page number of the stack, so the types and their
    // pages must stand in the same order. The page change in turn makes the stack fit its width to
    // the new page.
    connect(ui->msgHalRegTypeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), ui->msgHalRegValueStack,
            &QStackedWidget::setCurrentIndex);

    connect(disassembler, &ZorvDisassembler::finished, this, &VyASMWindow::disasm_finished);
    connect(disassembler, &ZorvDisassembler::information, this, &VyASMWindow::logInfo);
    connect(disassembler, &ZorvDisassembler::error, this, &VyASMWindow::logError);
    connect(localDebugger, &ZorvLocalDebugger::output, this, &VyASMWindow::logInfo);
    connect(localDebugger, &ZorvLocalDebugger::error, this, &VyASMWindow::logError);
    connect(localDebugger, &ZorvLocalDebugger::finished, this, &VyASMWindow::emulator_finished);
}

// Builds the menu as the recent paths, a separator, Open Project and, at the very end, Clear Menu.
// The menu also serves as the store of the list while the program runs.
void VyASMWindow::setupRecentProjectsMenu()
{
    auto *menu = new QMenu(ui->codeToolbar);
    ui->actionOpen_Script->setMenu(menu);

    const QStringList stored = settings.value(QStringLiteral("Editor/RecentFiles"), QStringList()).toStringList();
    QStringList kept;
    for (const QString &path : stored) {
        // A project that no longer exists gets no entry and is missing from the kept list too, so
        // the next save forgets it.
        if (!QFileInfo::exists(path))
            continue;
        QAction *recent = menu->addAction(path);
        recent->setShortcut(QKeySequence());
        // The path goes with the action as data, apart from the text shown.
        recent->setData(path);
        connect(recent, &QAction::triggered, this, &VyASMWindow::codeOpenRecentAction);
        kept << path;
    }
    menu->addSeparator();
    QAction *open = menu->addAction(tr("Open Project"));
    open->setShortcut(QKeySequence());
    connect(open, &QAction::triggered, this, &VyASMWindow::on_actionOpen_Script_triggered);
    QAction *clear = menu->addAction(tr("Clear Menu"));
    clear->setShortcut(QKeySequence());
    // Clear Menu carries the whole list and has to stay the last action: saveSettings() reads the
    // paths from the last action's data. An entry added below it would make the saved list empty
    // or wrong.
    clear->setData(QVariant(kept));
    connect(clear, &QAction::triggered, this, &VyASMWindow::codeOpenRecentClear);
}

void VyASMWindow::loadLanguageReference()
{
    QFile reference(QStringLiteral(":/data/zorv.md"));
    // When the resource can't be opened, the help page simply stays as the form made it.
    if (!reference.open(QIODevice::ReadOnly))
        return;
    ui->zorvReferenceBrowser->setMarkdown(QString::fromUtf8(reference.readAll()));
}

// Puts back the window's layout first, then the editor settings, then the last project, so the
// project opens in an editor that is already set up.
void VyASMWindow::restoreSettings()
{
    // On a first start both values are empty; Qt then returns false and leaves the window as it
    // is.
    restoreGeometry(settings.value(QStringLiteral("Geometry")).toByteArray());
    // The 0 is a version number and must equal the one given to saveState(); raising both makes Qt
    // ignore layouts stored before.
    restoreState(settings.value(QStringLiteral("Window")).toByteArray(), 0);
    pingTimer.setInterval(Preferences::Ping.read(settings));
    ui->projectPage->applySettings();
    const QString lastFile = settings.value(QStringLiteral("Editor/LastFile")).toString();
    if (!lastFile.isEmpty())
        openProject(lastFile);
    ui->actionAutoStart->setChecked(settings.value(QStringLiteral("AutoStart"), false).toBool());
    // Comes last, so the editor page is shown whatever the steps before it selected.
    pagesel_clicked(MainPage::Editor);
}

void VyASMWindow::saveSettings()
{
    settings.setValue(QStringLiteral("AutoStart"), ui->actionAutoStart->isChecked());
    ZorvProject *project = ui->projectPage->project;
    // Without an open project an empty string is stored, which restoreSettings() takes as nothing
    // to open.
    settings.setValue(QStringLiteral("Editor/LastFile"), project ? project->filePath() : QString());
    QStringList recent;
    if (QMenu *menu = ui->actionOpen_Script->menu()) {
        const QList<QAction *> actions = menu->actions();
        // Relies on Clear Menu being the last entry. Without a menu, or with an empty one, the
        // list stays empty and the stored one is replaced by it.
        if (!actions.isEmpty())
            recent = actions.last()->data().toStringList();
    }
    // Keeps the first 10 paths: of 12 the last two are dropped, while a shorter list is stored
    // whole.
    settings.setValue(QStringLiteral("Editor/RecentFiles"), QVariant(QStringList(recent.mid(0, 10))));
}

// The second gate is asked only if the first lets the close go on, so the user never gets the
// project's questions while the window is going to wait for the device.
void VyASMWindow::closeEvent(QCloseEvent *event)
{
    // The device's write first: the project's questions come once it has
    // ended (or the user closes anyway).
    if (!closeWhileWriting() || !settleProjectBeforeExit()) {
        event->ignore();
        return;
    }
    // Stored only once the close is certain, and while the window still has its real size and its
    // docks in place.
    settings.setValue(QStringLiteral("Window"), saveState(0));
    settings.setValue(QStringLiteral("Geometry"), saveGeometry());
    if (messenger) {
        messenger->close();
        usb_disconnected();
    }
    stopLocalEmulator();
    QMainWindow::closeEvent(event);
}

// Used by the question on closing and by the timer that waits. Without a messenger the answer is
// false and the operation's state isn't looked at.
bool VyASMWindow::writingToDevice() const
{
    // A connection that has ended writes nothing more.
    return messenger && writesToDevice(operationState());
}

// Returns true when the close may go on, either because nothing is being written or because the
// user chose to close anyway. False means the window stays open, for now or for good.
bool VyASMWindow::closeWhileWriting()
{
    const QString closesWhenWritten = tr("ZorvIDE closes once the device has been written");
    // The window no longer closes by itself, and no longer says so.
    auto stopWaitingToClose = [this, closesWhenWritten]() {
        closeWhenWritten.stop();
        // Clears the status bar only if it still shows this notice, so a newer message from
        // elsewhere isn't wiped.
        if (statusBar()->currentMessage() == closesWhenWritten)
            statusBar()->clearMessage();
    };
    if (!writingToDevice()) {
        // Nothing more to wait for, whoever closes; the questions about the
        // project may still keep the window open.
        stopWaitingToClose();
        return true;
    }
    // The two kinds of write leave different things unfinished, so the warning names the one that
    // is running.
    const QString writing =
        operationState() == FactoryReset
            ? tr("The device's configuration is being reset to the factory defaults. Closing now can leave the "
                 "reset unfinished and the device not rebooted.")
            : tr("A script upload is writing to the device. Closing now can leave the device with its "
                 "configuration erased or incomplete and its script incomplete.");
    QMessageBox box(QMessageBox::Question, tr("Closing ZorvIDE"),
                    writing + QStringLiteral("\n\n") + tr("Wait for it to end and close then, or close now?"),
                    QMessageBox::Yes | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(tr("Close When Done"));
    box.button(QMessageBox::Discard)->setText(tr("Close Anyway"));
    box.setDefaultButton(QMessageBox::Yes);
    // Escape and the box's own close button count as Cancel, so dismissing the question never
    // interrupts the write.
    box.setEscapeButton(QMessageBox::Cancel);
    const int result = DialogHook::exec(&box);
    // A handler may click a button or return the standard button.
    const QMessageBox::StandardButton pressed =
        box.clickedButton() ? box.standardButton(box.clickedButton()) : QMessageBox::StandardButton(result);
    if (pressed == QMessageBox::Discard) {
        // A wait begun by an earlier answer ends here; otherwise its timer could close the window
        // again while the project's questions are still to be answered.
        closeWhenWritten.stop();
        return true;
    }
    if (pressed == QMessageBox::Yes) {
        // The window stays usable meanwhile; closing it again asks again.
        closeWhenWritten.start();
        statusBar()->showMessage(closesWhenWritten);
    } else {
        // Cancel keeps the window open, also when it was waiting to close.
        stopWaitingToClose();
    }
    // Waiting and cancelling both refuse this close; they differ only in whether the timer runs.
    return false;
}

// Keeps the caller here until the emulator has ended or the time is up, and returns at once if
// none is running.
void VyASMWindow::stopLocalEmulator()
{
    if (!localDebugger || localDebugger->state() == QProcess::NotRunning)
        return;
    auto *progress = new QProgressDialog(this);
    progress->setWindowModality(Qt::WindowModal);
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setLabelText(tr("Emuator process shutdown"));
    progress->show();
    // The window is closing, so the usual handling of an emulator's end must not run in the middle
    // of it.
    disconnect(localDebugger, &ZorvLocalDebugger::finished, this, &VyASMWindow::emulator_finished);
    localDebugger->stop(false);
    // At most 100 steps of 20 ms, about 2 seconds in all. If the process ends after 10 steps, the
    // loop leaves after some 200 ms and the bar jumps to 100.
    for (int step = 0; step < 100 && localDebugger->state() != QProcess::NotRunning; ++step) {
        delay(20);
        progress->setValue(step + 1);
    }
    progress->setValue(100);
    delete progress;
}

void VyASMWindow::externalMessage(QString data)
{
    // Only the exact text "show" has an effect; any other message is dropped without notice.
    if (data == QLatin1String("show")) {
        qInfo("ZorvIDE: another start asked to show this window");
        raise();
    }
}

void VyASMWindow::checkUpdate()
{
    if (updater)
        updater->check();
}

void VyASMWindow::on_actionKey_triggered()
{
    VyASMGetKey dialog(this);
    dialog.setKey(packetKey);
    // The key in use is replaced only when the dialog is accepted; after Cancel it stays as it
    // was.
    if (DialogHook::exec(&dialog) == QDialog::Accepted)
        dialog.key(packetKey);
}

void VyASMWindow::on_actionPreferences_triggered()
{
    int result;
    {
        // The inner block destroys the dialog before the pages below reload their settings.
        VyASMPreferences preferences(this);
        result = DialogHook::exec(&preferences);
    }
    if (result == QDialog::Accepted) {
        // The dialog has stored its values by now, so the editor and the debugger page can pick
        // them up without a restart.
        ui->projectPage->applySettings();
        ui->vydbgPage->applyTheme();
    }
}

void VyASMWindow::on_projectPage_hideRequested()
{
    // Goes through the action instead of hiding anything directly, so its check mark agrees with
    // what is shown.
    if (ui->actionLog->isChecked())
        ui->actionLog->setChecked(false);
}

void VyASMWindow::on_actionAbout_triggered()
{
    // A further library needs only one more row in this table; the loop turns each row into a list
    // item.
    struct Component
    {
        const char *name;
        const char *link;
        const char *licence;
    };
    const Component components[] = {
        {"QuaZip", "https://github.com/stachenov/quazip", "GNU LGPL with static linking exception"},
        {"hidapi", "https://github.com/libusb/hidapi", "BSD-style license"},
        {"QCodeEditor", "https://github.com/Megaxela/QCodeEditor", "MIT License"},
        {"Material design icons", "https://github.com/google/material-design-icons", "Apache License 2.0"},
        {"TinyXML-2 library", "https://github.com/leethomason/tinyxml2", "zLib License"},
    };
    QString list = QStringLiteral("<ul>");
    // The three texts go in with one arg() call, which replaces all markers in a single pass, so a
    // percent sign inside a link can't be taken for a marker.
    for (const Component &component : components)
        list += QStringLiteral("<li><a href=\"%1\">%2</a> (%3)</li>")
                    .arg(QLatin1String(component.link), QLatin1String(component.name),
                         QLatin1String(component.licence));
    list += QStringLiteral("</ul>");

    // The text is HTML, so lines are parted by br tags, and a plain line break would show as a
    // space.
    const QString text = tr("Zorv IDE v%1").arg(QStringLiteral(ZORV_IDE_VERSION)) + QStringLiteral("<br>") +
                         QStringLiteral("Velmora Zorv tools, made by the Velmora team") + QStringLiteral("<br>") +
                         QStringLiteral("<a href=\"https://velmora.com/support\">velmora.com/support</a>") +
                         QStringLiteral("<br><br>") + tr("3rd party software:") + list;
    DialogHook::about(this, tr("ZorvIDE"), text);
}
