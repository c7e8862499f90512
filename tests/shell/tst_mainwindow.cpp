// The main window as a user meets it: form, pages, log view, progress bar,
// settings restored at start and saved at the end, small actions, and
// pictures of every page in the light and the dark look.
#include "AppIdentity.h"
#include "DarkMode.h"
#include "DialogRecorder.h"
#include "Gallery.h"
#include "IconProbe.h"
#include "QMaterialIcon.h"
#include "Scenario.h"
#include "ShellResources.h"
#include "SystemPackageUpdater.h"
#include "UiLanguages.h"
#include "VyASMDebugger.h"
#include "VyASMWindow.h"
#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QHash>
#include <QImage>
#include "VyASMWindowForm.h"
#include <QMainWindow>
#include <QRadioButton>
#include <QLabel>
#include "ZorvLocalDebugger.h"
#include <csignal>
#include <sys/types.h>
#include <QLineEdit>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QTranslator>

#include <memory>

namespace {

// The search by object name goes through all levels below the parent, so a page inside the
// splitter is found from the window. A name that is not there, or belongs to an object of another
// type than T, gives a warning and null. The default T serves callers that need no more than a
// QObject.
template <typename T = QObject>
T *child(QObject *parent, const char *name)
{
    T *object = parent->findChild<T *>(QString::fromLatin1(name));
    if (!object)
        qWarning("no child %s", name);
    return object;
}

// A separator has no name to compare, so it stands in the list as "|". One list comparison then
// checks the entries, their order and their grouping together.
QStringList actionNames(const QList<QAction *> &actions)
{
    QStringList names;
    for (QAction *action : actions)
        names << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
    return names;
}

// The accelerator letters of a menu text, upper case ("&&" is an ampersand).
QString acceleratorLetters(const QString &text)
{
    // "Fi&le" gives "L", and "Find && Replace" gives nothing. The loop stops one short of the end
    // because an ampersand is judged by the character after it; one at the very end marks no
    // letter.
    QString letters;
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        // Steps onto the character after the ampersand, so both halves of "&&" are used up at
        // once. Otherwise the second half would be read as the start of an accelerator.
        ++i;
        if (text.at(i) != QLatin1Char('&'))
            letters += text.at(i).toUpper();
    }
    return letters;
}

// "text: letter" for every accelerator letter that two of the texts share.
QStringList sharedAccelerators(const QStringList &texts)
{
    // Keeps the first text seen for a letter and reports later ones against it: "&Factory Reset"
    // followed by "&Firmware Update" gives "&Factory Reset and &Firmware Update: F". Three texts
    // with one letter give two reports, both naming the first.
    QStringList shared;
    QHash<QChar, QString> firstText;
    for (const QString &text : texts) {
        for (QChar letter : acceleratorLetters(text)) {
            // The three values go into one arg() call, which fills the places in a single pass. A
            // percent sign inside a menu text is therefore not taken for a place of its own.
            if (firstText.contains(letter))
                shared << QStringLiteral("%1 and %2: %3").arg(firstText.value(letter), text, letter);
            else
                firstText.insert(letter, text);
        }
    }
    return shared;
}

// The texts of a menu's entries, separators left out.
QStringList entryTexts(const QMenu *menu)
{
    QStringList texts;
    // A sub-menu is an entry here too, by the text of its own action, so its letter is compared
    // with those of its neighbours.
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    return texts;
}

// Calls the slot by name through the meta-object, which also reaches slots that are not public.
// The direct connection means the slot has finished when this returns, so callers can check its
// effect at once. A failing QVERIFY leaves this helper only; the calling test is marked as failed
// but runs on.
void invoke(QObject *object, const char *slot, const QString &argument)
{
    QVERIFY(QMetaObject::invokeMethod(object, slot, Qt::DirectConnection, Q_ARG(QString, argument)));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase once at the
// start and init and cleanup around each test. Tests share no window: each builds its own, or has
// the fixture open one, and what passes between two windows goes through QSettings.
class MainWindowTest : public QObject
{
    Q_OBJECT

private:
    // Settings, dialog recorder and work folder; the emulator's window too.
    std::unique_ptr<WindowFixture> fixture;
    // Restores before showing, so the window first appears with the stored state. Settings a test
    // wants to see restored must be written before this call. Tests that check the state straight
    // after construction build a VyASMWindow themselves. The caller owns the window.
    std::unique_ptr<VyASMWindow> makeWindow()
    {
        auto window = std::make_unique<VyASMWindow>();
        window->restoreSettings();
        window->show();
        return window;
    }
    // Stands outside the slots section so that Qt Test does not run it as a test; lightLook and
    // darkLook call it.
    void savePictures(const QString &look);

private slots:
    // QSettings objects made without arguments find their store through the organisation and
    // application names, so these are set once before the first test touches a setting.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral(ZORV_IDE_ORGANISATION));
        QCoreApplication::setApplicationName(QStringLiteral(ZORV_IDE_APPLICATION));
        QCoreApplication::setApplicationVersion(QStringLiteral(ZORV_IDE_VERSION));
        initShellResources();
    }
    // Every test starts with a new fixture. If it is not valid the QVERIFY fails here, and Qt Test
    // then leaves out the test function itself.
    void init()
    {
        ZORV_SCENARIO_INIT();
        fixture = std::make_unique<WindowFixture>();
        QVERIFY(fixture->isValid());
    }
    // Runs after the test function has returned, so windows held in its local variables are
    // destroyed before the fixture they were used with.
    void cleanup() { fixture.reset(); }

    void formStructure();
    void menuAccelerators();
    void logToggleAndRetranslate();
    void pageSelection();
    void logLines();
    void progressBar();
    void settingsRoundTrip();
    void recentProjectsMenu();
    void smallActions();
    void packetKey();
    void closeStopsEmulator();
    void lightLook();
    void darkLook();
};

// Works with two copies of the form: one set up on a plain QMainWindow, which shows what the form
// alone says, and one inside the real window, which shows what the window's constructor makes of
// it. Texts, shortcuts and initial states are read from the first, icons, menus and tool bars from
// the second.
void MainWindowTest::formStructure()
{
    // Neither restored nor shown, so what is checked below is the constructor's work alone.
    VyASMWindow window;
    QCOMPARE(window.objectName(), QStringLiteral("VyASMWindow"));
    QCOMPARE(window.windowTitle(), QStringLiteral("ZorvIDE"));
    QVERIFY(!window.windowIcon().isNull());
    // An image that cannot be loaded has the size 0 x 0, so this also fails when the icon is
    // missing.
    QCOMPARE(QImage(QStringLiteral(ZORV_IDE_ICON)).size(), QSize(64, 64));

    // Direct children only: actions that belong to widgets inside the window are not the form's
    // and must not enter the count.
    const QList<QAction *> actions = window.findChildren<QAction *>(QRegularExpression(QStringLiteral("^action")),
                                                                      Qt::FindDirectChildrenOnly);
    QCOMPARE(actions.size(), 43);

    // Every action of the form: text, the form's tool tip (none: Qt's, the
    // text without its mnemonic), shortcut, checkable, and the glyph the
    // window draws on it (none: no icon).
    struct ActionRow
    {
        const char *name;
        const char *text;
        const char *toolTip;
        const char *shortcut;
        bool checkable;
        const char *glyph;
    };
    // The rows are looked up by name, so their order does not matter. An action added to the form
    // needs a row here and a new number in the three checks for 43: the window's actions, this
    // table and the plain form's actions.
    const ActionRow rows[] = {
        {"actionAbout", "&About", nullptr, nullptr, false, "info"},
        {"actionExit", "&Exit", nullptr, "Ctrl+Q", false, "exit_to_app"},
        {"actionReset_Device", "&Factory Reset", nullptr, nullptr, false, "restore"},
        {"actionReboot_Device", "&Reboot Device", nullptr, nullptr, false, nullptr},
        {"actionPreferences", "&Preferences", nullptr, nullptr, false, "settings"},
        {"actionFirmware_Update", "&Firmware Update", nullptr, nullptr, false, "system_update"},
        {"actionKey", "&Key", nullptr, nullptr, false, "vpn_key"},
        {"actionUSB_ModeSwitch", "USB ModeSwitch", nullptr, nullptr, false, nullptr},
        {"actionTime_Sync", "Time Sync", nullptr, nullptr, false, "access_time"},
        {"actionConnect", "Connect", "Device connection", nullptr, false, "power_settings_new"},
        {"actionRemote", "Remote", "Connect to a remote device", nullptr, false, "settings_remote"},
        {"actionDownload", "Download", "Pull script from the device", nullptr, false, "cloud_download"},
        {"actionUpload", "Upload", "Push script to the device", "Ctrl+U", false, "get_app"},
        {"actionLaunch", "Launch", "Start/stop the script", nullptr, false, "cancel"},
        {"actionEditor", "Editor", nullptr, nullptr, false, "text_snippet"},
        {"actionDevice_Setup", "Device Setup", nullptr, nullptr, false, "settings"},
        {"actionDebugger", "Debugger", nullptr, nullptr, false, "bug_report"},
        {"actionTerminal", "Messages", "Send messages to the device", nullptr, false, "api"},
        {"actionChat", "Chat", nullptr, nullptr, false, "textsms"},
        {"actionNew_Script", "New", "New Project", "Ctrl+N", false, "create"},
        {"actionOpen_Script", "Open", "Open Project", "Ctrl+O", false, "folder_open"},
        {"actionSave_Script", "Save", "Save Project", "Ctrl+S", false, "save"},
        {"actionSave_Script_As", "Save As", "Save Project As", nullptr, false, "save_alt"},
        {"actionCopy", "Copy", nullptr, nullptr, false, "content_copy"},
        {"actionCut", "Cut", nullptr, nullptr, false, "content_cut"},
        {"actionPaste", "Paste", nullptr, nullptr, false, "content_paste"},
        {"actionFind_Replace", "Find && Replace", nullptr, nullptr, false, "find_in_page"},
        {"actionGPIO_Helper", "GPIO Helper", nullptr, "Ctrl+G", false, "memory"},
        {"actionBuild", "Build", nullptr, "Ctrl+B", false, "build"},
        {"actionStart_Debugging", "Start", "Start Debugging", "Ctrl+D", false, "not_started"},
        {"actionRestart_Debugging", "Restart", "Restart Debugging", nullptr, false, "loop"},
        {"actionDebug_Step", "Step", "Execute next instruction", "F11", false, "skip_next"},
        {"actionContinue", "Continue", "Continue program execution", "F5", false, "play_arrow"},
        {"actionInterrupt", "Interrupt", "Interrupt the program execution", nullptr, false, "pause"},
        {"actionDebug_Next", "Next", "Step Over", "F10", false, "low_priority"},
        {"actionClose_Script", "Close", "Close project", nullptr, false, "close"},
        {"actionLog", "Log", "Show/hide the log view", "Ctrl+L", true, "list"},
        {"actionAutoStart", "AutoStart", "Automatic script execution on/off", nullptr, true, "sync_disabled"},
        {"actionImport_Script", "Import", "Import a Zorv project", nullptr, false, nullptr},
        {"actionExport_Script", "Export", "Export the current Zorv project", nullptr, false, nullptr},
        {"actionZorv_Help", "Help", "Zorv Quick Reference", nullptr, false, "help"},
        {"actionClearLog", "Clear", "Clear Log", nullptr, false, "delete"},
        {"actionCheck_for_updates", "Check for Updates", nullptr, nullptr, false, "update"},
    };
    QCOMPARE(int(sizeof rows / sizeof rows[0]), 43);
    // The form alone, as it sets the actions up; then the window's icons.
    QMainWindow bare;
    Ui::VyASMWindow form;
    // No VyASMWindow is involved here, so nothing has been changed after setup. Connect, for
    // example, still has the tool tip "Device connection", which the real window replaces with
    // "Connect", and Next is still enabled.
    form.setupUi(&bare);
    QMaterialIcon *icons = QMaterialIcon::instance();
    const QSize iconSize(16, 16);
    QStringList names;
    for (const ActionRow &row : rows) {
        names << QString::fromLatin1(row.name);
        QAction *formAction = child<QAction>(&bare, row.name);
        QVERIFY2(formAction, row.name);
        const QString text = QString::fromLatin1(row.text);
        QCOMPARE(formAction->text(), text);
        QString plain = text;
        // Works out the tool tip Qt makes from the text. Doubled ampersands are parked as \x01
        // first, because removing the single ones would take them as well: "Find && Replace"
        // becomes "Find \x01 Replace" and then "Find & Replace", while "&About" becomes "About".
        plain.replace(QLatin1String("&&"), QLatin1String("\x01")).remove(QLatin1Char('&'));
        plain.replace(QLatin1Char('\x01'), QLatin1Char('&'));
        QCOMPARE(formAction->toolTip(), row.toolTip ? QString::fromLatin1(row.toolTip) : plain);
        // A null shortcut turns into an empty string and then an empty key sequence, which equals
        // that of an action without a shortcut.
        QCOMPARE(formAction->shortcut(), QKeySequence(QString::fromLatin1(row.shortcut)));
        QCOMPARE(formAction->isCheckable(), row.checkable);
        // The form leaves every action enabled, unchecked and visible. Hiding and disabling are
        // the window's work and are checked on the window further down.
        QVERIFY2(formAction->isEnabled() && !formAction->isChecked() && formAction->isVisible(), row.name);

        QAction *action = child<QAction>(&window, row.name);
        QVERIFY2(action, row.name);
        // Reboot Device, USB ModeSwitch, Import and Export have no glyph. They must have no icon
        // at all, and there is no picture to compare.
        if (!row.glyph) {
            QVERIFY2(action->icon().isNull(), row.name);
            continue;
        }
        // Connect is drawn in the error colour while no device is connected. The other actions are
        // compared with the icon made for an invalid QColor, meaning that no colour is asked for.
        const QColor color = action == child<QAction>(&window, "actionConnect") ? icons->color(QMaterialIcon::Error)
                                                                                 : QColor();
        // QIcon has no comparison of its own, so both icons are rendered at the same size and
        // their images compared.
        QVERIFY2(IconProbe::sameImage(IconProbe::iconImage(action->icon(), iconSize),
                                      IconProbe::iconImage(icons->icon(QString::fromLatin1(row.glyph), color),
                                                           iconSize)),
                 row.name);
    }
    // The loop above shows that each row has its action; this one goes the other way and shows
    // that each action of the form has its row.
    const QList<QAction *> formActions =
        bare.findChildren<QAction *>(QRegularExpression(QStringLiteral("^action")), Qt::FindDirectChildrenOnly);
    QCOMPARE(formActions.size(), 43);
    for (QAction *action : formActions)
        QVERIFY2(names.contains(action->objectName()), qPrintable(action->objectName()));
    // AutoStart shows its checked glyph when checked.
    QAction *autoStart = child<QAction>(&window, "actionAutoStart");
    // The table covered the unchecked glyph, sync_disabled. Here both icons are rendered in their
    // On state, where the window's has to match track_changes.
    QVERIFY(IconProbe::sameImage(
        IconProbe::iconImage(autoStart->icon(), iconSize, QIcon::Normal, QIcon::On),
        IconProbe::iconImage(icons->icon(QStringLiteral("track_changes")), iconSize, QIcon::Normal, QIcon::On)));

    // The window starts disconnected: Connect says so; the hidden actions.
    QCOMPARE(child<QAction>(&window, "actionConnect")->toolTip(), QStringLiteral("Connect"));
    // The form leaves these four visible, as the row loop has shown, so it is the window that
    // hides them.
    for (const char *hidden : {"actionRemote", "actionDownload", "actionChat", "actionSave_Script_As"})
        QVERIFY2(!child<QAction>(&window, hidden)->isVisible(), hidden);
    // The form says Ctrl+Q, but the window's action is held to the Quit key of the platform the
    // test runs on.
    QCOMPARE(child<QAction>(&window, "actionExit")->shortcut(), QKeySequence(QKeySequence::Quit));
    QVERIFY(!child<QAction>(&window, "actionDebug_Next")->isEnabled());

    // Menus in menu-bar order with their entries.
    const QList<QAction *> menus = window.menuBar()->actions();
    QStringList titles;
    for (QAction *menu : menus)
        titles << menu->text();
    // The ampersands are part of the comparison, so moving an accelerator in a title fails here as
    // well as a changed word or order.
    QCOMPARE(titles, QStringList({"Fi&le", "E&dit", "Project", "Debug", "View", "&Options", "&Help"}));
    QCOMPARE(actionNames(child<QMenu>(&window, "menuProject")->actions()),
             QStringList({"actionNew_Script", "actionOpen_Script", "actionSave_Script", "actionClose_Script",
                          "actionImport_Script", "actionExport_Script", "|", "actionBuild", "actionGPIO_Helper"}));
    QCOMPARE(actionNames(child<QMenu>(&window, "menuOptions")->actions()),
             QStringList({"actionTime_Sync", "|", "actionReboot_Device", "actionReset_Device", "|",
                          "actionUSB_ModeSwitch", "actionFirmware_Update"}));
    QCOMPARE(actionNames(child<QMenu>(&window, "menuHelp")->actions()),
             QStringList({"actionCheck_for_updates", "actionAbout"}));

    // Tool bars, their areas and contents.
    const struct
    {
        const char *name;
        const char *title;
        Qt::ToolBarArea area;
        QStringList actions;
    } bars[] = {
        {"connectionBar", "Connection", Qt::TopToolBarArea, {"actionConnect", "actionRemote"}},
        {"deviceBar", "Device", Qt::TopToolBarArea, {"actionUpload", "actionLaunch", "actionStart_Debugging"}},
        {"codeToolbar", "Code Editor", Qt::TopToolBarArea,
         {"actionNew_Script", "actionOpen_Script", "actionSave_Script", "actionGPIO_Helper", "actionBuild", "|",
          "actionCopy", "actionCut", "actionPaste", "actionFind_Replace"}},
        {"viewToolbar", "Views", Qt::LeftToolBarArea,
         {"actionEditor", "actionDevice_Setup", "actionDebugger", "actionTerminal", "actionChat", "actionZorv_Help",
          "|", "actionLog", "actionClearLog", "actionAutoStart"}},
        {"debugToolbar", "Debugger", Qt::TopToolBarArea,
         {"actionRestart_Debugging", "actionDebug_Step", "actionDebug_Next", "actionContinue", "actionInterrupt"}},
    };
    // Unlike the action table, these lists are compared in order, separators included. The areas
    // are the default ones, since no stored layout has been restored.
    for (const auto &bar : bars) {
        QToolBar *toolBar = child<QToolBar>(&window, bar.name);
        QVERIFY(toolBar);
        QCOMPARE(toolBar->windowTitle(), QString::fromLatin1(bar.title));
        QCOMPARE(window.toolBarArea(toolBar), bar.area);
        QCOMPARE(actionNames(toolBar->actions()), bar.actions);
    }

    // Central area: the splitter's panes, the six pages, the hidden parts.
    auto *splitter = child<QSplitter>(&window, "splitter");
    QCOMPARE(splitter->orientation(), Qt::Vertical);
    QCOMPARE(splitter->count(), 3);
    QCOMPARE(splitter->widget(0)->objectName(), QStringLiteral("stackedWidget"));
    QCOMPARE(splitter->widget(1)->objectName(), QStringLiteral("logBrowser"));
    auto *pages = child<QStackedWidget>(&window, "stackedWidget");
    // A page's place in this list is its number elsewhere: pageSelection expects the Debugger
    // action to lead to 2, which is vydbgPage here. Moving a page changes what those numbers open.
    const QStringList pageNames = {"projectPage", "devicePage", "vydbgPage", "vymsgPage", "vychatPage",
                                   "zorvReferencePage"};
    QCOMPARE(pages->count(), pageNames.size());
    for (int i = 0; i < pageNames.size(); ++i)
        QCOMPARE(pages->widget(i)->objectName(), pageNames[i]);
    // The form opens on page 3; the disconnected window shows the editor page.
    QCOMPARE(pages->currentIndex(), 0);
    // The window has not been shown, so isVisible() would be false for every child and prove
    // nothing. isHidden() tells whether the widget itself is hidden.
    QVERIFY(child<QProgressBar>(&window, "progressBar")->isHidden());
    QVERIFY(child<QTextBrowser>(&window, "logBrowser")->isHidden());
    QVERIFY(child<QTextBrowser>(&window, "zorvReferenceBrowser")->toPlainText().contains(QStringLiteral("Zorv")));

    // Status bar: text label and three status icons, not connected.
    auto *connection = child<QLabel>(&window, "connectionStatus");
    QVERIFY(connection);
    QCOMPARE(connection->toolTip(), QStringLiteral("Not connected"));
    QVERIFY(!connection->pixmap(Qt::ReturnByValue).isNull());

    // The combo items keep their indices, whatever the language.
    auto *types = child<QComboBox>(&window, "msgZorvTypeCombo");
    QCOMPARE(types->itemText(0), QStringLiteral("Hex"));
    QCOMPARE(types->itemText(1), QStringLiteral("ASCII"));
}

// First checks that the log action and the log view change together, then that setting the form's
// texts again does not disturb what the user has chosen.
void MainWindowTest::logToggleAndRetranslate()
{
    VyASMWindow window;
    // A child counts as visible only when its window is, so the isVisible() checks below need the
    // window on the screen.
    window.show();
    auto *log = child<QTextBrowser>(&window, "logBrowser");
    QAction *toggle = child<QAction>(&window, "actionLog");
    QVERIFY(!toggle->isChecked());
    QVERIFY(log->isHidden());
    toggle->trigger();
    QVERIFY(toggle->isChecked());
    QVERIFY(log->isVisible());
    toggle->trigger();
    QVERIFY(!log->isVisible());

    // The Escape of the project panel hides the log again.
    toggle->trigger();
    // The trigger before this line shows the log first; on a log already hidden the two checks
    // would pass without any effect of the signal. It is raised by name, so the page's type is not
    // needed.
    QVERIFY(QMetaObject::invokeMethod(child(&window, "projectPage"), "hideRequested"));
    QVERIFY(!toggle->isChecked());
    QVERIFY(!log->isVisible());

    // The combo's index picks the page of the value stack: choosing entry 1 must bring page 1 to
    // the front.
    auto *halType = child<QComboBox>(&window, "msgHalRegTypeCombo");
    halType->setCurrentIndex(1);
    QCOMPARE(child<QStackedWidget>(&window, "msgHalRegValueStack")->currentIndex(), 1);

    // Setting the texts again leaves selections and checked states alone.
    QMainWindow bare;
    Ui::VyASMWindow form;
    form.setupUi(&bare);
    // The values set here differ from the first entry or the unchecked state, so a reset by
    // retranslateUi would show up in the checks.
    form.msgZorvTypeCombo->setCurrentIndex(1);
    form.msgHalRegTypeCombo->setCurrentIndex(1);
    form.msgMcAsciiRadio->setChecked(true);
    form.stackedWidget->setCurrentIndex(MainPage::Reference);
    form.actionAutoStart->setChecked(true);
    // The second call starts from texts that are already set, so running it repeatedly must also
    // leave the index at 1 and "ASCII" as its text.
    form.retranslateUi(&bare);
    form.retranslateUi(&bare);
    QCOMPARE(form.msgZorvTypeCombo->currentIndex(), 1);
    QCOMPARE(form.msgZorvTypeCombo->currentText(), QStringLiteral("ASCII"));
    QCOMPARE(form.msgHalRegTypeCombo->currentIndex(), 1);
    QVERIFY(form.msgMcAsciiRadio->isChecked());
    QCOMPARE(form.stackedWidget->currentIndex(), int(MainPage::Reference));
    QVERIFY(form.actionAutoStart->isChecked());
}

void MainWindowTest::pageSelection()
{
    auto window = makeWindow();
    auto *pages = child<QStackedWidget>(window.get(), "stackedWidget");
    QToolBar *debug = child<QToolBar>(window.get(), "debugToolbar");
    QToolBar *code = child<QToolBar>(window.get(), "codeToolbar");
    QCOMPARE(pages->currentIndex(), 0); // selected by restoreSettings

    // The order of the rows makes both tool bars change. Debugger comes first, away from the start
    // page, showing the debug bar and hiding the code bar; Editor reverses both; Messages then
    // hides the code bar again, and neither bar is expected for the remaining pages.
    const struct
    {
        const char *action;
        int page;
        bool debugShown;
        bool codeShown;
    } rows[] = {
        {"actionDebugger", 2, true, false},  {"actionEditor", 0, false, true},
        {"actionTerminal", 3, false, false}, {"actionDevice_Setup", 1, false, false},
        {"actionChat", 4, false, false},     {"actionZorv_Help", 5, false, false},
    };
    for (const auto &row : rows) {
        QAction *action = child<QAction>(window.get(), row.action);
        // The action carries the number of its page as its data, which is checked before the
        // trigger has to lead to that same page.
        QCOMPARE(action->data().toInt(), row.page);
        action->trigger();
        QCOMPARE(pages->currentIndex(), row.page);
        QCOMPARE(debug->isVisible(), row.debugShown);
        QCOMPARE(code->isVisible(), row.codeShown);
    }
    // Opening the device page with no device connected must leave its information empty.
    child<QAction>(window.get(), "actionDevice_Setup")->trigger();
    QVERIFY(child<QTextBrowser>(window.get(), "deviceInfoBrowser")->toPlainText().isEmpty());
}

void MainWindowTest::logLines()
{
    VyASMWindow window;
    window.show();
    auto *log = child<QTextBrowser>(&window, "logBrowser");
    QMaterialIcon *icons = QMaterialIcon::instance();

    // The log is a rich text view, so the line has to be escaped on its way in. Without that the
    // tags would be taken as markup and the plain text would read "a bold" instead of showing
    // them.
    invoke(&window, "logInfo", QStringLiteral("a <b>bold</b> & \"quoted\" line"));
    QVERIFY(log->isHidden()); // information never shows the log
    QCOMPARE(log->toPlainText(), QStringLiteral("a <b>bold</b> & \"quoted\" line"));
    // Information is written in the success colour. name() gives it as #rrggbb, which is looked
    // for in the HTML without regard to the case of the digits.
    QVERIFY(log->toHtml().contains(icons->color(QMaterialIcon::Success).name(), Qt::CaseInsensitive));

    {
        QSettings settings;
        // Changed while the window already exists, so the window has to look the setting up when
        // an error arrives and not keep a value from its construction. With false an error does
        // not open the log.
        settings.setValue(QStringLiteral("LogShow"), false);
    }
    invoke(&window, "logError", QStringLiteral("kept quiet"));
    QVERIFY(log->isHidden());

    {
        QSettings settings;
        // The key is removed, not set to true: with nothing stored, an error must open the log.
        settings.remove(QStringLiteral("LogShow"));
    }
    invoke(&window, "logError", QStringLiteral("x < y"));
    QVERIFY(log->isVisible());
    // The earlier lines are still in the log, so only its end is compared. The "<" must survive as
    // text here too.
    QVERIFY(log->toPlainText().endsWith(QStringLiteral("x < y")));
    QVERIFY(log->toHtml().contains(icons->color(QMaterialIcon::Error).name(), Qt::CaseInsensitive));

    // The debugger page reports through the same log.
    auto *debugger = child<VyASMDebugger>(&window, "vydbgPage");
    // The test raises the page's own signal, so what is checked is the connection the window made
    // between the debugger page and its log.
    emit debugger->error(QStringLiteral("stepping stopped"));
    QVERIFY(log->toPlainText().endsWith(QStringLiteral("stepping stopped")));

    child<QAction>(&window, "actionClearLog")->trigger();
    QVERIFY(log->toPlainText().isEmpty());
}

// Takes the bar from busy to a counted step, back to busy and then away, and watches the device
// tool bar beside it.
void MainWindowTest::progressBar()
{
    VyASMWindow window;
    window.show();
    auto *bar = child<QProgressBar>(&window, "progressBar");
    QToolBar *device = child<QToolBar>(&window, "deviceBar");

    window.progressBusy(QStringLiteral("Erasing flash"));
    QVERIFY(bar->isVisible());
    QVERIFY(!device->isEnabled());
    // With minimum and maximum both 0 a QProgressBar shows a busy indicator without a percentage.
    // Its text() is empty in that state, so the format is compared instead.
    QCOMPARE(bar->maximum(), 0);
    QCOMPARE(bar->format(), QStringLiteral("Erasing flash"));

    // The bar itself replaces %p with the percentage: 5 of 10 makes "Writing 50%". A total of 0,
    // as in the call after it, turns it back into the busy indicator.
    window.progressUpdate(QStringLiteral("Writing %p%"), 5, 10);
    QCOMPARE(bar->maximum(), 10);
    QCOMPARE(bar->value(), 5);
    QCOMPARE(bar->text(), QStringLiteral("Writing 50%"));
    window.progressUpdate(QStringLiteral("Waiting"), 0, 0);
    QCOMPARE(bar->maximum(), 0);

    window.progressHide();
    QVERIFY(bar->isHidden());
    // Hiding the bar does not simply enable the device tool bar again; that also depends on a
    // connection, and there is none here.
    QVERIFY(!device->isEnabled()); // no device connected
}

// Starts from settings written by hand, changes the first window and saves it, reads the store
// directly, and then lets a second window restore what the first one left.
void MainWindowTest::settingsRoundTrip()
{
    {
        QSettings settings;
        settings.setValue(QStringLiteral("Ping"), 500);
        settings.setValue(QStringLiteral("AutoStart"), true);
    }
    // Declared outside the block because the first window is destroyed at its end; the second one
    // can get this size only from the store.
    QRect geometry;
    {
        auto window = makeWindow();
        // The stored Ping of 500 is too short and is raised to 1000. Nothing is stored for the
        // reply timer, which gets its default of 5000.
        QCOMPARE(child<QTimer>(window.get(), "pingTimer")->interval(), 1000);
        QCOMPARE(child<QTimer>(window.get(), "replyTimer")->interval(), 5000);
        QVERIFY(child<QAction>(window.get(), "actionAutoStart")->isChecked());
        window->setGeometry(120, 80, 900, 640);
        // Adding a tool bar the window already has moves it, here from the top to the bottom, so
        // the restored layout differs from the default one.
        window->addToolBar(Qt::BottomToolBarArea, child<QToolBar>(window.get(), "connectionBar"));
        // Read back instead of reusing the numbers above, as the window system may have adjusted
        // them.
        geometry = window->geometry();
        QVERIFY(window->close());
        // AutoStart was stored as true at the start and is switched off only after the window has
        // closed. The false read below therefore comes from here on, and saving a closed window
        // must still keep its geometry and layout.
        child<QAction>(window.get(), "actionAutoStart")->setChecked(false);
        window->saveSettings();
    }
    {
        QSettings settings;
        QVERIFY(!settings.value(QStringLiteral("Geometry")).toByteArray().isEmpty());
        QVERIFY(!settings.value(QStringLiteral("Window")).toByteArray().isEmpty());
        QCOMPARE(settings.value(QStringLiteral("AutoStart")).toBool(), false);
        QCOMPARE(settings.value(QStringLiteral("Editor/LastFile")).toString(), QString());
    }
    auto window = makeWindow();
    // Only the size is compared; the position can be decided by the window system.
    QCOMPARE(window->geometry().size(), geometry.size());
    QCOMPARE(window->toolBarArea(child<QToolBar>(window.get(), "connectionBar")), Qt::BottomToolBarArea);
    QVERIFY(!child<QAction>(window.get(), "actionAutoStart")->isChecked());
}

void MainWindowTest::menuAccelerators()
{
    // The menu bar as the window builds it under each catalogue: no two
    // titles share an accelerator letter, nor two entries of one menu (or
    // of one of its sub-menus). The English titles are the form's: Project,
    // Debug and View have none, and its Options menu has "&Factory Reset"
    // beside "&Firmware Update"; the Russian ones give every menu a letter.
    const struct
    {
        const char *language;
        const char *fileTitle;
        bool everyTitleHasOne;
        bool entriesChecked;
    } rows[] = {
        {"en_US", "Fi&le", false, false},
        {"ru", "&Файл", true, true},
    };
    // For each language the window is built, its texts are copied out, and window and translators
    // are removed before anything is checked. A failed check returns from the function at once and
    // would otherwise leave the translators installed for the tests that follow.
    for (const auto &row : rows) {
        // loadTranslators is not given the language as an argument, so it has to be in the
        // settings before the call.
        QSettings().setValue(QStringLiteral("UI/Language"), QString::fromLatin1(row.language));
        const QList<QTranslator *> translators =
            loadTranslators(*qobject_cast<QApplication *>(QCoreApplication::instance()), nullptr,
                            QStringLiteral("lang"));
        QStringList titles;
        QStringList sharedInMenus;
        {
            // The inner block destroys the window before the translators are removed, so it does
            // not go through another language change. The lists collected outside the block hold
            // copies of the texts.
            VyASMWindow window;
            QList<QMenu *> menus;
            for (QAction *title : window.menuBar()->actions()) {
                titles << title->text();
                menus << title->menu();
            }
            // Works through the menus as a queue: each is taken from the front and its sub-menus
            // are added at the end, so nesting of any depth is covered. Letters are compared
            // within one menu only, as two different menus may use the same one.
            while (!menus.isEmpty()) {
                const QMenu *menu = menus.takeFirst();
                for (const QString &shared : sharedAccelerators(entryTexts(menu)))
                    sharedInMenus << menu->title() + QStringLiteral(": ") + shared;
                for (const QAction *action : menu->actions()) {
                    if (action->menu())
                        menus << action->menu();
                }
            }
        }
        for (QTranslator *translator : translators) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }

        QCOMPARE(titles.size(), 7);
        QCOMPARE(titles.first(), QString::fromUtf8(row.fileTitle)); // the catalogue is in use
        const QStringList sharedInTitles = sharedAccelerators(titles);
        // The inner brackets join ": " to a QString first. Without them the expression would begin
        // by adding two character pointers, which does not compile.
        QVERIFY2(sharedInTitles.isEmpty(), qPrintable(row.language + (": " + sharedInTitles.join("; "))));
        for (const QString &title : titles) {
            // Russian titles need exactly one letter each. English ones may have none, as with
            // "Project", but never two.
            const int count = acceleratorLetters(title).size();
            QVERIFY2(row.everyTitleHasOne ? count == 1 : count <= 1, qPrintable(row.language + (": " + title)));
        }
        if (row.entriesChecked)
            QVERIFY2(sharedInMenus.isEmpty(), qPrintable(row.language + (": " + sharedInMenus.join("; "))));
    }
}

// Twelve projects are stored and p3 has no file, so eleven remain for the menu, while saving keeps
// ten.
void MainWindowTest::recentProjectsMenu()
{
    QTemporaryDir projects;
    QStringList stored;
    for (int i = 0; i < 12; ++i) {
        const QString path = projects.filePath(QStringLiteral("p%1.zcpro").arg(i));
        if (i != 3) { // one project went away since the last run
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        stored << path;
    }
    {
        QSettings settings;
        // Stored before the window is made, because the menu is filled from this list when the
        // settings are restored.
        settings.setValue(QStringLiteral("Editor/RecentFiles"), stored);
    }
    auto window = makeWindow();
    QMenu *menu = child<QAction>(window.get(), "actionOpen_Script")->menu();
    QVERIFY(menu);
    const QList<QAction *> entries = menu->actions();
    // Eleven projects at 0 to 10, then the separator at 11, "Open Project" at 12 and "Clear Menu"
    // at 13.
    QCOMPARE(entries.size(), 11 + 3);
    QCOMPARE(entries.first()->text(), stored.first());
    QCOMPARE(entries.at(11)->isSeparator(), true);
    QCOMPARE(entries.at(12)->text(), QStringLiteral("Open Project"));
    QCOMPARE(entries.at(13)->text(), QStringLiteral("Clear Menu"));

    window->saveSettings();
    QSettings settings;
    QStringList expected = stored;
    // Without p3 the list runs p0, p1, p2, p4 and on to p11. Its first ten end with p10, so p11
    // was in the menu but is not saved.
    expected.removeAt(3);
    QCOMPARE(settings.value(QStringLiteral("Editor/RecentFiles")).toStringList(), expected.mid(0, 10));
}

void MainWindowTest::smallActions()
{
    DialogRecorder &dialogs = fixture->dialogs();
    VyASMWindow window;
    window.show();

    // "show" from another start raises the window; other texts do nothing.
    QTest::ignoreMessage(QtInfoMsg, "ZorvIDE: another start asked to show this window");
    // The message announced just before has to appear, or Qt Test fails the test. It is announced
    // first because messages are matched as they are written.
    window.externalMessage(QStringLiteral("show"));
    window.externalMessage(QStringLiteral("Show"));
    window.externalMessage(QStringLiteral("quit"));

    // The answer is queued before the trigger, since the box is modal and the trigger does not
    // return until it has been closed. The dialogs further down follow the same order.
    dialogs.press(QMessageBox::Ok);
    child<QAction>(&window, "actionAbout")->trigger();
    QCOMPARE(dialogs.records().size(), 1);
    const DialogRecorder::Record about = dialogs.records().last();
    QCOMPARE(about.title, QStringLiteral("ZorvIDE"));
    // The version is written out here and not taken from ZORV_IDE_VERSION, so this line has to
    // follow when the version in the box changes.
    QVERIFY(about.text.startsWith(QStringLiteral("Zorv IDE v0.2.2<br>")));
    for (const char *entry : {"QuaZip</a> (GNU LGPL with static linking exception)", "hidapi</a> (BSD-style license)",
                              "QCodeEditor</a> (MIT License)", "Material design icons</a> (Apache License 2.0)",
                              "TinyXML-2 library</a> (zLib License)", "3rd party software:<ul><li>"})
        QVERIFY2(about.text.contains(QString::fromLatin1(entry)), entry);

    // Updates come through the system's packages: said in the status bar, no box.
    child<QAction>(&window, "actionCheck_for_updates")->trigger();
    // Still the one record of the About box, which shows that no dialog was opened for the update
    // check.
    QCOMPARE(dialogs.records().size(), 1);
    QCOMPARE(window.statusBar()->currentMessage(), SystemPackageUpdater::checkText());

    // Preferences: cancelled stores nothing, accepted writes the store.
    dialogs.reject();
    child<QAction>(&window, "actionPreferences")->trigger();
    QCOMPARE(dialogs.records().last().objectName, QStringLiteral("VyASMPreferences"));
    QVERIFY(!QSettings().contains(QStringLiteral("Poll")));
    dialogs.accept();
    child<QAction>(&window, "actionPreferences")->trigger();
    // The dialog is accepted as it opens, so 500 is the value it offers when nothing has been
    // stored.
    QCOMPARE(QSettings().value(QStringLiteral("Poll")).toInt(), 500);

    dialogs.reject();
    child<QAction>(&window, "actionKey")->trigger();
    QCOMPARE(dialogs.records().last().className, QStringLiteral("VyASMGetKey"));
    QCOMPARE(dialogs.unexpectedCount(), 0);
    QCOMPARE(dialogs.pending(), 0);
}

void MainWindowTest::packetKey()
{
    // The default key comes from the settings, with a built-in default.
    QSettings().setValue(QStringLiteral("Device/PacketKey"), QStringLiteral("4142434445464748"));
    DialogRecorder &dialogs = fixture->dialogs();
    // Built after the key is stored. The sixteen hex digits are the eight bytes 41 to 48, which
    // the first dialog shows in ASCII as "ABCDEFGH".
    VyASMWindow window;
    QAction *keyAction = child<QAction>(&window, "actionKey");

    // Collects what the key field holds each time the dialog opens, which is how the test sees the
    // effect of the previous answer.
    QStringList shown;
    auto answerWith = [&](const QString &typed, bool accept) {
        // The inner function runs later, when the dialog opens and answerWith has long returned.
        // It therefore keeps its own copies of typed and accept; shown can be a reference because
        // it lives until the end of the test.
        dialogs.answer([&shown, typed, accept](QDialog *dialog) {
            auto *edit = child<QLineEdit>(dialog, "keyEdit");
            shown << edit->text();
            // An empty text means only look: the field has been noted, and the dialog is turned
            // down unchanged.
            if (typed.isEmpty()) {
                dialog->reject();
                return int(QDialog::Rejected);
            }
            // The notation first: switching it converts what the edit holds.
            if (typed.size() == 16)
                child<QRadioButton>(dialog, "hexRadio")->setChecked(true);
            else
                child<QRadioButton>(dialog, "asciiRadio")->setChecked(true);
            // Typed after the notation is chosen, so the text is not converted by the switch. The
            // length decides: sixteen characters are entered as hex, while "Zorv1234" and "abc" go
            // in as ASCII.
            edit->setText(typed);
            if (!accept) {
                dialog->reject();
                return int(QDialog::Rejected);
            }
            dialog->accept();
            return int(QDialog::Accepted);
        });
    };
    answerWith(QStringLiteral("0011223344556677"), true);  // a new key in hex
    answerWith(QStringLiteral("Zorv1234"), false);         // cancelled: no change
    answerWith(QStringLiteral("abc"), true);               // not a key: no change
    answerWith(QString(), false);
    for (int i = 0; i < 4; ++i)
        keyAction->trigger();
    QCOMPARE(dialogs.unexpectedCount(), 0);
    // The list lags one answer behind. The first entry is the stored key, the second the hex key
    // just accepted; the third shows that cancelling "Zorv1234" changed nothing, and the fourth
    // that accepting "abc" did not either.
    QCOMPARE(shown, QStringList({"ABCDEFGH", "0011223344556677", "0011223344556677", "0011223344556677"}));
}

// Closing the window has to end the emulator's process completely before close() returns; the
// checks follow without running the event loop in between.
void MainWindowTest::closeStopsEmulator()
{
    QVERIFY(fixture->useEmulator());
    DialogRecorder &dialogs = fixture->dialogs();
    WindowFixture::WindowOptions hidden;
    // Opened hidden so that the settings can be restored before the window is shown, the same
    // order as in makeWindow.
    hidden.show = false;
    VyASMWindow *window = &fixture->openWindow(hidden);
    window->restoreSettings();
    window->show();
    auto *emulator = window->findChild<ZorvLocalDebugger *>();
    QVERIFY(emulator);
    QCOMPARE(emulator, fixture->probe().emulator());
    emulator->start();
    // Waits up to 20 seconds until the emulator listens, so the window is closed on a process that
    // is fully running.
    QVERIFY(emulator->waitForListening(20000));
    // Taken while the process runs, because QProcess gives 0 as the number once it has ended.
    const qint64 pid = emulator->processId();
    QVERIFY(pid > 0);

    QVERIFY(window->close());
    QCOMPARE(emulator->state(), QProcess::NotRunning);
    // Signal 0 sends nothing and only asks whether the process exists. A child that has ended but
    // was not waited for still counts as existing, so -1 shows that it was collected too.
    QCOMPARE(::kill(pid_t(pid), 0), -1); // the child is gone, not left behind
    QCOMPARE(dialogs.records().size(), 0);
}

// Saves the six pages, then one picture with log and progress bar in use, then the tabs of the
// preferences. The look must be set before the call, as the window is built in here.
void MainWindowTest::savePictures(const QString &look)
{
    Gallery gallery(look);
    auto window = makeWindow();
    // A fixed size keeps the pictures of both looks comparable.
    window->resize(1051, 711);
    const struct
    {
        const char *action;
        const char *name;
    } pages[] = {
        {"actionEditor", "window-0-project"},  {"actionDevice_Setup", "window-1-device"},
        {"actionDebugger", "window-2-debugger"}, {"actionTerminal", "window-3-messages"},
        {"actionChat", "window-4-chat"},       {"actionZorv_Help", "window-5-reference"},
    };
    for (const auto &page : pages) {
        child<QAction>(window.get(), page.action)->trigger();
        // An empty result from save() means that no picture was written.
        QVERIFY(!gallery.save(window.get(), QString::fromLatin1(page.name)).isEmpty());
    }
    // The window's own texts, so the pictures show them in the test's language.
    auto text = [](const char *source) { return QCoreApplication::translate("VyASMWindow", source); };
    // The number is put in after the translation, because the catalogue is searched for the text
    // with %1 still in it.
    invoke(window.get(), "logInfo", text("Connected to %1").arg(QStringLiteral("0001h")));
    invoke(window.get(), "logError", text("MC is not responding"));
    window->progressBusy(text("Erasing flash"));
    child<QAction>(window.get(), "actionTerminal")->trigger();
    QVERIFY(!gallery.save(window.get(), QStringLiteral("window-log-and-progress")).isEmpty());

    DialogRecorder &dialogs = fixture->dialogs();
    // References are enough for this function: the trigger below returns only when the dialog is
    // closed, so gallery is still there.
    dialogs.answer([&](QDialog *dialog) {
        auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            // The result cannot be checked on the spot, since QVERIFY returns without a value and
            // this function has to return an int. The loop at the end looks for the files instead.
            gallery.save(dialog, QStringLiteral("preferences-%1").arg(i));
        }
        dialog->reject();
        return int(QDialog::Rejected);
    });
    child<QAction>(window.get(), "actionPreferences")->trigger();
    QCOMPARE(dialogs.pending(), 0);
    // Expects pictures of tabs 0, 1 and 2; a dialog with fewer tabs fails here.
    for (int i = 0; i < 3; ++i)
        QVERIFY(QFile::exists(gallery.directory() + QStringLiteral("/preferences-%1.png").arg(i)));
}

void MainWindowTest::lightLook()
{
    WindowFixture::useLook(false);
    savePictures(QStringLiteral("light"));
}

void MainWindowTest::darkLook()
{
    WindowFixture::useLook(true);
    // Makes sure the dark look has really taken effect; without this check light pictures could be
    // saved under the name "dark" unnoticed.
    QVERIFY(isDarkMode());
    savePictures(QStringLiteral("dark"));
}

// Creates the QApplication that widgets need and menuAccelerators casts to. The moc include after
// it is required because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
