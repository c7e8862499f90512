// The preferences table: a stored number outside its range reads held to it,
// an absent key reads the default, and values that do not convert read as
// the dialog has always shown them.
#include "Preferences.h"
#include "SettingsSandbox.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <memory>

// Checks preference entries, each a named key with its own default and reading rule, against a
// real QSettings store. Data rows carry pointers to the entries, which is why the pointer types
// are declared as metatypes here: addColumn() and QFETCH pass them through QVariant. init() makes
// a new sandbox before every row, the test function then opens QSettings and reads or writes
// through the entry, and cleanup() drops the sandbox. In the tests of defaults, the row's tag
// doubles as the expected key.
Q_DECLARE_METATYPE(const Preferences::Number *)
Q_DECLARE_METATYPE(const Preferences::Flag *)
Q_DECLARE_METATYPE(const Preferences::Text *)

class PreferenceTableTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SettingsSandbox> sandbox;

private slots:
    // Qt Test calls this before each data row as well as before each plain test. The tests of
    // defaults need it, since they expect the key to be absent.
    void init() { sandbox = std::make_unique<SettingsSandbox>(); }
    // Destroys the old sandbox before the next is built. With the assignment in init() alone, the
    // new one would be constructed while the old one still existed.
    void cleanup() { sandbox.reset(); }

    void numbersHeldToRange_data();
    void numbersHeldToRange();
    void absentNumbersReadTheDefault_data();
    void absentNumbersReadTheDefault();
    void flags_data();
    void flags();
    void texts_data();
    void texts();
    void directoryDefaultIsDocumentsOnceThere();
};

// Rows come in groups by preference: values below, at, inside and above the limits, then odd
// input. The expected column shows the range, for example 100 to 5000 for Poll.
void PreferenceTableTest::numbersHeldToRange_data()
{
    QTest::addColumn<const Preferences::Number *>("preference");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("read");
    using namespace Preferences;
    QTest::newRow("poll below") << &Poll << QVariant(20) << 100;
    QTest::newRow("poll lowest") << &Poll << QVariant(100) << 100;
    QTest::newRow("poll highest") << &Poll << QVariant(5000) << 5000;
    QTest::newRow("poll above") << &Poll << QVariant(99999) << 5000;
    // Text that is no number converts to 0, which is then raised to the lower limit of 100.
    QTest::newRow("poll not a number") << &Poll << QVariant(QStringLiteral("fast")) << 100;
    // Read as unsigned, as it is stored: a negative number is a large one.
    QTest::newRow("poll negative") << &Poll << QVariant(-5) << 5000;
    // 4000000000 does not fit in a signed int, so it must be held to 5000 before it is narrowed;
    // narrowed first, it would turn negative.
    QTest::newRow("poll above int") << &Poll << QVariant(4000000000u) << 5000;
    QTest::newRow("emulator port above") << &EmulatorPort << QVariant(70000) << 65535;
    // Unlike Poll, a negative port is held to the lower end, so -1 gives 0 and not 65535.
    QTest::newRow("emulator port negative") << &EmulatorPort << QVariant(-1) << 0;
    QTest::newRow("emulator port kept") << &EmulatorPort << QVariant(6000) << 6000;
    // Once cut to 16 bits by the UDP messenger (70000 gave 4464).
    QTest::newRow("mesh port above") << &MeshPort << QVariant(70000) << 65535;
    QTest::newRow("mesh port negative") << &MeshPort << QVariant(-1) << 0;
    QTest::newRow("mesh port highest") << &MeshPort << QVariant(65535) << 65535;
    // The editor font size runs from 5 to 1000, so 1 reads as 5 and 5000 as 1000.
    QTest::newRow("font size below") << &EditorFontSize << QVariant(1) << 5;
    QTest::newRow("font size above") << &EditorFontSize << QVariant(5000) << 1000;
    QTest::newRow("font size kept") << &EditorFontSize << QVariant(17) << 17;
    QTest::newRow("tab width above") << &EditorTabWidth << QVariant(250) << 99;
    QTest::newRow("tab width negative") << &EditorTabWidth << QVariant(-3) << 0;
    // Zero is a valid tab width and must not be taken for a missing value, which would read as 4.
    QTest::newRow("tab width zero") << &EditorTabWidth << QVariant(0) << 0;
    // A theme out of range is "Inherit", not the nearest style.
    QTest::newRow("theme above") << &EditorTheme << QVariant(5) << 0;
    // 3 is the first value past the last theme, so this row catches a limit that is off by one,
    // which the row with 5 would miss.
    QTest::newRow("theme just above") << &EditorTheme << QVariant(3) << 0;
    QTest::newRow("theme negative") << &EditorTheme << QVariant(-1) << 0;
    QTest::newRow("theme dark") << &EditorTheme << QVariant(2) << 2;
    QTest::newRow("theme light") << &EditorTheme << QVariant(1) << 1;
    QTest::newRow("ping below") << &Ping << QVariant(500) << 1000;
    QTest::newRow("ping kept") << &Ping << QVariant(60000) << 60000;
    // 255 asks every bootloader on the line; anything above it does too.
    QTest::newRow("rs485 address discovery") << &Rs485Address << QVariant(255) << 255;
    QTest::newRow("rs485 address above") << &Rs485Address << QVariant(300) << 255;
    QTest::newRow("rs485 address negative") << &Rs485Address << QVariant(-1) << 0;
    QTest::newRow("rs485 address kept") << &Rs485Address << QVariant(0x21) << 0x21;
}

void PreferenceTableTest::numbersHeldToRange()
{
    QFETCH(const Preferences::Number *, preference);
    QFETCH(QVariant, stored);
    QFETCH(int, read);
    QSettings settings;
    // Written straight to the store under the entry's key, past its own write path, so that values
    // out of range get in unaltered.
    settings.setValue(preference->name(), stored);
    QCOMPARE(preference->read(settings), read);
    // Holding leaves the store alone.
    QCOMPARE(settings.value(preference->name()), stored);
}

// Each tag here must be the exact settings key, because absentNumbersReadTheDefault() compares it
// with name(). Renaming a tag for looks breaks the test; renaming a key shows up as a failure.
void PreferenceTableTest::absentNumbersReadTheDefault_data()
{
    QTest::addColumn<const Preferences::Number *>("preference");
    QTest::addColumn<int>("read");
    using namespace Preferences;
    QTest::newRow("Poll") << &Poll << 500;
    QTest::newRow("RemoteTCP/EMUPort") << &EmulatorPort << 5542;
    QTest::newRow("RemoteUDP/MeshPort") << &MeshPort << 54242;
    // The default follows the application font but not below the entry's lower limit of 5.
    // pointSize() is -1 for a font sized in pixels, and such a font gives 5.
    QTest::newRow("Editor/FontSize") << &EditorFontSize << qMax(5, QApplication::font().pointSize());
    QTest::newRow("Editor/TabWidth") << &EditorTabWidth << 4;
    QTest::newRow("Editor/Theme") << &EditorTheme << 0;
    QTest::newRow("Ping") << &Ping << 3000;
    QTest::newRow("RS485/Address") << &Rs485Address << 0;
}

void PreferenceTableTest::absentNumbersReadTheDefault()
{
    QFETCH(const Preferences::Number *, preference);
    QFETCH(int, read);
    QCOMPARE(preference->name(), QString::fromLatin1(QTest::currentDataTag()));
    QSettings settings;
    QCOMPARE(preference->read(settings), read);
    // Reading must not write the default into the store. Otherwise the key would stay pinned to it
    // even if the default changed later.
    QVERIFY(!settings.contains(preference->name()));
}

// As with the numbers, the tag is the settings key. The second column is what an absent key reads.
void PreferenceTableTest::flags_data()
{
    QTest::addColumn<const Preferences::Flag *>("preference");
    QTest::addColumn<bool>("fallback");
    using namespace Preferences;
    QTest::newRow("DbgToMain") << &DebugRunToMain << true;
    QTest::newRow("RemoteTCP/EMUEnabled") << &EmulatorEnabled << true;
    QTest::newRow("TimeSync") << &TimeSync << false;
    QTest::newRow("DarkMode") << &DarkMode << false;
    QTest::newRow("RemoteTCP/Scan") << &TcpScan << false;
    QTest::newRow("RemoteUDP/Scan") << &UdpScan << false;
    QTest::newRow("LogShow") << &LogShow << true;
    QTest::newRow("Editor/AutoPar") << &EditorAutoParentheses << true;
    QTest::newRow("Editor/AutoIndent") << &EditorAutoIndent << true;
    QTest::newRow("Editor/UseSpaces") << &EditorUseSpaces << true;
    QTest::newRow("Editor/WordWrap") << &EditorWordWrap << false;
    QTest::newRow("Editor/VisualizeSpaces") << &EditorVisualizeSpaces << false;
    QTest::newRow("Editor/CleanSpaces") << &EditorCleanSpaces << false;
    QTest::newRow("Editor/FindToggle") << &EditorFindToggle << false;
}

void PreferenceTableTest::flags()
{
    QFETCH(const Preferences::Flag *, preference);
    QFETCH(bool, fallback);
    QCOMPARE(preference->name(), QString::fromLatin1(QTest::currentDataTag()));
    QSettings settings;
    QCOMPARE(preference->read(settings), fallback);
    // Writing the opposite of the default makes the later checks meaningful: a write that did
    // nothing, or a read that ignored the store, would still give the default.
    preference->write(settings, !fallback);
    QCOMPARE(settings.value(preference->name()), QVariant(!fallback));
    QCOMPARE(preference->read(settings), !fallback);
}

void PreferenceTableTest::texts_data()
{
    QTest::addColumn<const Preferences::Text *>("preference");
    QTest::addColumn<QString>("fallback");
    using namespace Preferences;
    // The language has an empty default, so for this entry an absent key and a stored empty text
    // read the same.
    QTest::newRow("UI/Language") << &Language << QString();
    // The sandbox's home (made in init()) has no Documents folder.
    QTest::newRow("Directory") << &ProjectDirectory << QStringLiteral("<home>");
    QTest::newRow("Editor/Font") << &EditorFont << QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

void PreferenceTableTest::texts()
{
    QFETCH(const Preferences::Text *, preference);
    QFETCH(QString, fallback);
    // Qt Test runs texts_data() before init(), when the sandbox's home does not exist yet. The row
    // therefore carries a marker, and the real path is filled in here.
    if (fallback == QLatin1String("<home>"))
        fallback = QDir::homePath();
    QCOMPARE(preference->name(), QString::fromLatin1(QTest::currentDataTag()));
    QSettings settings;
    QCOMPARE(preference->read(settings), fallback);
    // Stored empty stays empty: the reader decides what empty means.
    preference->write(settings, QString());
    // For the directory and the font this differs from the default just read, so it shows that a
    // stored empty text does not fall back.
    QCOMPARE(preference->read(settings), QString());
    preference->write(settings, QStringLiteral("kept"));
    QCOMPARE(preference->read(settings), QStringLiteral("kept"));
}

void PreferenceTableTest::directoryDefaultIsDocumentsOnceThere()
{
    // value(0) gives an empty string if the platform names no location, which the next check
    // catches before a folder is made from it.
    const QString documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
    QVERIFY(!documents.isEmpty());
    QCOMPARE(Preferences::ProjectDirectory.read(QSettings()), QDir::homePath());
    QVERIFY(QDir().mkpath(documents));
    // The key is absent in both reads; only the folder has appeared in between. The default must
    // therefore be worked out at each read and not kept from the first.
    QCOMPARE(Preferences::ProjectDirectory.read(QSettings()), documents);
    // Leaves no Documents folder behind, the condition the "Directory" row of texts_data() depends
    // on.
    QVERIFY(QDir(documents).removeRecursively());
}

QTEST_MAIN(PreferenceTableTest)
#include "tst_preferencetable.moc"
