#pragma once

// ZorvIDE's main window. The members are grouped by area; the bodies of each
// area live in a source file of their own:
//   VyASMWindow.cpp          shell: construction, settings, closing, small actions
//   VyASMWindowPages.cpp     pages, log view and progress bar
//   VyASMWindowDevice.cpp    device connection and device commands
//   VyASMWindowRun.cpp       script upload and run control
//   VyASMWindowDebug.cpp     debug control
//   VyASMWindowMessages.cpp  message page
//   VyASMWindowChat.cpp      chat
//   VyASMWindowProject.cpp   project actions
//   VyASMWindowPackages.cpp  project packages

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QSettings>
#include <QString>
#include <QTimer>

#include "DeviceExchange.h"
#include "DeviceTextBatch.h"
#include "LineQuota.h"
#include "VyDeviceProtocol.h"

class QAction;
class QCloseEvent;
class QLabel;
class QListWidget;
class QMenu;
class QRegularExpressionValidator;
class QStatusLabel;
class ChatAdvancedForm;
class VyHalAbstractMessenger;
class VyHalPacket;
class VYUpdater;
class ZorvDisassembler;
class ZorvLocalDebugger;

namespace Ui {
class VyASMWindow;
}

// The operation states (OperationState, Idle ... RamSync) come with
// DeviceOperations; the exchange's bookkeeping is DeviceExchange.
class VyASMWindow : public QMainWindow, public DeviceOperations
{
    Q_OBJECT

public:
    // ---- Device link: VM knowledge ----
    enum VmRunState { VmRunning = 0, VmHalted = 1, VmDebugging = 2, VmUnknown = 255 };

    // The follow-up request a control-reply handler fills in.
    struct NextRequest
    {
        bool done = false;
        bool send = false;
        quint8 command = 0;
        quint16 argument = 0;
        QByteArray data;
    };

    explicit VyASMWindow(QWidget *parent = nullptr);
    ~VyASMWindow() override;

    // ---- Shell ----
    void restoreSettings();
    void saveSettings();

    // ---- Pages, log view and progress bar ----
    void progressBusy(const QString &format);
    void progressUpdate(const QString &format, int value, int maximum);
    void progressHide();
    void enablePageActions();
    void bindPageAction(QAction *action, int index);

    // ---- Messages (message page) ----
    void setupMessagePage();
    void updateHalPeripherals();

    // ---- Projects ----
    bool openProject(const QString &path);
    void addRecentFile(const QString &path);

    // Hand-over to the next run mode: transport of the last connection and
    // the product name the firmware updater searches for.
    QString dfuTransport;
    QString dfuProduct;

public slots:
    void externalMessage(QString data);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    // Slots in the window's declared order; the area of each is noted.
    void on_actionConnect_triggered();                       // device
    void usb_connected(bool nrst);                           // device
    void usb_post_connected();                               // device
    void usb_disconnected();                                 // device
    void pagesel_clicked(int ind);                           // pages
    void on_actionUpload_triggered();                        // run
    void on_actionLaunch_triggered();                        // run
    void on_actionPreferences_triggered();                   // shell
    void on_actionReboot_Device_triggered();                 // device
    void on_actionReset_Device_triggered();                  // device
    void on_actionUSB_ModeSwitch_triggered();                // device
    void on_actionFirmware_Update_triggered();               // device
    void on_actionKey_triggered();                           // shell
    void on_actionTime_Sync_triggered();                     // device
    void on_actionAbout_triggered();                         // shell
    void msg_ready();                                        // device
    void msg_timeout();                                      // device
    void ping_timeout();                                     // device
    void on_chatAddressTool_clicked();                       // chat
    void on_chatSendTool_clicked();                          // chat
    void on_chatSaveTool_clicked();                          // chat
    void on_chatClearTool_clicked();                         // chat
    void on_msgZorvSendButton_clicked();                     // messages
    void on_msgZorvTypeCombo_currentIndexChanged(int idx);   // messages
    void on_msgMcSendButton_clicked();                       // messages
    void on_msgMcHexRadio_toggled(bool on);                  // messages
    void on_msgHalPeriphCombo_currentIndexChanged(int index); // messages
    void on_msgHalGetButton_clicked();                       // messages
    void on_msgHalSetButton_clicked();                       // messages
    void on_msgHalReadButton_clicked();                      // messages
    void on_msgHalWriteButton_clicked();                     // messages
    void on_msgHalTransceiveButton_clicked();                // messages
    void on_msgHalHexRadio_toggled(bool on);                 // messages
    void on_actionContinue_triggered();                      // debug
    void on_actionRestart_Debugging_triggered();             // debug
    void on_actionStart_Debugging_triggered();               // debug
    void on_actionDebug_Step_triggered();                    // debug
    void on_actionDebug_Next_triggered();                    // debug
    void on_actionInterrupt_triggered();                     // debug
    void on_vydbgPage_syncRam();                             // debug
    void displayCfgInfo();                                   // device
    void on_actionBuild_triggered();                         // projects
    void on_actionGPIO_Helper_triggered();                   // projects
    void project_modified(bool on);                          // projects
    void project_compiled(bool on);                          // projects
    void project_compilationFinished(bool on);               // projects
    void disasm_finished(bool result);                       // debug
    void emulator_finished(bool result, int code);           // debug
    void on_actionNew_Script_triggered();                    // projects
    void on_actionOpen_Script_triggered();                   // projects
    void on_actionClose_Script_triggered();                  // projects
    void on_actionImport_Script_triggered();                 // packages
    void on_actionExport_Script_triggered();                 // packages
    void codeOpenRecentAction();                             // projects
    void codeOpenRecentClear();                              // projects
    void on_actionSave_Script_triggered();                   // projects
    void on_actionSave_Script_As_triggered();                // projects
    void logInfo(QString data);                              // pages
    void logError(QString data);                             // pages
    void on_projectPage_hideRequested();                     // shell
    void startDisassembly();                                 // debug
    void checkUpdate();                                      // shell

private:
    // ---- Shell ----
    void setupIcons();
    void setupStatusBar();
    void setupConnections();
    void setupRecentProjectsMenu();
    void loadLanguageReference();
    void stopLocalEmulator();
    void appendLogLine(const QString &data, const QColor &color);
    // Asked first when the window closes: while an operation writes to the
    // device, whether to close now, close when it has ended, or stay open.
    // True when the window may close now.
    bool closeWhileWriting();
    bool writingToDevice() const;
    // Plain lines, one block each, appended and trimmed as one edit.
    void appendLogLines(const QStringList &lines, const QColor &color);
    // Drops the log's oldest lines past its limit and shows its end.
    void trimAndFollowLog();

    Ui::VyASMWindow *ui = nullptr;
    QSettings settings;
    VYUpdater *updater = nullptr;
    ChatAdvancedForm *chatAdvancedForm = nullptr;
    ZorvDisassembler *disassembler = nullptr;
    ZorvLocalDebugger *localDebugger = nullptr;
    QRegularExpressionValidator *hexValidator = nullptr;
    QLabel *statusText = nullptr;
    QStatusLabel *chatStatus = nullptr;
    QStatusLabel *messageStatus = nullptr;
    QStatusLabel *connectionStatus = nullptr;
    QTimer pingTimer;
    // Runs while the window waits for a device write to end before it closes.
    QTimer closeWhenWritten;

    // ---- Device link ----
    // Test drivers reach the handlers and the state below directly.
    friend class VyASMWindowDeviceProbe;

    struct RemoteDevice
    {
        quint16 address;
        QString text;
    };

    OperationState operationState() const { return exchange.state(); }
    // While a sequence runs or a reply is awaited, says the device is busy.
    bool refuseWhenBusy();
    // Starts a sequence from idle, or says the device is busy.
    bool startOperation(OperationState state);
    // A move the exchange's table refused: a fault of the window's sequences.
    void reportRefusedMove(OperationState from, OperationState to);
    void dispatchPacket(const VyHalPacket &packet);
    bool sendPacket(quint8 port, const QByteArray &payload, bool encrypt = false);
    bool sendCommand(quint8 command, quint16 argument, const QByteArray &data = QByteArray(), bool encrypt = false);
    void sendNextRequest(const NextRequest &next);
    void restorePollInterval();
    void ignoreReply(quint16 argument, const uchar *data, int length, NextRequest *next);
    void reportReadError(const QString &text);
    void reportWriteError(const QString &text);
    void reportTransmissionError(const QString &text);
    void reportInvalidDeviceId();
    void reportCorruptedConfig();
    void updateDeviceActions();
    // Upload, Launch and Start, each enabled only where its slot acts.
    void updateRunActions();
    void connectionEstablished();
    // Ends the connection on the window's own decision (no loss is reported).
    void closeConnection();
    void reportConnectionLoss();
    // The operation the end of the connection cuts off, as a log line tells
    // it; empty while idle.
    QString interruptedOperation() const;
    // Device text: waits in deviceText and is shown a batch at a time.
    void queueDeviceText(const QByteArray &payload);
    void showDeviceTextBatch();
    // A frame over the transport's limit was dropped: told, a few a second.
    void reportOversizedFrame();
    void reportUntoldOversizedFrames();
    void showDeviceStatus();
    bool ensureLocalEmulator(bool showProgress);
    void sendRemotePing();
    bool setDeviceClock();
    void followDeviceAddress(quint16 address);
    void handleInfoReply(quint16 source, quint16 argument, const uchar *data, int length, NextRequest *next);
    void handleAuxDataReply(quint16 offset, const uchar *data, int length, NextRequest *next);
    void handleConfigReadReply(quint16 offset, const uchar *data, int length, NextRequest *next);
    void handleConfigWriteReply(quint16 offset, const uchar *data, int length, NextRequest *next);
    void handleSystemReply(quint16 argument, const uchar *data, int length, NextRequest *next);
    void handleClockReply(quint16 argument, const uchar *data, int length, NextRequest *next);
    void handleConfigVersionReply(const uchar *data, int length, NextRequest *next);
    void buildGpioMap(const QString &text);
    void setupDeviceConfig();
    void removeConfigWidget();
    void setConfigWidget(QWidget *widget);

    VyHalAbstractMessenger *messenger = nullptr;
    // The sequence that runs, the request in flight and the reply timer.
    DeviceExchange exchange;
    int vmRunState = VmUnknown;
    int deviceKind = 255;
    quint16 deviceAddress = 0xFFFF;
    quint16 relayAddress = 0xFFFF;
    bool relayed = false;
    quint32 capabilities = 0;
    quint32 configSize = 0;
    quint32 scriptRoom = 0;
    QByteArray configData;
    QByteArray auxData;
    quint32 scriptSize = 0;
    quint32 writeOffset = 0;
    QMap<QString, QString> gpioMap;
    QString deviceInfoText;
    QString auxInfoText;
    QString firmwareText;
    QList<RemoteDevice> remoteDevices;
    QWidget *configWidget = nullptr;
    // The device's parts of the status-bar text: its address and its battery
    // charge (one value, replaced by each answer).
    QString statusAddress;
    QString statusBattery;
    // The wait between opening a connection and asking for the address.
    QTimer connectTimer;
    // The wait from the end of the connection sequence to the clock request
    // ("TimeSync"); it ends with the connection.
    QTimer timeSyncTimer;
    // The address the device is about to take when the window itself changes
    // it: -1 none, -2 not known (factory reset; the next control reply from
    // another address tells it), else the address a configuration write set.
    int nextDeviceAddress = -1;
    // Device text waiting to be shown: the log takes a batch every
    // DeviceTextBatchMs, the message page the newest payload. Laying out a
    // line of the log costs tens of microseconds, so a batch holds no more
    // lines than take a few milliseconds: up to 4,000 lines a second are
    // shown, and the rest are counted.
    static constexpr int DeviceTextBatchMs = 50;
    static constexpr int DeviceTextBatchLines = 200;
    DeviceTextBatch deviceText{DeviceTextBatchLines};
    QByteArray lastDeviceText;
    bool lastDeviceTextPrintable = true;
    QTimer deviceTextTimer;
    // Oversized frames: a line each, at most a few a second; the rest are
    // counted and told when the second is over.
    LineQuota oversizedFrames{5};
    QTimer oversizedFrameTimer;
    uchar packetKey[8] = {};
    // Waits of the connection sequence (milliseconds); tests shorten them.
    int connectDelayMs = 400;
    int connectResetDelayMs = 1000;
    int timeSyncDelayMs = 1000;
    int emulatorWaitStepMs = 100;
    int emulatorWaitSteps = 100;
    int openWaitMs = 15000;
    // Largest configuration record the window reads from a device.
    static constexpr quint32 MaxConfigSize = 4096;

    // ---- Upload and run control ----
    void handleScriptSizeReply(quint16 argument, const uchar *data, int length, NextRequest *next);
    void handleScriptWriteReply(quint16 argument, const uchar *data, int length, NextRequest *next);
    void handleVmControlReply(quint16 argument, const uchar *data, int length, NextRequest *next);
    void handleVmStateReply(quint16 argument, const uchar *data, int length, NextRequest *next);
    void handleRegistersReply(quint16 argument, const uchar *data, int length, NextRequest *next);
    void handleRamReply(quint16 argument, const uchar *data, int length, NextRequest *next);
    bool nextScriptChunk(NextRequest *next);
    // Why a script chunk's reply is no confirmation; empty for status 0.
    QString scriptWriteFailure(const uchar *data, int length) const;
    // The upload ends: the box, and the connection is closed.
    void failScriptWrite(const QString &text);
    // The device took back the confirmation of the chunk at `offset`.
    void rejectConfirmedChunk(quint16 offset, const uchar *data, int length);
    // A chunk reply after the upload ended: one that contradicts the
    // confirmation is logged as an error.
    void checkLateChunkReply(quint16 offset, const QByteArray &payload, const uchar *data, int length);
    // Every chunk confirmed and no confirmation taken back: the success.
    void finishScriptWrite();
    void requestVmState(NextRequest *next);

    bool compileAndWait();
    // The upload of Upload (Ctrl+U), or the one a debug start makes; true
    // when it has started.
    bool upload(bool forDebugging);

    QByteArray scriptImage;
    // The chunk confirmations (reply payloads by offset) of the upload under
    // way or of the last one that succeeded on this connection.
    QHash<quint16, QByteArray> chunkConfirmations;
    // What follows a finished script write.
    enum AfterUpload { AfterUploadNothing = 0, AfterUploadLaunch = 1, AfterUploadDisassembly = 2 };
    int afterUpload = AfterUploadNothing;
    // Longest wait for a compile that reports nothing (milliseconds).
    int compileWaitMs = 2000;

    // ---- Debug control ----
    // Test drivers reach the debug and upload state directly.
    friend class VyASMWindowRoadProbe;

    void debugCommand(VyDevice::VmControl argument, NextRequest *next = nullptr);
    void startDebugUpload();
    void finishDebugStop();
    // A debug start that cannot go on: idle, the VM halted, not debugging.
    void abortDebugStart();
    void debugModeFromSettings();
    // What the last debug start uploaded: the whole image (the listing is
    // its disassembly) and the source texts it was built from.
    QByteArray debugImage;
    QHash<QString, QByteArray> debugSources;
    // Which start's image debugImage is (each debug start's upload counts
    // one), and the one the disassembler was last given (0: no run awaited).
    // A run that ends after a later start has uploaded is of a script the
    // device no longer holds: its listing is dropped.
    quint32 debugImageNumber = 0;
    quint32 disassembledImageNumber = 0;
    // Restart, Step, Next, Continue and Interrupt act on the script whose
    // listing the debugger page shows, so they are enabled only while that
    // listing is the one of the script on the device (and the VM's state is
    // known): from the debug start that loaded it until the next upload
    // begins or the connection ends. A failed start leaves them disabled.
    void updateDebugActions();
    // The script under the debugger is replaced (an upload of the user's
    // own) or no longer the one the user edits (another project): its
    // listing stops counting and the debugging ends, so Start and Launch
    // act again.
    void endDebugging();
    bool listingCurrent = false;
    // The listing carries source locations; Next steps by them.
    bool listingHasSources = false;

    // ---- Projects ----
    QMenu *recentMenu() const;
    // Before the window ends (closed, or left for the firmware updater):
    // the questions Project > Close asks about unsaved changes, without
    // closing the project. False keeps the window: the user cancelled, or
    // a save failed and was told.
    bool settleProjectBeforeExit();

    // ---- Messages (message page) ----
    void makeMcPacket(VyHalPacket &packet);
    void makeHalPacket(VyHalPacket &packet, quint8 operation);
    bool checkHalData(QObject *button);
    bool sendMessagePacket(VyHalPacket &packet);
    void showMcReply(const VyHalPacket &packet);
    void showHalReply(const VyHalPacket &packet);
    void showDeviceText(const QByteArray &payload, bool printable);
    void showMessageNotification();

    // ---- Chat ----
    bool checkChatReceipt(const VyHalPacket &packet);
    void receiveChatMessage(const VyHalPacket &packet, bool outgoing, bool hex);
    void sendChatReceipt(const VyHalPacket &packet);
    QString buildChatHtml(QListWidget *list) const;

    // Tests hand the message page and the chat a loopback messenger and
    // route its packets as the packet dispatcher does.
    friend class VyASMWindowProbe;
};
