/*
 * Builds the whole widget tree of the main window in code: actions, a stack of pages, log pane,
 * progress bar, menus, status bar and tool bars. setupUi is the entry point. It calls the setup
 * helpers, which store what they create in members, then wires menus and tool bars to the shared
 * actions, and hands over to retranslateUi for nearly all visible text. Objects are therefore
 * created without text, and retranslateUi can run only once they exist. Ownership lies with Qt
 * parents and layouts, so nothing is deleted here. Object names are part of the behaviour, because
 * the closing connectSlotsByName call matches slots against them.
 */
#include "VyASMWindowForm.h"

#include "QFoldWidget.h"
#include "QNumberInput.h"
#include "QToolLineEdit.h"
#include "VyASMDebugger.h"
#include "ZorvProjectWindow.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The window becomes the parent, which both frees the action with the window and puts it among the
// children that connectSlotsByName searches. The name has to be Latin-1, and it must match the
// middle part of any slot meant for the action: for "actionExit" and the triggered signal that is
// on_actionExit_triggered.
QAction *makeAction(QMainWindow *window, const char *name)
{
    auto *action = new QAction(window);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// Names an object and returns it with its own type, so that creation, naming and assignment to a
// typed member fit in one expression without a cast. T must offer setObjectName, which is why
// spacer items, not being QObjects, are created without this helper.
template <typename T>
T *named(T *object, const char *name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

} // namespace

// Must run before the addAction calls in setupUi and before retranslateUi, since both use these
// pointers. Text, tool tips and shortcuts are left to retranslateUi. Renaming an action here also
// changes the slot name it is matched with, without any compile error.
void Ui_VyASMWindow::setupActions(QMainWindow *window)
{
    actionAbout = makeAction(window, "actionAbout");
    actionExit = makeAction(window, "actionExit");
    actionReset_Device = makeAction(window, "actionReset_Device");
    actionReboot_Device = makeAction(window, "actionReboot_Device");
    actionPreferences = makeAction(window, "actionPreferences");
    actionFirmware_Update = makeAction(window, "actionFirmware_Update");
    actionKey = makeAction(window, "actionKey");
    actionUSB_ModeSwitch = makeAction(window, "actionUSB_ModeSwitch");
    actionTime_Sync = makeAction(window, "actionTime_Sync");
    actionConnect = makeAction(window, "actionConnect");
    actionRemote = makeAction(window, "actionRemote");
    actionDownload = makeAction(window, "actionDownload");
    actionUpload = makeAction(window, "actionUpload");
    actionLaunch = makeAction(window, "actionLaunch");
    actionEditor = makeAction(window, "actionEditor");
    actionDevice_Setup = makeAction(window, "actionDevice_Setup");
    actionDebugger = makeAction(window, "actionDebugger");
    actionTerminal = makeAction(window, "actionTerminal");
    actionChat = makeAction(window, "actionChat");
    actionNew_Script = makeAction(window, "actionNew_Script");
    actionOpen_Script = makeAction(window, "actionOpen_Script");
    actionSave_Script = makeAction(window, "actionSave_Script");
    actionSave_Script_As = makeAction(window, "actionSave_Script_As");
    actionCopy = makeAction(window, "actionCopy");
    actionCut = makeAction(window, "actionCut");
    actionPaste = makeAction(window, "actionPaste");
    actionFind_Replace = makeAction(window, "actionFind_Replace");
    actionGPIO_Helper = makeAction(window, "actionGPIO_Helper");
    actionBuild = makeAction(window, "actionBuild");
    actionStart_Debugging = makeAction(window, "actionStart_Debugging");
    actionRestart_Debugging = makeAction(window, "actionRestart_Debugging");
    actionDebug_Step = makeAction(window, "actionDebug_Step");
    actionContinue = makeAction(window, "actionContinue");
    actionInterrupt = makeAction(window, "actionInterrupt");
    actionDebug_Next = makeAction(window, "actionDebug_Next");
    actionClose_Script = makeAction(window, "actionClose_Script");
    actionLog = makeAction(window, "actionLog");
    // A QAction emits toggled only when it is checkable, and setupUi uses that signal to show and
    // hide the log pane.
    actionLog->setCheckable(true);
    actionAutoStart = makeAction(window, "actionAutoStart");
    actionAutoStart->setCheckable(true);
    actionImport_Script = makeAction(window, "actionImport_Script");
    actionExport_Script = makeAction(window, "actionExport_Script");
    actionZorv_Help = makeAction(window, "actionZorv_Help");
    actionClearLog = makeAction(window, "actionClearLog");
    actionCheck_for_updates = makeAction(window, "actionCheck_for_updates");
}

// The page is created without a parent. setupUi adds it to stackedWidget right after this call,
// and that gives it its owner.
void Ui_VyASMWindow::setupDevicePage()
{
    devicePage = named(new QWidget(), "devicePage");
    verticalLayout_7 = named(new QVBoxLayout(devicePage), "verticalLayout_7");
    // Only the top and bottom margins are fixed at 2 pixels. Left and right are read back first,
    // so they keep the values the current style supplies.
    const QMargins margins = verticalLayout_7->contentsMargins();
    verticalLayout_7->setContentsMargins(margins.left(), 2, margins.right(), 2);

    deviceInfoGroup = named(new QGroupBox(devicePage), "deviceInfoGroup");
    deviceInfoLayout = named(new QVBoxLayout(deviceInfoGroup), "deviceInfoLayout");
    deviceInfoBrowser = named(new QTextBrowser(deviceInfoGroup), "deviceInfoBrowser");
    deviceInfoLayout->addWidget(deviceInfoBrowser);
    verticalLayout_7->addWidget(deviceInfoGroup);

    deviceConfigGroup = named(new QGroupBox(devicePage), "deviceConfigGroup");
    deviceConfigLayout = named(new QVBoxLayout(deviceConfigGroup), "deviceConfigLayout");
    deviceConfigNoneLabel = named(new QLabel(deviceConfigGroup), "deviceConfigNoneLabel");
    deviceConfigLayout->addWidget(deviceConfigNoneLabel);
    // The expanding spacer takes the spare height, so the label above stays at the top of the
    // group. The layout owns the spacer, which has no QObject parent.
    deviceConfigSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    deviceConfigLayout->addItem(deviceConfigSpacer);
    verticalLayout_7->addWidget(deviceConfigGroup);
}

// Builds three groups from top to bottom, followed by a spacer. As with the device page, the
// parent comes later, when setupUi puts the page in stackedWidget.
void Ui_VyASMWindow::setupMessagePage()
{
    vymsgPage = named(new QWidget(), "vymsgPage");
    verticalLayout_3 = named(new QVBoxLayout(vymsgPage), "verticalLayout_3");

    groupBox_3 = named(new QGroupBox(vymsgPage), "groupBox_3");
    gridLayout_2 = named(new QGridLayout(groupBox_3), "gridLayout_2");
    label_10 = named(new QLabel(groupBox_3), "label_10");
    gridLayout_2->addWidget(label_10, 0, 0);
    msgZorvTxDataEdit = named(new QLineEdit(groupBox_3), "msgZorvTxDataEdit");
    // The grid has five columns: the label in 0, the edit field across 1 to 3, and the combo box
    // or button in 4. The row below uses the same spans, so the two fields line up.
    gridLayout_2->addWidget(msgZorvTxDataEdit, 0, 1, 1, 3);
    msgZorvTypeCombo = named(new QComboBox(groupBox_3), "msgZorvTypeCombo");
    // The empty entries are placeholders that fix the number and order of choices. retranslateUi
    // fills them by index, 0 for Hex and 1 for ASCII, and setItemText does nothing for an index
    // that does not exist, so an entry added here needs its text there and the reverse.
    msgZorvTypeCombo->addItem(QString());
    msgZorvTypeCombo->addItem(QString());
    gridLayout_2->addWidget(msgZorvTypeCombo, 0, 4);
    label_11 = named(new QLabel(groupBox_3), "label_11");
    gridLayout_2->addWidget(label_11, 1, 0);
    msgZorvRxDataEdit = named(new QLineEdit(groupBox_3), "msgZorvRxDataEdit");
    msgZorvRxDataEdit->setReadOnly(true);
    gridLayout_2->addWidget(msgZorvRxDataEdit, 1, 1, 1, 3);
    msgZorvSendButton = named(new QPushButton(groupBox_3), "msgZorvSendButton");
    gridLayout_2->addWidget(msgZorvSendButton, 1, 4);
    verticalLayout_3->addWidget(groupBox_3);

    groupBox = named(new QGroupBox(vymsgPage), "groupBox");
    gridLayout = named(new QGridLayout(groupBox), "gridLayout");
    label = named(new QLabel(groupBox), "label");
    gridLayout->addWidget(label, 0, 0);
    label_2 = named(new QLabel(groupBox), "label_2");
    gridLayout->addWidget(label_2, 0, 1);
    label_3 = named(new QLabel(groupBox), "label_3");
    gridLayout->addWidget(label_3, 0, 2);
    // Radio buttons with the same parent exclude one another by default. This one and
    // msgMcAsciiRadio are both children of groupBox and so form one pair, with Hex as the initial
    // choice.
    msgMcHexRadio = named(new QRadioButton(groupBox), "msgMcHexRadio");
    msgMcHexRadio->setChecked(true);
    gridLayout->addWidget(msgMcHexRadio, 0, 3);
    msgMcAsciiRadio = named(new QRadioButton(groupBox), "msgMcAsciiRadio");
    gridLayout->addWidget(msgMcAsciiRadio, 0, 4);
    msgMcSendButton = named(new QPushButton(groupBox), "msgMcSendButton");
    gridLayout->addWidget(msgMcSendButton, 0, 5);
    msgMcCommandInput = named(new QNumberInput(groupBox), "msgMcCommandInput");
    gridLayout->addWidget(msgMcCommandInput, 1, 0);
    msgMcParamInput = named(new QNumberInput(groupBox), "msgMcParamInput");
    gridLayout->addWidget(msgMcParamInput, 1, 1);
    msgMcDataInput = named(new QLineEdit(groupBox), "msgMcDataInput");
    // Starts in column 2 and spans four columns, so it ends in column 5 under the Send button,
    // while the two number inputs keep columns 0 and 1.
    gridLayout->addWidget(msgMcDataInput, 1, 2, 1, 4);
    verticalLayout_3->addWidget(groupBox);

    msgHalGroup = named(new QGroupBox(vymsgPage), "msgHalGroup");
    horizontalLayout = named(new QHBoxLayout(msgHalGroup), "horizontalLayout");
    // This combo box and msgHalRegisterCombo get no entries here, and retranslateUi does not touch
    // them either.
    msgHalPeriphCombo = named(new QComboBox(msgHalGroup), "msgHalPeriphCombo");
    horizontalLayout->addWidget(msgHalPeriphCombo);
    label_4 = named(new QLabel(msgHalGroup), "label_4");
    // The label text set in retranslateUi holds HTML tags, so the format is fixed to rich text
    // instead of being left to detection.
    label_4->setTextFormat(Qt::RichText);
    horizontalLayout->addWidget(label_4);
    msgHalRegisterCombo = named(new QComboBox(msgHalGroup), "msgHalRegisterCombo");
    horizontalLayout->addWidget(msgHalRegisterCombo);
    label_5 = named(new QLabel(msgHalGroup), "label_5");
    label_5->setTextFormat(Qt::RichText);
    horizontalLayout->addWidget(label_5);
    msgHalRegTypeCombo = named(new QComboBox(msgHalGroup), "msgHalRegTypeCombo");
    // Two placeholders again, named in retranslateUi: index 0 is the integer view and index 1 the
    // data view. The pages of msgHalRegValueStack are added in the same order, so a combo index
    // and a page index mean the same view. Keep both orders in step.
    msgHalRegTypeCombo->addItem(QString());
    msgHalRegTypeCombo->addItem(QString());
    horizontalLayout->addWidget(msgHalRegTypeCombo);

    msgHalRegValueStack = named(new QStackedWidget(msgHalGroup), "msgHalRegValueStack");
    // Created without a parent because addWidget on the stack reparents it. It is the first page
    // added and so has index 0, and msgHalRegDataPage gets index 1.
    msgHalRegUintPage = named(new QWidget(), "msgHalRegUintPage");
    horizontalLayout_4 = named(new QHBoxLayout(msgHalRegUintPage), "horizontalLayout_4");
    msgHalValueInput = named(new QNumberInput(msgHalRegUintPage), "msgHalValueInput");
    horizontalLayout_4->addWidget(msgHalValueInput);
    msgHalGetButton = named(new QPushButton(msgHalRegUintPage), "msgHalGetButton");
    horizontalLayout_4->addWidget(msgHalGetButton);
    msgHalSetButton = named(new QPushButton(msgHalRegUintPage), "msgHalSetButton");
    horizontalLayout_4->addWidget(msgHalSetButton);
    // Absorbs the spare width to the right of the Set button, so the buttons are not spread over
    // the row.
    horizontalSpacer = new QSpacerItem(242, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_4->addItem(horizontalSpacer);
    msgHalRegValueStack->addWidget(msgHalRegUintPage);

    msgHalRegDataPage = named(new QWidget(), "msgHalRegDataPage");
    horizontalLayout_2 = named(new QHBoxLayout(msgHalRegDataPage), "horizontalLayout_2");
    msgHalDataEdit = named(new QLineEdit(msgHalRegDataPage), "msgHalDataEdit");
    horizontalLayout_2->addWidget(msgHalDataEdit);
    // The parent is the data page, not groupBox, so this pair is exclusive by itself: changing it
    // leaves the Hex and Ascii choice of the Device Core group alone.
    msgHalHexRadio = named(new QRadioButton(msgHalRegDataPage), "msgHalHexRadio");
    msgHalHexRadio->setChecked(true);
    horizontalLayout_2->addWidget(msgHalHexRadio);
    msgHalAsciiRadio = named(new QRadioButton(msgHalRegDataPage), "msgHalAsciiRadio");
    horizontalLayout_2->addWidget(msgHalAsciiRadio);
    // Placed between the radio buttons and the three command buttons, so extra width pushes the
    // commands towards the right edge.
    horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_2->addItem(horizontalSpacer_2);
    msgHalReadButton = named(new QPushButton(msgHalRegDataPage), "msgHalReadButton");
    horizontalLayout_2->addWidget(msgHalReadButton);
    msgHalWriteButton = named(new QPushButton(msgHalRegDataPage), "msgHalWriteButton");
    horizontalLayout_2->addWidget(msgHalWriteButton);
    msgHalTransceiveButton = named(new QPushButton(msgHalRegDataPage), "msgHalTransceiveButton");
    horizontalLayout_2->addWidget(msgHalTransceiveButton);
    msgHalRegValueStack->addWidget(msgHalRegDataPage);
    horizontalLayout->addWidget(msgHalRegValueStack);
    verticalLayout_3->addWidget(msgHalGroup);

    // Takes the height left over below the three groups, which keeps them together at the top when
    // the window grows.
    verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout_3->addItem(verticalSpacer);
}

// Lays out the page as the send group, the foldable group and, below them, the message list with a
// column of tool buttons at its side. The keyboard order is set in setupUi, because setTabOrder
// needs both widgets to be in the same window and this page has no window yet.
void Ui_VyASMWindow::setupChatPage()
{
    vychatPage = named(new QWidget(), "vychatPage");
    verticalLayout_9 = named(new QVBoxLayout(vychatPage), "verticalLayout_9");
    verticalLayout_9->setContentsMargins(0, 0, 0, 0);

    chatSendGroup = named(new QGroupBox(vychatPage), "chatSendGroup");
    gridLayout_3 = named(new QGridLayout(chatSendGroup), "gridLayout_3");
    gridLayout_3->setSpacing(3);
    gridLayout_3->setContentsMargins(1, 1, 1, 1);
    label_8 = named(new QLabel(chatSendGroup), "label_8");
    gridLayout_3->addWidget(label_8, 0, 0);
    chatAddressEdit = named(new QToolLineEdit(chatSendGroup, QToolLineEdit::Clear), "chatAddressEdit");
    gridLayout_3->addWidget(chatAddressEdit, 0, 1);
    chatAddressTool = named(new QToolButton(chatSendGroup), "chatAddressTool");
    gridLayout_3->addWidget(chatAddressTool, 0, 2);
    chatCryptTool = named(new QToolButton(chatSendGroup), "chatCryptTool");
    // Checkable, so the button holds an on/off state between clicks instead of acting as a plain
    // push button.
    chatCryptTool->setCheckable(true);
    gridLayout_3->addWidget(chatCryptTool, 0, 3);
    label_9 = named(new QLabel(chatSendGroup), "label_9");
    gridLayout_3->addWidget(label_9, 1, 0);
    chatMsgEdit = named(new QToolLineEdit(chatSendGroup, QToolLineEdit::Clear), "chatMsgEdit");
    gridLayout_3->addWidget(chatMsgEdit, 1, 1);
    chatSendTool = named(new QToolButton(chatSendGroup), "chatSendTool");
    gridLayout_3->addWidget(chatSendTool, 1, 2);
    verticalLayout_9->addWidget(chatSendGroup);

    // Only the empty container is created and placed here; it gets neither children nor a title in
    // this function or in retranslateUi.
    chatAdvancedGroup = named(new QFoldWidget(vychatPage), "chatAdvancedGroup");
    verticalLayout_9->addWidget(chatAdvancedGroup);

    // This layout and verticalLayout_8 start without a parent and are adopted through addLayout
    // further down. Their widgets are given vychatPage as parent directly, which is the widget the
    // nested layouts end up on.
    horizontalLayout_6 = named(new QHBoxLayout(), "horizontalLayout_6");
    chatBrowser = named(new QListWidget(vychatPage), "chatBrowser");
    horizontalLayout_6->addWidget(chatBrowser);
    verticalLayout_8 = named(new QVBoxLayout(), "verticalLayout_8");
    chatSaveTool = named(new QToolButton(vychatPage), "chatSaveTool");
    verticalLayout_8->addWidget(chatSaveTool);
    chatClearTool = named(new QToolButton(vychatPage), "chatClearTool");
    verticalLayout_8->addWidget(chatClearTool);
    // Fills the column below the Save and Clear buttons, so they stay at the top beside the list.
    verticalSpacer_2 = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout_8->addItem(verticalSpacer_2);
    horizontalLayout_6->addLayout(verticalLayout_8);
    verticalLayout_9->addLayout(horizontalLayout_6);
}

// A single browser fills the page. Its content is not set here, and retranslateUi does not set it
// either.
void Ui_VyASMWindow::setupReferencePage()
{
    zorvReferencePage = named(new QWidget(), "zorvReferencePage");
    verticalLayout_4 = named(new QVBoxLayout(zorvReferencePage), "verticalLayout_4");
    zorvReferenceBrowser = named(new QTextBrowser(zorvReferencePage), "zorvReferenceBrowser");
    verticalLayout_4->addWidget(zorvReferenceBrowser);
}

// Creates the menu bar and the menus, still empty and untitled. setupUi attaches the menus to the
// bar and fills them, and retranslateUi gives them their titles. The menus are children of
// menubar, which in turn belongs to the window after setMenuBar.
void Ui_VyASMWindow::setupMenus(QMainWindow *window)
{
    menubar = named(new QMenuBar(window), "menubar");
    // The width equals the 1051 pixels that setupUi gives the window. It is a starting value, as
    // the main window lays out its menu bar itself.
    menubar->setGeometry(QRect(0, 0, 1051, 22));
    menuFile = named(new QMenu(menubar), "menuFile");
    menuEdit = named(new QMenu(menubar), "menuEdit");
    menuProject = named(new QMenu(menubar), "menuProject");
    menuDebug = named(new QMenu(menubar), "menuDebug");
    menuView = named(new QMenu(menubar), "menuView");
    menuOptions = named(new QMenu(menubar), "menuOptions");
    menuHelp = named(new QMenu(menubar), "menuHelp");
    window->setMenuBar(menubar);
}

// Creates and docks the bars without any actions; setupUi adds those. Bars in the same area appear
// in the order they are added: connection, device, code and debug along the top, with the view bar
// alone on the left. QMainWindow saves and restores bar positions by object name, so a renamed bar
// would lose its stored place.
void Ui_VyASMWindow::setupToolBars(QMainWindow *window)
{
    connectionBar = named(new QToolBar(window), "connectionBar");
    window->addToolBar(Qt::TopToolBarArea, connectionBar);
    deviceBar = named(new QToolBar(window), "deviceBar");
    window->addToolBar(Qt::TopToolBarArea, deviceBar);
    codeToolbar = named(new QToolBar(window), "codeToolbar");
    window->addToolBar(Qt::TopToolBarArea, codeToolbar);
    viewToolbar = named(new QToolBar(window), "viewToolbar");
    window->addToolBar(Qt::LeftToolBarArea, viewToolbar);
    debugToolbar = named(new QToolBar(window), "debugToolbar");
    window->addToolBar(Qt::TopToolBarArea, debugToolbar);
}

// Call this once on a window, before any member is used. The order matters: actions and pages
// first, then menus and bars, then the calls that link them, then the texts, and last the
// automatic slot connections. A new widget must exist before retranslateUi runs and must be inside
// the window before connectSlotsByName runs.
void Ui_VyASMWindow::setupUi(QMainWindow *window)
{
    // A name the caller has already given the window is kept; the default applies only when there
    // is none.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("VyASMWindow"));
    window->resize(1051, 711);
    QIcon icon;
    icon.addFile(QStringLiteral(":/zorvide.ico"), QSize(), QIcon::Normal, QIcon::Off);
    window->setWindowIcon(icon);

    // Comes first because the menus, the tool bars and retranslateUi below all dereference these
    // actions.
    setupActions(window);

    centralwidget = named(new QWidget(window), "centralwidget");
    verticalLayout_2 = named(new QVBoxLayout(centralwidget), "verticalLayout_2");
    splitter = named(new QSplitter(centralwidget), "splitter");
    // Vertical here means that the panes lie on top of each other, with handles the user drags up
    // and down.
    splitter->setOrientation(Qt::Vertical);
    splitter->setHandleWidth(2);
    // Stops a drag from shrinking a pane to nothing. A pane can still disappear through
    // setVisible, as the log does.
    splitter->setChildrenCollapsible(false);

    stackedWidget = named(new QStackedWidget(splitter), "stackedWidget");
    // The order of the addWidget calls sets the page indexes: project 0, device 1, debugger 2,
    // messages 3, chat 4, reference 5. Pages are selected by index through MainPage, so inserting
    // or moving a page here calls for the same change in that enumeration.
    projectPage = named(new ZorvProjectWindow(), "projectPage");
    stackedWidget->addWidget(projectPage);
    // Has to run before the next line, which passes on the devicePage pointer that this call
    // assigns. The message, chat and reference pages follow the same pattern of build, then add.
    setupDevicePage();
    stackedWidget->addWidget(devicePage);
    vydbgPage = named(new VyASMDebugger(), "vydbgPage");
    stackedWidget->addWidget(vydbgPage);
    setupMessagePage();
    stackedWidget->addWidget(vymsgPage);
    setupChatPage();
    stackedWidget->addWidget(vychatPage);
    setupReferencePage();
    stackedWidget->addWidget(zorvReferencePage);
    splitter->addWidget(stackedWidget);

    logBrowser = named(new QTextBrowser(splitter), "logBrowser");
    // The splitter shows its panes in the order they are added: main pages at the top, log in the
    // middle, stackedWidget_2 at the bottom.
    splitter->addWidget(logBrowser);
    stackedWidget_2 = named(new QStackedWidget(splitter), "stackedWidget_2");
    page = named(new QWidget(), "page");
    stackedWidget_2->addWidget(page);
    page_2 = named(new QWidget(), "page_2");
    stackedWidget_2->addWidget(page_2);
    splitter->addWidget(stackedWidget_2);
    verticalLayout_2->addWidget(splitter);

    progressBar = named(new QProgressBar(centralwidget), "progressBar");
    progressBar->setValue(24);
    verticalLayout_2->addWidget(progressBar);
    window->setCentralWidget(centralwidget);

    setupMenus(window);
    statusbar = named(new QStatusBar(window), "statusbar");
    window->setStatusBar(statusbar);
    setupToolBars(window);

    // These calls form a chain in which each one starts from the widget where the previous one
    // ended. Tab thus goes from the reply button to address, message, Send, list, Save and Clear.
    // The chain works only now that the chat page sits inside the window.
    QWidget::setTabOrder(chatAddressTool, chatAddressEdit);
    QWidget::setTabOrder(chatAddressEdit, chatMsgEdit);
    QWidget::setTabOrder(chatMsgEdit, chatSendTool);
    QWidget::setTabOrder(chatSendTool, chatBrowser);
    QWidget::setTabOrder(chatBrowser, chatSaveTool);
    QWidget::setTabOrder(chatSaveTool, chatClearTool);

    // The menus appear in the bar in this order. The action objects are shared between menus and
    // tool bars: actionStart_Debugging, for instance, is in both menuDebug and deviceBar, so
    // disabling it or changing its text once affects both places.
    menubar->addAction(menuFile->menuAction());
    menubar->addAction(menuEdit->menuAction());
    menubar->addAction(menuProject->menuAction());
    menubar->addAction(menuDebug->menuAction());
    menubar->addAction(menuView->menuAction());
    menubar->addAction(menuOptions->menuAction());
    menubar->addAction(menuHelp->menuAction());
    menuFile->addAction(actionExit);
    menuEdit->addAction(actionPreferences);
    menuEdit->addAction(actionKey);
    menuProject->addAction(actionNew_Script);
    menuProject->addAction(actionOpen_Script);
    menuProject->addAction(actionSave_Script);
    menuProject->addAction(actionClose_Script);
    menuProject->addAction(actionImport_Script);
    menuProject->addAction(actionExport_Script);
    menuProject->addSeparator();
    menuProject->addAction(actionBuild);
    menuProject->addAction(actionGPIO_Helper);
    menuDebug->addAction(actionStart_Debugging);
    menuDebug->addAction(actionRestart_Debugging);
    menuDebug->addAction(actionDebug_Step);
    menuDebug->addAction(actionContinue);
    menuDebug->addAction(actionInterrupt);
    menuView->addAction(actionEditor);
    menuView->addAction(actionDevice_Setup);
    menuView->addAction(actionDebugger);
    menuView->addAction(actionTerminal);
    menuView->addAction(actionChat);
    menuOptions->addAction(actionTime_Sync);
    menuOptions->addSeparator();
    menuOptions->addAction(actionReboot_Device);
    menuOptions->addAction(actionReset_Device);
    menuOptions->addSeparator();
    menuOptions->addAction(actionUSB_ModeSwitch);
    menuOptions->addAction(actionFirmware_Update);
    menuHelp->addAction(actionCheck_for_updates);
    menuHelp->addAction(actionAbout);

    // The bars take the same action objects as the menus, so a menu entry and its button trigger
    // the same signal and need one slot between them.
    connectionBar->addAction(actionConnect);
    connectionBar->addAction(actionRemote);
    deviceBar->addAction(actionUpload);
    deviceBar->addAction(actionLaunch);
    deviceBar->addAction(actionStart_Debugging);
    codeToolbar->addAction(actionNew_Script);
    codeToolbar->addAction(actionOpen_Script);
    codeToolbar->addAction(actionSave_Script);
    codeToolbar->addAction(actionGPIO_Helper);
    codeToolbar->addAction(actionBuild);
    codeToolbar->addSeparator();
    codeToolbar->addAction(actionCopy);
    codeToolbar->addAction(actionCut);
    codeToolbar->addAction(actionPaste);
    codeToolbar->addAction(actionFind_Replace);
    viewToolbar->addAction(actionEditor);
    viewToolbar->addAction(actionDevice_Setup);
    viewToolbar->addAction(actionDebugger);
    viewToolbar->addAction(actionTerminal);
    viewToolbar->addAction(actionChat);
    viewToolbar->addAction(actionZorv_Help);
    // Separates the actions named after views and help from the log and autostart controls below.
    viewToolbar->addSeparator();
    viewToolbar->addAction(actionLog);
    viewToolbar->addAction(actionClearLog);
    viewToolbar->addAction(actionAutoStart);
    debugToolbar->addAction(actionRestart_Debugging);
    debugToolbar->addAction(actionDebug_Step);
    debugToolbar->addAction(actionDebug_Next);
    debugToolbar->addAction(actionContinue);
    debugToolbar->addAction(actionInterrupt);

    // Needs the complete widget tree, because it writes to members created by all the setup
    // helpers; a pointer not yet assigned would be dereferenced there.
    retranslateUi(window);
    // The new checked state is passed straight to setVisible: checking the action shows the log
    // and unchecking hides it. The signal is sent only on a change, so making the connection does
    // not itself alter what is visible.
    QObject::connect(actionLog, &QAction::toggled, logBrowser, &QWidget::setVisible);

    // Picks the start page by its position in stackedWidget, so this constant must equal the index
    // the message page received above. It is set before the name-based connections exist, so no
    // slot connected that way reacts to this first switch.
    stackedWidget->setCurrentIndex(MainPage::Messages);
    // Shows the integer page. This agrees with msgHalRegTypeCombo, which selects entry 0 by itself
    // once its first item is added.
    msgHalRegValueStack->setCurrentIndex(0);

    // Connects slots of the window named on_<object name>_<signal> to the matching child objects.
    // It looks only at children and names present at this moment, so objects added or renamed
    // later are not covered. Being last, it also keeps the initial setup calls from triggering
    // those slots.
    QMetaObject::connectSlotsByName(window);
}

// Sets text and creates no objects, so it can be called again after a change of language. State
// such as checked buttons or typed input stays as it is.
void Ui_VyASMWindow::retranslateUi(QMainWindow *window)
{
    // The texts are marked here and translated in `set`.
    auto set = [](QAction *action, const char *text, const char *toolTip, const char *shortcut) {
        // Here tr receives a variable, which lupdate cannot extract, so the literals in the calls
        // below must keep their QT_TR_NOOP marks or they will be missing from the translation
        // files. The lambda captures nothing, which means tr has to be callable without an object.
        action->setText(tr(text));
        // With nullptr no tool tip is set, and Qt then derives one from the action text without
        // the accelerator mark: "&Key" gives "Key".
        if (toolTip)
            action->setToolTip(tr(toolTip));
        // The shortcut is translated as well, so a language can use another key. The translated
        // string must remain one that QKeySequence can parse, such as "Ctrl+Q".
        if (shortcut)
            action->setShortcut(QKeySequence(tr(shortcut)));
    };

    window->setWindowTitle(tr("ZorvIDE"));
    set(actionAbout, QT_TR_NOOP("&About"), nullptr, nullptr);
    set(actionExit, QT_TR_NOOP("&Exit"), nullptr, QT_TR_NOOP("Ctrl+Q"));
    set(actionReset_Device, QT_TR_NOOP("&Factory Reset"), nullptr, nullptr);
    set(actionReboot_Device, QT_TR_NOOP("&Reboot Device"), nullptr, nullptr);
    set(actionPreferences, QT_TR_NOOP("&Preferences"), nullptr, nullptr);
    set(actionFirmware_Update, QT_TR_NOOP("&Firmware Update"), nullptr, nullptr);
    set(actionKey, QT_TR_NOOP("&Key"), nullptr, nullptr);
    set(actionUSB_ModeSwitch, QT_TR_NOOP("USB ModeSwitch"), nullptr, nullptr);
    set(actionTime_Sync, QT_TR_NOOP("Time Sync"), nullptr, nullptr);
    set(actionConnect, QT_TR_NOOP("Connect"), QT_TR_NOOP("Device connection"), nullptr);
    set(actionRemote, QT_TR_NOOP("Remote"), QT_TR_NOOP("Connect to a remote device"), nullptr);
    set(actionDownload, QT_TR_NOOP("Download"), QT_TR_NOOP("Pull script from the device"), nullptr);
    set(actionUpload, QT_TR_NOOP("Upload"), QT_TR_NOOP("Push script to the device"), QT_TR_NOOP("Ctrl+U"));
    set(actionLaunch, QT_TR_NOOP("Launch"), QT_TR_NOOP("Start/stop the script"), nullptr);
    set(actionEditor, QT_TR_NOOP("Editor"), nullptr, nullptr);
    set(actionDevice_Setup, QT_TR_NOOP("Device Setup"), nullptr, nullptr);
    set(actionDebugger, QT_TR_NOOP("Debugger"), nullptr, nullptr);
    set(actionTerminal, QT_TR_NOOP("Messages"), QT_TR_NOOP("Send messages to the device"), nullptr);
    set(actionChat, QT_TR_NOOP("Chat"), nullptr, nullptr);
    set(actionNew_Script, QT_TR_NOOP("New"), QT_TR_NOOP("New Project"), QT_TR_NOOP("Ctrl+N"));
    set(actionOpen_Script, QT_TR_NOOP("Open"), QT_TR_NOOP("Open Project"), QT_TR_NOOP("Ctrl+O"));
    set(actionSave_Script, QT_TR_NOOP("Save"), QT_TR_NOOP("Save Project"), QT_TR_NOOP("Ctrl+S"));
    set(actionSave_Script_As, QT_TR_NOOP("Save As"), QT_TR_NOOP("Save Project As"), nullptr);
    set(actionCopy, QT_TR_NOOP("Copy"), nullptr, nullptr);
    set(actionCut, QT_TR_NOOP("Cut"), nullptr, nullptr);
    set(actionPaste, QT_TR_NOOP("Paste"), nullptr, nullptr);
    set(actionFind_Replace, QT_TR_NOOP("Find && Replace"), nullptr, nullptr);
    set(actionGPIO_Helper, QT_TR_NOOP("GPIO Helper"), nullptr, QT_TR_NOOP("Ctrl+G"));
    set(actionBuild, QT_TR_NOOP("Build"), nullptr, QT_TR_NOOP("Ctrl+B"));
    set(actionStart_Debugging, QT_TR_NOOP("Start"), QT_TR_NOOP("Start Debugging"), QT_TR_NOOP("Ctrl+D"));
    set(actionRestart_Debugging, QT_TR_NOOP("Restart"), QT_TR_NOOP("Restart Debugging"), nullptr);
    set(actionDebug_Step, QT_TR_NOOP("Step"), QT_TR_NOOP("Execute next instruction"), QT_TR_NOOP("F11"));
    set(actionContinue, QT_TR_NOOP("Continue"), QT_TR_NOOP("Continue program execution"), QT_TR_NOOP("F5"));
    set(actionInterrupt, QT_TR_NOOP("Interrupt"), QT_TR_NOOP("Interrupt the program execution"), nullptr);
    set(actionDebug_Next, QT_TR_NOOP("Next"), QT_TR_NOOP("Step Over"), QT_TR_NOOP("F10"));
    set(actionClose_Script, QT_TR_NOOP("Close"), QT_TR_NOOP("Close project"), nullptr);
    set(actionLog, QT_TR_NOOP("Log"), QT_TR_NOOP("Show/hide the log view"), QT_TR_NOOP("Ctrl+L"));
    set(actionAutoStart, QT_TR_NOOP("AutoStart"), QT_TR_NOOP("Automatic script execution on/off"), nullptr);
    set(actionImport_Script, QT_TR_NOOP("Import"), QT_TR_NOOP("Import a Zorv project"), nullptr);
    set(actionExport_Script, QT_TR_NOOP("Export"), QT_TR_NOOP("Export the current Zorv project"), nullptr);
    set(actionZorv_Help, QT_TR_NOOP("Help"), QT_TR_NOOP("Zorv Quick Reference"), nullptr);
    set(actionClearLog, QT_TR_NOOP("Clear"), QT_TR_NOOP("Clear Log"), nullptr);
    set(actionCheck_for_updates, QT_TR_NOOP("Check for Updates"), nullptr, nullptr);

    deviceInfoGroup->setTitle(tr("Information"));
    deviceConfigGroup->setTitle(tr("Configuration"));
    deviceConfigNoneLabel->setText(tr("This device does not have configurable parameters"));

    groupBox_3->setTitle(tr("ZORV Virtual Machine"));
    label_10->setText(tr("Send:"));
    // Overwrites the placeholders added in setupMessagePage, by index. The items themselves stay,
    // so the user's current selection survives a change of language.
    msgZorvTypeCombo->setItemText(0, tr("Hex"));
    msgZorvTypeCombo->setItemText(1, tr("ASCII"));
    label_11->setText(tr("Received:"));
    msgZorvSendButton->setText(tr("Send"));
    groupBox->setTitle(tr("Device Core"));
    label->setText(tr("Command"));
    label_2->setText(tr("Parameter"));
    label_3->setText(tr("Data"));
    msgMcHexRadio->setText(tr("Hex"));
    msgMcAsciiRadio->setText(tr("Ascii"));
    msgMcSendButton->setText(tr("Send"));
    msgHalGroup->setTitle(tr("Hardware Abstraction Layer"));
    // Pure punctuation, so it bypasses tr. Together with the combo boxes around them, the two
    // labels make the row read like an assignment: peripheral, dot, register, equals sign, value.
    label_4->setText(QStringLiteral("<b>.</b>"));
    label_5->setText(QStringLiteral("<b>=</b>"));
    msgHalRegTypeCombo->setItemText(0, tr("(as Integer)"));
    msgHalRegTypeCombo->setItemText(1, tr("(as Data)"));
    msgHalGetButton->setText(tr("Get"));
    msgHalSetButton->setText(tr("Set"));
    msgHalHexRadio->setText(tr("Hex"));
    msgHalAsciiRadio->setText(tr("Ascii"));
    msgHalReadButton->setText(tr("Read"));
    msgHalWriteButton->setText(tr("Write"));
    // A single ampersand would mark the next letter as an accelerator and vanish from the label.
    // Doubling it displays one literal "&", so the button reads "Send&Receive".
    msgHalTransceiveButton->setText(tr("Send&&Receive"));

    chatSendGroup->setTitle(tr("Send&&Receive"));
    label_8->setText(tr("To:"));
    // The tool tip tells the user which address forms to enter: a broadcast word, or a number from
    // 0 to 65535 in decimal or hexadecimal. The top value can thus be written as 65535, 0xFFFF or
    // FFFFh. This is text only and checks nothing, so it must be kept in line with the code that
    // parses the field.
    chatAddressEdit->setToolTip(
        tr("<html><head/><body><p><span style=\" font-weight:600;\">Destination</span></p>"
           "<ul><li>\"all\", \"bcst\" - broadcast</li>"
           "<li>[0;65535] as decimal or hexadecimal (0xHHHH or HHHHh)</li></ul>"
           "<p><span style=\" font-style:italic;\">To distinguish hex values from decimal ones, "
           "prepend '0x' or append 'h' to the value.</span></p></body></html>"));
    chatAddressTool->setToolTip(tr("Reply to the last addressee"));
    // A tool button in its default style shows its text only while it has no icon, so the dots
    // serve as a fallback label here and on the other chat buttons.
    chatAddressTool->setText(tr("..."));
    chatCryptTool->setToolTip(tr("<html><head/><body><p>Send message as plain text or encrypted</p></body></html>"));
    chatCryptTool->setText(tr("..."));
    label_9->setText(tr("Message:"));
    chatSendTool->setToolTip(tr("Send message"));
    chatSendTool->setText(tr("..."));
    chatSaveTool->setToolTip(tr("Save Chat"));
    chatSaveTool->setText(tr("..."));
    chatClearTool->setToolTip(tr("Clear Chat"));
    chatClearTool->setText(tr("..."));

    // "menu bar": a translation gives every title an accelerator of its own,
    // also where the English title has none (scripts/translations.py).
    menuFile->setTitle(tr("Fi&le", "menu bar"));
    // The letter after the ampersand becomes the accelerator, so "E&dit" opens with Alt+D on
    // platforms that use menu accelerators. Letters should stay distinct within the bar, or one
    // key press becomes ambiguous.
    menuEdit->setTitle(tr("E&dit", "menu bar"));
    menuProject->setTitle(tr("Project", "menu bar"));
    menuDebug->setTitle(tr("Debug", "menu bar"));
    menuView->setTitle(tr("View", "menu bar"));
    menuOptions->setTitle(tr("&Options", "menu bar"));
    menuHelp->setTitle(tr("&Help", "menu bar"));
    // A tool bar's title is seen when the bar floats and in the main window's context menu, which
    // lists the bars by title to show or hide them. Without these titles the entries there would
    // be blank.
    connectionBar->setWindowTitle(tr("Connection"));
    deviceBar->setWindowTitle(tr("Device"));
    codeToolbar->setWindowTitle(tr("Code Editor"));
    viewToolbar->setWindowTitle(tr("Views"));
    debugToolbar->setWindowTitle(tr("Debugger"));
}
