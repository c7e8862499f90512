// The application look: which look the start-up decides from the desktop
// setting, "--ignore-dark" and the "DarkMode" key, and the dark palette.
// The dark-theme flag is process-wide: every function runs in its own process.
#include "DarkMode.h"
#include "Scenario.h"
#include "SettingsSandbox.h"
#include "SystemTheme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A snapshot for comparing the look before and after a call. The style is a borrowed pointer used
// for identity alone: QApplication deletes its old style when a new one is set, so it must not be
// dereferenced later.
struct Look
{
    const QStyle *style;
    QColor window;
    QString styleSheet;
};

Look currentLook()
{
    return {QApplication::style(),
            QApplication::palette().color(QPalette::Active, QPalette::Window),
            qApp->styleSheet()};
}

// All three parts have to match, so a call that changes just the style, just the window colour or
// just the style sheet is noticed.
bool sameLook(const Look &a, const Look &b)
{
    return a.style == b.style && a.window == b.window && a.styleSheet == b.styleSheet;
}

bool isDarkLook()
{
    // The style itself is not checked: with an application style sheet Qt
    // wraps it, so its name is not visible from here.
    return QApplication::palette().color(QPalette::Window) == QColor("#353535")
        && qApp->styleSheet().contains("#2a82da");
}

// Parses a command line that carries the look option.
void parse(QCommandLineParser &parser, const QStringList &arguments)
{
    // The option has to be added before parsing, since parse() returns false for an option it does
    // not know.
    QVERIFY(addDarkModeOption(&parser));
    // QCommandLineParser takes the first entry as the program name and skips it. Without it
    // "--ignore-dark" would be swallowed as that name and the option would appear unset.
    QVERIFY(parser.parse(QStringList{"ZorvIDE"} + arguments));
}
} // namespace

// The tests follow one pattern: replace the system query, store a key if needed, take a snapshot
// where the look must stay, run the start-up, then check the flag and the look. Together they fix
// the precedence: "--ignore-dark" first, then the stored key, then the desktop setting.
class DarkModeTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() before each test function, not once for the class.
    void init() { ZORV_SCENARIO_INIT(); }

    void systemDarkWithoutKey();
    void systemLightWithoutKey();
    void storedFalseBeatsSystemDark();
    void storedTrueBeatsSystemLight();
    void ignoreDarkWins();
    void emptyKeyFollowsSystem();
    void reapplyWithFlagClear();
    void isDarkModeReadsSystemOnce();
    void darkPaletteAndStyleSheet();
    void expandHomePath();
    void platformPaletteDecides();
};

void DarkModeTest::systemDarkWithoutKey()
{
    SettingsSandbox sandbox;
    SystemTheme::setQuery([] { return true; });
    QCommandLineParser parser;
    parse(parser, {});
    // The result is true here and also in the light case below, so it does not tell which look was
    // chosen; isDarkMode() does.
    QVERIFY(setupDarkMode(&parser, "DarkMode"));
    QVERIFY(isDarkMode());
    QVERIFY(isDarkLook());
    QCOMPARE(darkModeTextColor(), QColor("#e2e2e2"));
}

void DarkModeTest::systemLightWithoutKey()
{
    SettingsSandbox sandbox;
    SystemTheme::setQuery([] { return false; });
    // Taken before the start-up runs. A light decision must leave the application look as it was,
    // not set a light one.
    const Look before = currentLook();
    QCommandLineParser parser;
    parse(parser, {});
    QVERIFY(setupDarkMode(&parser, "DarkMode"));
    QVERIFY(!isDarkMode());
    QVERIFY(sameLook(currentLook(), before));
    QCOMPARE(darkModeTextColor(), QColor("#3a3a3a"));
}

void DarkModeTest::storedFalseBeatsSystemDark()
{
    SettingsSandbox sandbox;
    QSettings().setValue("DarkMode", false);
    SystemTheme::setQuery([] { return true; });
    const Look before = currentLook();
    // A null parser is accepted and means that no command-line option takes part in the decision.
    setupDarkMode(nullptr, "DarkMode");
    QVERIFY(!isDarkMode());
    QVERIFY(sameLook(currentLook(), before));
}

void DarkModeTest::storedTrueBeatsSystemLight()
{
    SettingsSandbox sandbox;
    QSettings().setValue("DarkMode", true);
    SystemTheme::setQuery([] { return false; });
    setupDarkMode(nullptr, "DarkMode");
    QVERIFY(isDarkMode());
    QVERIFY(isDarkLook());
}

void DarkModeTest::ignoreDarkWins()
{
    SettingsSandbox sandbox;
    // The key and the system both ask for the dark look, so the light result can come from the
    // option alone.
    QSettings().setValue("DarkMode", true);
    SystemTheme::setQuery([] { return true; });
    const Look before = currentLook();
    QCommandLineParser parser;
    parse(parser, {"--ignore-dark"});
    QVERIFY(parser.isSet("ignore-dark"));
    setupDarkMode(&parser, "DarkMode");
    QVERIFY(!isDarkMode());
    QVERIFY(sameLook(currentLook(), before));
    // For the rest of the process.
    reapplyDarkMode();
    QVERIFY(!isDarkMode());
    QVERIFY(sameLook(currentLook(), before));
}

void DarkModeTest::emptyKeyFollowsSystem()
{
    SettingsSandbox sandbox;
    QSettings().setValue("DarkMode", false);
    SystemTheme::setQuery([] { return true; });
    // With an empty key name the stored false is not consulted, and the dark system setting
    // decides.
    setupDarkMode(nullptr, QString());
    QVERIFY(isDarkMode());
    QVERIFY(isDarkLook());
}

void DarkModeTest::reapplyWithFlagClear()
{
    SettingsSandbox sandbox;
    SystemTheme::setQuery([] { return false; });
    const Look before = currentLook();
    // Called without any start-up before it: with the dark flag clear, reapplying must not bring
    // in the dark look.
    reapplyDarkMode();
    QVERIFY(!isDarkMode());
    QVERIFY(sameLook(currentLook(), before));
}

void DarkModeTest::isDarkModeReadsSystemOnce()
{
    SettingsSandbox sandbox;
    int reads = 0;
    // The query holds a reference to the local counter, which is why it is replaced before the
    // function ends.
    SystemTheme::setQuery([&reads] {
        ++reads;
        return true;
    });
    // No start-up has run, so this first call has to ask the system; the second one takes the
    // cached answer and the count stays at 1.
    QVERIFY(isDarkMode());
    QVERIFY(isDarkMode());
    QCOMPARE(reads, 1);
    // The start-up reuses the cached answer, and a stored key still wins.
    QSettings().setValue("DarkMode", false);
    setupDarkMode(nullptr, "DarkMode");
    QCOMPARE(reads, 1);
    QVERIFY(!isDarkMode());
    // A new application object in the same process: nothing is read again.
    reapplyDarkMode();
    QCOMPARE(reads, 1);
    // Drops the lambda while the counter it refers to still exists.
    SystemTheme::setQuery({});
}

void DarkModeTest::darkPaletteAndStyleSheet()
{
    // isDarkMode() asks the system on its first call, which comes after the palette has changed.
    // Without this query the answer would come from the application palette, just made dark, and
    // the check of the flag would mean nothing.
    SystemTheme::setQuery([] { return false; });
    applyDarkPalette();
    QVERIFY(!isDarkMode()); // the flag is not touched

    const QPalette palette = QApplication::palette();
    struct Entry
    {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        const char *colour;
    };
    // The table samples colour groups as well as roles, because a role may differ between groups:
    // Button is #404040 when active but #353535 when inactive. Disabled texts are grey, while
    // active ones are white.
    const QList<Entry> entries = {
        {QPalette::Inactive, QPalette::Window, "#353535"},
        {QPalette::Active, QPalette::WindowText, "#ffffff"},
        {QPalette::Active, QPalette::Base, "#191919"},
        {QPalette::Inactive, QPalette::AlternateBase, "#353535"},
        {QPalette::Active, QPalette::ToolTipBase, "#2a82da"},
        {QPalette::Active, QPalette::ToolTipText, "#ffffff"},
        {QPalette::Active, QPalette::Text, "#ffffff"},
        {QPalette::Inactive, QPalette::Button, "#353535"},
        {QPalette::Active, QPalette::ButtonText, "#ffffff"},
        {QPalette::Active, QPalette::Link, "#2a82da"},
        {QPalette::Active, QPalette::Highlight, "#2a82da"},
        {QPalette::Active, QPalette::HighlightedText, "#000000"},
        {QPalette::Active, QPalette::Button, "#404040"},
        {QPalette::Disabled, QPalette::ButtonText, "#808080"},
        {QPalette::Disabled, QPalette::WindowText, "#808080"},
        {QPalette::Disabled, QPalette::Text, "#808080"},
        {QPalette::Disabled, QPalette::Light, "#353535"},
        {QPalette::Disabled, QPalette::Window, "#353535"},
    };
    // QColor::name() gives "#rrggbb" in lower case, so the table has to be written in the same
    // way.
    for (const Entry &entry : entries)
        QCOMPARE(palette.color(entry.group, entry.role).name(), QString(entry.colour));
    // The whole text is compared, so spacing and order count. isDarkLook() also relies on #2a82da
    // being part of it.
    QCOMPARE(qApp->styleSheet(),
             QString("QToolTip { color: #ffffff; background-color: #2a82da; "
                     "border: 1px solid white; }"));
}

void DarkModeTest::expandHomePath()
{
    SettingsSandbox sandbox;
    QVERIFY(QDir(sandbox.homePath()).mkpath("fw"));
    // The file is created empty; it just has to exist, since a path to a missing file expands to
    // an empty string, as checked below.
    QFile image(sandbox.homePath() + "/fw/image.dfu");
    QVERIFY(image.open(QIODevice::WriteOnly));
    image.close();
    // The expected paths start from the canonical home folder, because the function resolves
    // symbolic links and a temporary folder may lie behind one.
    const QString home = QFileInfo(sandbox.homePath()).canonicalFilePath();

    // The leading "::" is needed: inside the class the test function of the same name hides the
    // free function.
    QCOMPARE(::expandHomePath("%USERPROFILE%/fw/image.dfu"), home + "/fw/image.dfu");
    // The detour "fw/../fw" has to collapse to a single "fw" in the result.
    QCOMPARE(::expandHomePath("%HOMEPATH%/fw/../fw/image.dfu"), home + "/fw/image.dfu");
    QCOMPARE(::expandHomePath("%HOMEPATH%"), home);
    QCOMPARE(::expandHomePath("%USERPROFILE%/fw/missing.dfu"), QString());

    // The variable names are matched case-sensitively: a lower-case one is an
    // ordinary (relative) path.
    QTemporaryDir work;
    QVERIFY(QDir(work.path()).mkpath("%userprofile%/fw"));
    QFile other(work.path() + "/%userprofile%/fw/image.dfu");
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    const QString expanded = ::expandHomePath("%userprofile%/fw/image.dfu");
    // Restored before the comparison, since a failing QCOMPARE returns at once and would leave the
    // process in a folder that is about to be deleted.
    QDir::setCurrent(previous);
    QCOMPARE(expanded,
             QFileInfo(work.path()).canonicalFilePath() + "/%userprofile%/fw/image.dfu");
}

void DarkModeTest::platformPaletteDecides()
{
    // Without a replacement the answer comes from the platform's palette,
    // which is light on the offscreen platform.
    QPalette dark = QApplication::palette();
    // No query is set in this function, so the application palette is what gets judged, before and
    // after the change.
    QVERIFY(!SystemTheme::paletteIsDark());
    dark.setColor(QPalette::Window, QColor("#202020"));
    QApplication::setPalette(dark);
    QVERIFY(SystemTheme::paletteIsDark());
    // With no query in place systemDarkMode() gives the same answer as the palette check.
    QVERIFY(systemDarkMode());
}

QTEST_MAIN(DarkModeTest)
#include "tst_darkmode.moc"
