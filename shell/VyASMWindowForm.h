/*
 * Declares the widgets, actions and menus of the main window as public pointers, so that the
 * window's code reaches them directly through its ui pointer. The form carries no behaviour: slots
 * of the window read the fields, write replies and log lines back into them and switch the pages.
 * The pointers have no initial values here, so setupUi must have run before any of them is used.
 * Page numbers are kept beside the form because they must agree with the order in which the pages
 * enter the stack.
 */
#pragma once

// The static user interface of the main window: actions, menus, tool bars,
// the six pages, the log view and the progress bar. Built in code the way a
// designer form would be: setupUi once, retranslateUi for every text.

#include <QCoreApplication>

class QAction;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpacerItem;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QTextBrowser;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QWidget;
class QFoldWidget;
class QNumberInput;
class QToolLineEdit;
class VyASMDebugger;
class ZorvProjectWindow;

class Ui_VyASMWindow
{
    // The form's texts belong to the main window's translation context.
    Q_DECLARE_TR_FUNCTIONS(VyASMWindow)

public:
    // Actions, in creation order.
    QAction *actionAbout;
    QAction *actionExit;
    QAction *actionReset_Device;
    QAction *actionReboot_Device;
    QAction *actionPreferences;
    QAction *actionFirmware_Update;
    QAction *actionKey;
    QAction *actionUSB_ModeSwitch;
    QAction *actionTime_Sync;
    QAction *actionConnect;
    QAction *actionRemote;
    QAction *actionDownload;
    // Enabled after a successful compilation only while a device is there and its run state is
    // known; opening or creating a project disables it again.
    QAction *actionUpload;
    QAction *actionLaunch;
    QAction *actionEditor;
    QAction *actionDevice_Setup;
    QAction *actionDebugger;
    QAction *actionTerminal;
    QAction *actionChat;
    QAction *actionNew_Script;
    // Its menu is the list of recent projects. The last entry in that menu is the one that clears
    // it, and its data holds the list of paths.
    QAction *actionOpen_Script;
    QAction *actionSave_Script;
    QAction *actionSave_Script_As;
    QAction *actionCopy;
    QAction *actionCut;
    QAction *actionPaste;
    QAction *actionFind_Replace;
    QAction *actionGPIO_Helper;
    QAction *actionBuild;
    QAction *actionStart_Debugging;
    QAction *actionRestart_Debugging;
    QAction *actionDebug_Step;
    QAction *actionContinue;
    QAction *actionInterrupt;
    QAction *actionDebug_Next;
    QAction *actionClose_Script;
    // Code that wants the log seen checks this action instead of showing the log view itself.
    QAction *actionLog;
    QAction *actionAutoStart;
    QAction *actionImport_Script;
    QAction *actionExport_Script;
    QAction *actionZorv_Help;
    QAction *actionClearLog;
    QAction *actionCheck_for_updates;

    // Central area.
    QWidget *centralwidget;
    QVBoxLayout *verticalLayout_2;
    QSplitter *splitter;
    // Switched by number through pagesel_clicked, so inserting a page in the middle means
    // renumbering MainPage::Index.
    QStackedWidget *stackedWidget;
    // Holds the open project and the board model. Both can be null, and the window's code tests
    // them before use.
    ZorvProjectWindow *projectPage;
    QWidget *devicePage;
    QVBoxLayout *verticalLayout_7;
    QGroupBox *deviceInfoGroup;
    QVBoxLayout *deviceInfoLayout;
    QTextBrowser *deviceInfoBrowser;
    QGroupBox *deviceConfigGroup;
    QVBoxLayout *deviceConfigLayout;
    QLabel *deviceConfigNoneLabel;
    QSpacerItem *deviceConfigSpacer;
    VyASMDebugger *vydbgPage;

    // Message page.
    QWidget *vymsgPage;
    QVBoxLayout *verticalLayout_3;
    QGroupBox *groupBox_3;
    QGridLayout *gridLayout_2;
    QLabel *label_10;
    QLineEdit *msgZorvTxDataEdit;
    // Entry 0 means hex and any other entry plain text; both the field conversion and the send
    // slot rely on that position, not on the entry's text.
    QComboBox *msgZorvTypeCombo;
    QLabel *label_11;
    QLineEdit *msgZorvRxDataEdit;
    QPushButton *msgZorvSendButton;
    QGroupBox *groupBox;
    QGridLayout *gridLayout;
    QLabel *label;
    QLabel *label_2;
    QLabel *label_3;
    // Decides how the data field is read when sending and how a reply is written into it.
    QRadioButton *msgMcHexRadio;
    QRadioButton *msgMcAsciiRadio;
    QPushButton *msgMcSendButton;
    QNumberInput *msgMcCommandInput;
    QNumberInput *msgMcParamInput;
    QLineEdit *msgMcDataInput;
    QGroupBox *msgHalGroup;
    QHBoxLayout *horizontalLayout;
    QComboBox *msgHalPeriphCombo;
    QLabel *label_4;
    // Refilled whenever another peripheral is selected, as register names belong to one
    // peripheral.
    QComboBox *msgHalRegisterCombo;
    QLabel *label_5;
    QComboBox *msgHalRegTypeCombo;
    QStackedWidget *msgHalRegValueStack;
    QWidget *msgHalRegUintPage;
    QHBoxLayout *horizontalLayout_4;
    QNumberInput *msgHalValueInput;
    QPushButton *msgHalGetButton;
    QPushButton *msgHalSetButton;
    QSpacerItem *horizontalSpacer;
    QWidget *msgHalRegDataPage;
    QHBoxLayout *horizontalLayout_2;
    // Serves both directions: write and transceive send its bytes, and the replies to read and
    // transceive replace its text.
    QLineEdit *msgHalDataEdit;
    QRadioButton *msgHalHexRadio;
    QRadioButton *msgHalAsciiRadio;
    QSpacerItem *horizontalSpacer_2;
    QPushButton *msgHalReadButton;
    QPushButton *msgHalWriteButton;
    QPushButton *msgHalTransceiveButton;
    QSpacerItem *verticalSpacer;

    // Chat page.
    QWidget *vychatPage;
    QVBoxLayout *verticalLayout_9;
    QGroupBox *chatSendGroup;
    QGridLayout *gridLayout_3;
    QLabel *label_8;
    QToolLineEdit *chatAddressEdit;
    QToolButton *chatAddressTool;
    QToolButton *chatCryptTool;
    QLabel *label_9;
    QToolLineEdit *chatMsgEdit;
    QToolButton *chatSendTool;
    QFoldWidget *chatAdvancedGroup;
    QHBoxLayout *horizontalLayout_6;
    QListWidget *chatBrowser;
    QVBoxLayout *verticalLayout_8;
    QToolButton *chatSaveTool;
    QToolButton *chatClearTool;
    QSpacerItem *verticalSpacer_2;

    // Language reference page.
    QWidget *zorvReferencePage;
    QVBoxLayout *verticalLayout_4;
    QTextBrowser *zorvReferenceBrowser;

    // Takes rich text from single log lines and plain text from batches of device text; the oldest
    // lines are dropped once it grows too long.
    QTextBrowser *logBrowser;
    QStackedWidget *stackedWidget_2;
    QWidget *page;
    QWidget *page_2;
    // A range of 0 to 0 turns it into a busy indicator without a percentage.
    QProgressBar *progressBar;

    QMenuBar *menubar;
    QMenu *menuFile;
    QMenu *menuEdit;
    QMenu *menuProject;
    QMenu *menuDebug;
    QMenu *menuView;
    QMenu *menuOptions;
    QMenu *menuHelp;
    QStatusBar *statusbar;
    QToolBar *connectionBar;
    // Disabled while a progress display is running and enabled afterwards only if a device is
    // present.
    QToolBar *deviceBar;
    QToolBar *codeToolbar;
    QToolBar *viewToolbar;
    QToolBar *debugToolbar;

    void setupUi(QMainWindow *window);
    void retranslateUi(QMainWindow *window);

private:
    void setupActions(QMainWindow *window);
    void setupDevicePage();
    void setupMessagePage();
    void setupChatPage();
    void setupReferencePage();
    void setupMenus(QMainWindow *window);
    void setupToolBars(QMainWindow *window);
};

namespace Ui {
// Adds no members; it supplies the Ui::VyASMWindow name under which the window's code takes the
// form.
class VyASMWindow : public Ui_VyASMWindow
{
};
} // namespace Ui

// The pages of the main window's stack, in the order the form adds them.
namespace MainPage {
// Unscoped with int as its base, so that the values pass straight to setCurrentIndex and compare
// with currentIndex without a cast.
enum Index : int { Editor = 0, Device = 1, Debugger = 2, Messages = 3, Chat = 4, Reference = 5 };
} // namespace MainPage
