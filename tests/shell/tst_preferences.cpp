// The preferences dialog against the settings store: what it shows, what OK
// writes, what Cancel leaves alone, and the language list and catalogues.
#include "AppIdentity.h"
#include "DeviceProbe.h"
#include "DialogHook.h"
#include "DialogRecorder.h"
#include "Preferences.h"
#include "QCodeEditor.h"
#include "QDirEdit.h"
#include "SettingsSandbox.h"
#include "ShellResources.h"
#include "UiLanguages.h"
#include "VyASMPreferences.h"
#include "VyHalTCPMessenger.h"
#include "WindowProbe.h"
#include "ZorvProjectWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QMessageBox>
#include <QPixmap>
#include <QPixmapCache>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTranslator>

#include <memory>

namespace {

// The search is recursive and matches both object name and type, so a widget renamed or changed to
// another class gives null. Callers use the result at once, and the warning tells which name was
// not found.
template <typename T>
T *child(QObject *parent, const char *name)
{
    T *object = parent->findChild<T *>(QString::fromLatin1(name));
    if (!object)
        qWarning("no child %s", name);
    return object;
}

// Runs the dialog through the hook, lets `edit` change it, then presses OK.
void runAndAccept(DialogRecorder &dialogs, const std::function<void(QDialog *)> &edit = {})
{
    // The handler plays the user. It runs the edit first, so that accept() saves the changed
    // widgets, and it returns the same code that accept() sets. With no edit, the dialog is
    // accepted just as it was filled from the store.
    dialogs.answer([edit](QDialog *dialog) {
        if (edit)
            edit(dialog);
        dialog->accept();
        return int(QDialog::Accepted);
    });
    // The widgets are filled in the constructor, so whatever a test wants the dialog to read must
    // be in the store before this point.
    VyASMPreferences preferences(nullptr);
    DialogHook::exec(&preferences);
}

// The search starts at 1 because item 0 is "System", which stands for no particular locale. The
// name must match in full: "ru_RU" is found, a bare "ru" gives -1.
int languageIndex(QComboBox *combo, const QString &localeName)
{
    for (int i = 1; i < combo->count(); ++i)
        if (combo->itemData(i).toLocale().name() == localeName)
            return i;
    return -1;
}

} // namespace

// QtTest runs init() and cleanup() around each test function and, for the data-driven ones, around
// each row. Every row therefore starts from its own sandbox and may not count on values stored by
// an earlier one.
class PreferencesTest : public QObject
{
    Q_OBJECT

private:
    // Holds the settings sandbox from init() to cleanup(). Tests never touch it directly; they
    // reach the store through default-constructed QSettings objects.
    std::unique_ptr<SettingsSandbox> sandbox;

private slots:
    void initTestCase()
    {
        // A default-constructed QSettings takes its location from these two names, so they must be
        // set before the first test opens the store.
        QCoreApplication::setOrganizationName(QStringLiteral(ZORV_IDE_ORGANISATION));
        QCoreApplication::setApplicationName(QStringLiteral(ZORV_IDE_APPLICATION));
        initShellResources();
    }
    void init() { sandbox = std::make_unique<SettingsSandbox>(); }
    // The sandbox is released here and not left to the next assignment in init(), where
    // make_unique would build the new sandbox before the old one was destroyed.
    void cleanup() { sandbox.reset(); }

    void emptyStoreShowsDefaults();
    void okWritesEveryKey();
    void changedValuesRoundTrip();
    void spinBoxesClamp_data();
    void spinBoxesClamp();
    void editorThemeOutOfRange();
    void dialogShowsWhatReadersRead_data();
    void dialogShowsWhatReadersRead();
    void languageNotice_data();
    void languageNotice();
    void cancelStoresNothing();
    void languageList();
    void languageSelection_data();
    void languageSelection();
    void translatorsFollowTheSetting_data();
    void translatorsFollowTheSetting();
};

// The dialog is only constructed here, never run, so these checks cover what the constructor puts
// into the widgets when no key is stored. okWritesEveryKey expects the same defaults in the store
// after OK.
void PreferencesTest::emptyStoreShowsDefaults()
{
    VyASMPreferences dialog(nullptr);
    QCOMPARE(dialog.objectName(), QStringLiteral("VyASMPreferences"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("ZorvIDE Preferences"));
    QCOMPARE(child<QComboBox>(&dialog, "langCombo")->currentText(), QStringLiteral("System"));
    QCOMPARE(child<QComboBox>(&dialog, "themeCombo")->currentText(), QStringLiteral("Light"));
    // The sandbox's fresh home has no Documents folder: the home folder is
    // the default, until there is one.
    const QString documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
    QVERIFY(!QFileInfo::exists(documents));
    QCOMPARE(child<QDirEdit>(&dialog, "defaultDirEdit")->text(), QDir::homePath());
    // From here on the folder exists, and a second dialog is needed to see it: the first one chose
    // its default directory when it was constructed.
    QVERIFY(QDir().mkpath(documents));
    {
        VyASMPreferences withDocuments(nullptr);
        QCOMPARE(child<QDirEdit>(&withDocuments, "defaultDirEdit")->text(), documents);
    }
    // Takes the folder away again, so the rest of the test runs in the same bare home it began
    // with. The second dialog is already gone by then, as its block has ended.
    QVERIFY(QDir(documents).removeRecursively());
    QCOMPARE(child<QSpinBox>(&dialog, "pollSpin")->value(), 500);
    QVERIFY(child<QCheckBox>(&dialog, "autoShowLogCheck")->isChecked());
    QVERIFY(!child<QCheckBox>(&dialog, "autoTimeSyncCheck")->isChecked());
    QVERIFY(child<QGroupBox>(&dialog, "emuGroup")->isChecked());
    QCOMPARE(child<QSpinBox>(&dialog, "emuPortSpin")->value(), 5542);
    QVERIFY(child<QCheckBox>(&dialog, "dbgRunToMainCheck")->isChecked());
    QVERIFY(!child<QCheckBox>(&dialog, "scanTcpCheck")->isChecked());
    QVERIFY(!child<QGroupBox>(&dialog, "connUdpGroup")->isChecked());
    QCOMPARE(child<QSpinBox>(&dialog, "udpMeshPortSpin")->value(), 54242);
    // The system's fixed font, where the list of monospaced fonts holds it.
    auto *fonts = child<QFontComboBox>(&dialog, "editorFontCombo");
    const QString fixedFamily = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    // The combo may leave out the system's fixed font, depending on the machine. The family is
    // compared only where the list has it, because otherwise the combo could not show it.
    if (fonts->findText(fixedFamily) >= 0)
        QCOMPARE(fonts->currentFont().family(), fixedFamily);
    QCOMPARE(child<QSpinBox>(&dialog, "editorFontSizeSpin")->value(), QApplication::font().pointSize());
    QCOMPARE(child<QSpinBox>(&dialog, "editorTabWidth")->value(), 4);
    QVERIFY(child<QCheckBox>(&dialog, "editorSpacesCheck")->isChecked());
    QCOMPARE(child<QComboBox>(&dialog, "editorThemeCombo")->currentText(), QStringLiteral("Inherit"));
    QVERIFY(child<QCheckBox>(&dialog, "editorAutoParCheck")->isChecked());
    QVERIFY(child<QCheckBox>(&dialog, "editorAutoIndentCheck")->isChecked());
    for (const char *name : {"editorWordWrapCheck", "editorShowSpaceCheck", "editorCleanWhitespaceCheck",
                             "editorFindToggle"})
        QVERIFY2(!child<QCheckBox>(&dialog, name)->isChecked(), name);
    // The emulator's port follows its group's switch.
    child<QGroupBox>(&dialog, "emuGroup")->setChecked(false);
    QVERIFY(!child<QSpinBox>(&dialog, "emuPortSpin")->isEnabled());
}

// OK on an untouched dialog turns the implied defaults into stored values. A preference added to
// the dialog needs a row in this table, or its saving goes unchecked.
void PreferencesTest::okWritesEveryKey()
{
    DialogRecorder dialogs;
    runAndAccept(dialogs);
    QCOMPARE(dialogs.records().size(), 1); // no language notice

    const QList<QPair<QString, QVariant>> expected = {
        {"DbgToMain", true},
        {"RemoteTCP/EMUEnabled", true},
        {"RemoteTCP/EMUPort", 5542},
        {"TimeSync", false},
        {"Directory", QDir::homePath()}, // no Documents folder in the sandbox's home
        {"DarkMode", false},
        {"UI/Language", QString()},
        {"RemoteTCP/Scan", false},
        {"RemoteUDP/Scan", false},
        {"RemoteUDP/MeshPort", 54242},
        {"Poll", 500},
        {"LogShow", true},
        {"Editor/FontSize", QApplication::font().pointSize()},
        {"Editor/TabWidth", 4},
        {"Editor/UseSpaces", true},
        {"Editor/VisualizeSpaces", false},
        {"Editor/CleanSpaces", false},
        {"Editor/AutoPar", true},
        {"Editor/AutoIndent", true},
        {"Editor/WordWrap", false},
        {"Editor/FindToggle", false},
        {"Editor/Theme", 0},
        // The device filter box saves itself with the dialog.
        {"USB/VID", 0x0483},
        {"USB/PID", 0xA26A},
        {"USB/Vendor", QStringLiteral("Velmora")},
        {"USB/Product", QString()},
        {"Serial/Baud", 115200},
        {"Serial/FlowCtrl", 0},
        {"Serial/BlackList", QString()},
    };
    QSettings settings;
    for (const auto &entry : expected) {
        // Presence is checked apart from the value because a missing key reads as an empty string,
        // which would pass for entries such as UI/Language whose expected value is empty.
        QVERIFY2(settings.contains(entry.first), qPrintable(entry.first));
        // Both sides are compared as text, so it does not matter whether the store hands back a
        // typed value or a string: true matches "true", and 0x0483 matches "1155".
        QCOMPARE(settings.value(entry.first).toString(), entry.second.toString());
    }
    // The font family depends on the machine, so only its being there and not empty is checked.
    QVERIFY(!settings.value(QStringLiteral("Editor/Font")).toString().isEmpty());
}

// The edits move the widgets away from the defaults, for example 250 against a poll default of
// 500, so a value that was not saved or not read back shows up as the default in the second
// dialog.
void PreferencesTest::changedValuesRoundTrip()
{
    DialogRecorder dialogs;
    runAndAccept(dialogs, [](QDialog *dialog) {
        child<QComboBox>(dialog, "themeCombo")->setCurrentIndex(1);
        child<QSpinBox>(dialog, "pollSpin")->setValue(250);
        child<QCheckBox>(dialog, "autoShowLogCheck")->setChecked(false);
        child<QCheckBox>(dialog, "autoTimeSyncCheck")->setChecked(true);
        child<QGroupBox>(dialog, "emuGroup")->setChecked(false);
        // The port is set while its group is switched off and the spin box is disabled. setValue()
        // works all the same, and the checks below require 6000 to be stored and shown again
        // although the emulator is off.
        child<QSpinBox>(dialog, "emuPortSpin")->setValue(6000);
        child<QCheckBox>(dialog, "dbgRunToMainCheck")->setChecked(false);
        child<QCheckBox>(dialog, "scanTcpCheck")->setChecked(true);
        child<QGroupBox>(dialog, "connUdpGroup")->setChecked(true);
        child<QSpinBox>(dialog, "udpMeshPortSpin")->setValue(1234);
        child<QSpinBox>(dialog, "editorFontSizeSpin")->setValue(17);
        child<QSpinBox>(dialog, "editorTabWidth")->setValue(8);
        child<QCheckBox>(dialog, "editorSpacesCheck")->setChecked(false);
        child<QComboBox>(dialog, "editorThemeCombo")->setCurrentIndex(2);
        for (const char *name : {"editorWordWrapCheck", "editorShowSpaceCheck", "editorCleanWhitespaceCheck",
                                 "editorFindToggle"})
            child<QCheckBox>(dialog, name)->setChecked(true);
        child<QCheckBox>(dialog, "editorAutoParCheck")->setChecked(false);
        child<QCheckBox>(dialog, "editorAutoIndentCheck")->setChecked(false);
        auto *language = child<QComboBox>(dialog, "langCombo");
        // Moving from "System" to Russian is a change of language and so brings up the restart
        // notice as well; languageNotice checks that part.
        language->setCurrentIndex(languageIndex(language, QStringLiteral("ru_RU")));
    });
    {
        // A few keys are read by their literal names, so that a key renamed on both the writing
        // and the reading side is noticed. The new dialog below would show the right value in that
        // case.
        QSettings settings;
        QCOMPARE(settings.value(QStringLiteral("DarkMode")).toBool(), true);
        QCOMPARE(settings.value(QStringLiteral("Poll")).toInt(), 250);
        QCOMPARE(settings.value(QStringLiteral("RemoteTCP/EMUPort")).toInt(), 6000);
        QCOMPARE(settings.value(QStringLiteral("UI/Language")).toString(), QStringLiteral("ru_RU"));
        QCOMPARE(settings.value(QStringLiteral("Editor/Theme")).toInt(), 2);
    }
    // A new dialog shows what was stored.
    VyASMPreferences dialog(nullptr);
    QCOMPARE(child<QComboBox>(&dialog, "themeCombo")->currentIndex(), 1);
    QCOMPARE(child<QSpinBox>(&dialog, "pollSpin")->value(), 250);
    QVERIFY(!child<QCheckBox>(&dialog, "autoShowLogCheck")->isChecked());
    QVERIFY(child<QCheckBox>(&dialog, "autoTimeSyncCheck")->isChecked());
    QVERIFY(!child<QGroupBox>(&dialog, "emuGroup")->isChecked());
    QCOMPARE(child<QSpinBox>(&dialog, "emuPortSpin")->value(), 6000);
    QVERIFY(!child<QCheckBox>(&dialog, "dbgRunToMainCheck")->isChecked());
    QVERIFY(child<QCheckBox>(&dialog, "scanTcpCheck")->isChecked());
    QVERIFY(child<QGroupBox>(&dialog, "connUdpGroup")->isChecked());
    QCOMPARE(child<QSpinBox>(&dialog, "udpMeshPortSpin")->value(), 1234);
    QCOMPARE(child<QSpinBox>(&dialog, "editorFontSizeSpin")->value(), 17);
    QCOMPARE(child<QSpinBox>(&dialog, "editorTabWidth")->value(), 8);
    QVERIFY(!child<QCheckBox>(&dialog, "editorSpacesCheck")->isChecked());
    QCOMPARE(child<QComboBox>(&dialog, "editorThemeCombo")->currentIndex(), 2);
    for (const char *name : {"editorWordWrapCheck", "editorShowSpaceCheck", "editorCleanWhitespaceCheck",
                             "editorFindToggle"})
        QVERIFY2(child<QCheckBox>(&dialog, name)->isChecked(), name);
    QVERIFY(!child<QCheckBox>(&dialog, "editorAutoParCheck")->isChecked());
    QVERIFY(!child<QCheckBox>(&dialog, "editorAutoIndentCheck")->isChecked());
    QCOMPARE(child<QComboBox>(&dialog, "langCombo")->currentText(), QStringLiteral("Russian (Russia)"));
}

// Each row stores a value outside the spin box's range and gives the number that OK must write in
// its place.
void PreferencesTest::spinBoxesClamp_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("written");
    QTest::newRow("poll below") << "Poll" << QVariant(20) << 100;
    QTest::newRow("poll above") << "Poll" << QVariant(99999) << 5000;
    // Text that is no number converts to 0, which is then raised to the minimum. The result is
    // 100, not the default of 500, which applies only when the key is absent.
    QTest::newRow("poll not a number") << "Poll" << QVariant(QStringLiteral("fast")) << 100;
    QTest::newRow("tab width above") << "Editor/TabWidth" << QVariant(250) << 99;
    QTest::newRow("font size below") << "Editor/FontSize" << QVariant(1) << 5;
}

void PreferencesTest::spinBoxesClamp()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(int, written);
    {
        QSettings settings;
        // The value must be stored before the dialog is built. The test then changes nothing, so
        // the number written by OK is the one the spin box made of the stored value.
        settings.setValue(key, stored);
    }
    DialogRecorder dialogs;
    runAndAccept(dialogs);
    QCOMPARE(QSettings().value(key).toInt(), written);
}

// The stored index 5 names no entry, so the dialog falls back to entry 0 and OK writes 0. Going
// from 5 to 0 counts as a theme change, which empties the pixmap cache; a second OK goes from 0 to
// 0 and must leave it alone.
void PreferencesTest::editorThemeOutOfRange()
{
    {
        QSettings settings;
        settings.setValue(QStringLiteral("Editor/Theme"), 5);
    }
    // The pixmap cache is shared by the whole process. This small entry is a marker: if it can no
    // longer be found after OK, the cache was emptied.
    QPixmapCache::insert(QStringLiteral("probe"), QPixmap(4, 4));
    DialogRecorder dialogs;
    runAndAccept(dialogs, [](QDialog *dialog) {
        // A failing QCOMPARE returns only from this lambda, so the dialog is still accepted and
        // the test function goes on, though the failure is recorded. The macro returns without a
        // value, hence the lambda must return void.
        QCOMPARE(child<QComboBox>(dialog, "editorThemeCombo")->currentText(), QStringLiteral("Inherit"));
    });
    QCOMPARE(QSettings().value(QStringLiteral("Editor/Theme")).toInt(), 0);
    QPixmap probe;
    QVERIFY(!QPixmapCache::find(QStringLiteral("probe"), &probe));

    // Unchanged theme: the cache stays.
    QPixmapCache::insert(QStringLiteral("probe"), QPixmap(4, 4));
    // The recorder is used again, with a new answer for this second dialog. The store now holds
    // the 0 written by the first run.
    runAndAccept(dialogs);
    QVERIFY(QPixmapCache::find(QStringLiteral("probe"), &probe));
}

namespace {

// What each user of a number reads, from the store as it stands.
int readerValue(const QString &key)
{
    // Each branch goes through the code that uses the number, not through the dialog. The keys
    // come from the Preferences table, so the helper follows a renamed key.
    if (key == Preferences::Poll.name()) {
        // The main window restores its messenger's poll interval after a
        // packet that is no reply to the operation under way.
        VyASMWindow window;
        // The messenger is declared after the window and is therefore destroyed first. It has to
        // be detached before the return, or the window would be left holding a messenger that no
        // longer exists.
        RecordingMessenger messenger;
        VyASMWindowProbe::attach(window, &messenger, 1, 1);
        // An operation has to be under way for the packet to count as no reply to it. The state
        // goes back to Idle once the packet has been dispatched.
        VyASMWindowProbe::setOperationState(window, DeviceOperations::RamSync);
        VyHalPacket packet;
        packet.setSrcPort(5);
        packet.setDstPort(VyDevice::HostPort);
        packet.setSource(1);
        VyASMWindowProbe::dispatch(window, packet);
        VyASMWindowProbe::setOperationState(window, DeviceOperations::Idle);
        VyASMWindowProbe::detach(window);
        return messenger.pollInterval();
    }
    if (key == Preferences::EmulatorPort.name()) {
        const QList<VyHalDeviceInfo> devices = VyHalTCPMessenger::availableDevices();
        // The device text has the form host:port, and section 1 is the part after the first colon,
        // so "host:5542" gives 5542. An empty list gives -1, which no row expects.
        return devices.isEmpty() ? -1 : devices.first().device.section(QLatin1Char(':'), 1).toInt();
    }
    if (key.startsWith(QLatin1String("Editor/"))) {
        ZorvProjectWindow page;
        // The page takes its editor settings from the store at this call, so the result reflects
        // what is stored now. The window need not be shown for that.
        page.applySettings();
        auto *editor = page.findChild<QCodeEditor *>(QStringLiteral("codeEditor"));
        if (!editor)
            return -1;
        if (key == Preferences::EditorFontSize.name())
            return editor->font().pointSize();
        if (key == Preferences::EditorTabWidth.name())
            return editor->tabReplaceSize();
    }
    // The UDP messenger binds the mesh port itself; a test may not take
    // fixed ports, so its reading is the table's.
    if (key == Preferences::MeshPort.name())
        return Preferences::MeshPort.read(QSettings());
    // A key without a branch ends here. A row added for such a key fails on -1 until its reader is
    // added above.
    return -1;
}

} // namespace

// A number stored by hand reads the same in the dialog and where it is used;
// OK then stores what both read.
void PreferencesTest::dialogShowsWhatReadersRead_data()
{
    // "read" is the number the dialog shows and OK stores; "used" is what the consumer works with.
    // They differ only in the tab width rows, where the editor has a narrower range than the spin
    // box.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored"); // invalid: key absent
    QTest::addColumn<QString>("spin");
    QTest::addColumn<int>("read");
    QTest::addColumn<int>("used");
    const QString poll = Preferences::Poll.name();
    const QString emulator = Preferences::EmulatorPort.name();
    const QString mesh = Preferences::MeshPort.name();
    const QString fontSize = Preferences::EditorFontSize.name();
    const QString tabWidth = Preferences::EditorTabWidth.name();
    QTest::newRow("poll absent") << poll << QVariant() << "pollSpin" << 500 << 500;
    QTest::newRow("poll below") << poll << QVariant(20) << "pollSpin" << 100 << 100;
    // The main window once took any stored poll period.
    QTest::newRow("poll above") << poll << QVariant(99999) << "pollSpin" << 5000 << 5000;
    QTest::newRow("poll kept") << poll << QVariant(250) << "pollSpin" << 250 << 250;
    QTest::newRow("emulator port absent") << emulator << QVariant() << "emuPortSpin" << 5542 << 5542;
    QTest::newRow("emulator port above") << emulator << QVariant(70000) << "emuPortSpin" << 65535 << 65535;
    QTest::newRow("emulator port kept") << emulator << QVariant(6000) << "emuPortSpin" << 6000 << 6000;
    QTest::newRow("mesh port absent") << mesh << QVariant() << "udpMeshPortSpin" << 54242 << 54242;
    QTest::newRow("mesh port above") << mesh << QVariant(70000) << "udpMeshPortSpin" << 65535 << 65535;
    // pointSize() is -1 for a font sized in pixels, and the spin box accepts nothing below 5, so
    // the expected default is raised to at least 5.
    const int applicationSize = qMax(5, QApplication::font().pointSize());
    QTest::newRow("font size absent") << fontSize << QVariant() << "editorFontSizeSpin" << applicationSize
                                      << applicationSize;
    QTest::newRow("font size below") << fontSize << QVariant(1) << "editorFontSizeSpin" << 5 << 5;
    QTest::newRow("font size above") << fontSize << QVariant(5000) << "editorFontSizeSpin" << 1000 << 1000;
    // The code editor takes indents of 1 to 16 spaces whatever it is given.
    QTest::newRow("tab width absent") << tabWidth << QVariant() << "editorTabWidth" << 4 << 4;
    QTest::newRow("tab width kept") << tabWidth << QVariant(8) << "editorTabWidth" << 8 << 8;
    // Two limits apply in turn: 250 becomes 99 in the dialog and 16 in the editor. In the row
    // below, -3 becomes 0 in the dialog and 1 in the editor.
    QTest::newRow("tab width above") << tabWidth << QVariant(250) << "editorTabWidth" << 99 << 16;
    QTest::newRow("tab width negative") << tabWidth << QVariant(-3) << "editorTabWidth" << 0 << 1;
}

void PreferencesTest::dialogShowsWhatReadersRead()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QString, spin);
    QFETCH(int, read);
    QFETCH(int, used);
    // An invalid variant means that nothing is stored. Passing it to setValue() would create the
    // key, and the row would no longer test an absent one.
    if (stored.isValid())
        QSettings().setValue(key, stored);
    // The reader is asked before the dialog runs. OK replaces the stored number with one already
    // in range, which would hide a reader that takes 99999 as it stands.
    QCOMPARE(readerValue(key), used);
    DialogRecorder dialogs;
    runAndAccept(dialogs, [&](QDialog *dialog) {
        QCOMPARE(child<QSpinBox>(dialog, qPrintable(spin))->value(), read);
    });
    QCOMPARE(QSettings().value(key).toInt(), read);
    // The second reading shows that OK did not change what the program uses: a stored tab width of
    // 250 has become 99 by now, and the editor makes 16 of either.
    QCOMPARE(readerValue(key), used);
}

void PreferencesTest::languageNotice_data()
{
    QTest::addColumn<QVariant>("stored");   // invalid: key absent
    QTest::addColumn<QString>("choice");    // locale name, empty: "System"
    QTest::addColumn<bool>("noticeShown");
    QTest::addColumn<QString>("written");
    // The notice tells of a real change of language only.
    const bool systemIsEnglish = uiLanguageCode(QString()) == QLatin1String("en");
    QTest::newRow("russian to system") << QVariant(QStringLiteral("ru_RU")) << QString() << true << QString();
    QTest::newRow("system to russian") << QVariant(QString()) << "ru_RU" << true << "ru_RU";
    QTest::newRow("absent to english") << QVariant() << "en_US" << !systemIsEnglish << "en_US";
    QTest::newRow("russian kept") << QVariant(QStringLiteral("ru_RU")) << "ru_RU" << false << "ru_RU";
    QTest::newRow("no catalogue") << QVariant(QStringLiteral("de_DE")) << QString() << true << QString();
    // "ru" and "ru_RU" are the same language, so no notice appears, yet OK still rewrites the
    // stored value in its full form.
    QTest::newRow("bare ru kept as russian") << QVariant(QStringLiteral("ru")) << "ru_RU" << false << "ru_RU";
    // The first start stores the system locale's name; the dialog shows it
    // as "System" and saves an empty value: the same language.
    QTest::newRow("first start, nothing touched") << QVariant(QLocale::system().name()) << QString() << false
                                                   << QString();
    // "C" counts as English, so saving the empty value changes the language only on a system that
    // is not English.
    QTest::newRow("C locale, nothing touched") << QVariant(QStringLiteral("C")) << QString() << !systemIsEnglish
                                                << QString();
}

void PreferencesTest::languageNotice()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, choice);
    QFETCH(bool, noticeShown);
    QFETCH(QString, written);
    if (stored.isValid()) {
        QSettings settings;
        settings.setValue(QStringLiteral("UI/Language"), stored);
    }
    DialogRecorder dialogs;
    dialogs.answer([choice, noticeShown, &dialogs](QDialog *dialog) {
        auto *combo = child<QComboBox>(dialog, "langCombo");
        combo->setCurrentIndex(choice.isEmpty() ? 0 : languageIndex(combo, choice));
        // The press is queued before accept(), so it is waiting when saving brings up the notice.
        // It is queued only where a notice is expected; a surplus one shows up in the counts
        // below.
        if (noticeShown)
            dialogs.press(QMessageBox::Ok);
        dialog->accept();
        return int(QDialog::Accepted);
    });
    VyASMPreferences preferences(nullptr);
    DialogHook::exec(&preferences);

    QCOMPARE(dialogs.unexpectedCount(), 0);
    // The preferences dialog is always one record, and the notice, where expected, is the second
    // and last.
    QCOMPARE(dialogs.records().size(), noticeShown ? 2 : 1);
    if (noticeShown) {
        // The English texts can be compared because this test installs no translators, and
        // translatorsFollowTheSetting removes its own when it is done.
        QCOMPARE(dialogs.records().last().title, QStringLiteral("Change Language"));
        QCOMPARE(dialogs.records().last().text, QStringLiteral("Language will be changed after an application restart."));
    }
    QCOMPARE(QSettings().value(QStringLiteral("UI/Language")).toString(), written);
}

// Two widgets are changed before the rejection, so a dialog that saved while being edited would
// leave keys behind. The store starts empty, and it must still be empty after both the
// construction and the Cancel.
void PreferencesTest::cancelStoresNothing()
{
    DialogRecorder dialogs;
    dialogs.answer([](QDialog *dialog) {
        child<QSpinBox>(dialog, "pollSpin")->setValue(300);
        child<QComboBox>(dialog, "themeCombo")->setCurrentIndex(1);
        dialog->reject();
        return int(QDialog::Rejected);
    });
    VyASMPreferences preferences(nullptr);
    QCOMPARE(DialogHook::exec(&preferences), int(QDialog::Rejected));
    QVERIFY(QSettings().allKeys().isEmpty());
}

// The order matters as well as the content: English comes first, then Russian, and the combo puts
// "System" ahead of them, which makes three items. languageIndex relies on that first place.
void PreferencesTest::languageList()
{
    const QList<QLocale> languages = listUiLanguages();
    QCOMPARE(languages.size(), 2);
    QCOMPARE(languages[0].name(), QStringLiteral("en_US"));
    QCOMPARE(languages[1].name(), QStringLiteral("ru_RU"));
    QComboBox combo;
    QSettings settings;
    fillLanguageCombo(&settings, &combo);
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.itemText(0), QStringLiteral("System"));
    QCOMPARE(combo.itemText(1), QStringLiteral("English (United States)"));
    QCOMPARE(combo.itemText(2), QStringLiteral("Russian (Russia)"));
}

// A stored value selects a language by its full name or its bare language code. Anything else, be
// it a language without a catalogue, a partial code or a number, falls back to "System".
void PreferencesTest::languageSelection_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << QString() << "System";
    QTest::newRow("ru") << "ru" << "Russian (Russia)";
    QTest::newRow("ru_RU") << "ru_RU" << "Russian (Russia)";
    QTest::newRow("en_US") << "en_US" << "English (United States)";
    QTest::newRow("no catalogue") << "de_DE" << "System";
    QTest::newRow("a prefix only") << "r" << "System";
    QTest::newRow("a number") << "42" << "System";
}

void PreferencesTest::languageSelection()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QSettings settings;
    settings.setValue(QStringLiteral("UI/Language"), stored);
    QComboBox combo;
    // The combo is filled through the same QSettings object that took the value, so the selection
    // does not depend on the value having been written to disk.
    fillLanguageCombo(&settings, &combo);
    QCOMPARE(combo.currentText(), shown);
}

void PreferencesTest::translatorsFollowTheSetting_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("connectText");
    // Qt's own catalogues come from Debian's qttranslations5-l10n (scripts/setup.sh).
    QTest::addColumn<QString>("qtCancelText");
    QTest::newRow("ru") << "ru" << QStringLiteral("Подключить") << QStringLiteral("Отмена");
    QTest::newRow("ru_RU") << "ru_RU" << QStringLiteral("Подключить") << QStringLiteral("Отмена");
    // The program's catalogue is found for this prefix while Qt's is not, so the two texts come
    // out in different languages. The language combo shows the same stored value as "System".
    QTest::newRow("prefix r") << "r" << QStringLiteral("Подключить") << "Cancel";
    QTest::newRow("en_US") << "en_US" << "Connect" << "Cancel";
    // The reverse case: the program has no German catalogue and keeps its source text, while Qt's
    // own German catalogue is still loaded.
    QTest::newRow("de_DE") << "de_DE" << "Connect" << "Abbrechen";
}

void PreferencesTest::translatorsFollowTheSetting()
{
    QFETCH(QString, stored);
    QFETCH(QString, connectText);
    QFETCH(QString, qtCancelText);
    {
        QSettings settings;
        settings.setValue(QStringLiteral("UI/Language"), stored);
    }
    const QList<QTranslator *> translators =
        loadTranslators(*qobject_cast<QApplication *>(QCoreApplication::instance()), nullptr, QStringLiteral("lang"));
    // The two contexts tell the catalogues apart: VyASMWindow belongs to the program,
    // QPlatformTheme to Qt. Where no catalogue has the text, translate() returns the source text.
    QCOMPARE(QCoreApplication::translate("VyASMWindow", "Connect"), connectText);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), qtCancelText);
    for (QTranslator *translator : translators) {
        // Installed translators act on the whole application, so they are taken out before they
        // are deleted. Otherwise the next row would start with this row's language; the last check
        // confirms that the source text is back.
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    QCOMPARE(QCoreApplication::translate("VyASMWindow", "Connect"), QStringLiteral("Connect"));
}

// The tests build widgets, so they need the QApplication that this macro creates in a widgets
// build; loadTranslators is handed that same object. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(PreferencesTest)
#include "tst_preferences.moc"
