// Icons drawn from the Material Icons font: glyph table, colour presets and
// the glyph and colour each icon paints. Every function runs in its own process.
#include "IconProbe.h"
#include "QMaterialIcon.h"
#include "QStatusLabel.h"
#include "Scenario.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QRawFont>
#include <QTest>
#include <QToolButton>

namespace {
// Also the size QStatusLabel is expected to give its pixmap, which statusLabelShowsPresetColour
// compares with this constant.
const QSize iconSize(22, 22);

// The first family the icon font registered. value(0) gives an empty string when no font is
// loaded, where at(0) would be out of range.
QString family()
{
    return QMaterialIcon::instance()->families().value(0);
}

// Draws the expected picture from a code point instead of a name, so a test can pass a literal
// code and stay independent of the name table it is checking.
QImage glyph(ushort codepoint, const QColor &color, const QSize &size = iconSize)
{
    return IconProbe::renderGlyph(family(), codepoint, size, color);
}
} // namespace

// The tests work on the one QMaterialIcon instance and leave their changes to its presets, glyph
// table and base colour in place, so they depend on each starting in a fresh process. In a shared
// one, codepointsFileParsing would leave "folder" at e000 and break the tests that expect e2c7.
class MaterialIconTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { ZORV_SCENARIO_INIT(); }

    void everyGlyphNameResolves();
    void codepointsFileParsing();
    void iconColourBeforeAndAfterDarkMode();
    void stateIconByButtonState();
    void presetTables();
    void baseProperty();
    void unloadAndReload();
    void statusLabelShowsPresetColour();
};

// Checks each name at three levels: the table knows it, the font has a glyph for its code, and the
// finished icon has visible ink. The name is passed as the failure message, so a failing run tells
// which glyph is wrong.
void MaterialIconTest::everyGlyphNameResolves()
{
    // The glyphs the IDE's windows name in their code.
    const QStringList names = {
        "access_time", "add", "add_circle", "api", "assignment_return", "autorenew", "backspace",
        "block", "bug_report", "build", "cancel", "cast", "check_box", "check_box_outline_blank",
        "check_circle", "clear_all", "close", "close_fullscreen", "cloud_download",
        "content_copy", "content_cut", "content_paste", "create", "delete", "delete_sweep",
        "developer_board", "device_hub", "device_unknown", "exit_to_app", "expand_less",
        "expand_more", "find_in_page", "folder", "folder_open", "get_app", "help", "info",
        "input", "label", "launch", "list", "lock", "lock_open", "loop", "low_priority",
        "mark_chat_unread", "mark_email_unread", "memory", "more_vert", "not_started", "pause",
        "phonelink", "phonelink_off", "play_arrow", "post_add", "power_settings_new", "remove",
        "remove_circle", "reply", "restore", "save", "save_alt", "sd_storage", "send",
        "settings", "settings_remote", "skip_next", "sync_disabled", "system_update",
        "system_update_alt", "text_snippet", "textsms", "track_changes", "update", "usb",
        "vpn_key"};

    QMaterialIcon *icons = QMaterialIcon::instance();
    QVERIFY(icons->isLoaded());
    QFile fontFile(QString::fromLatin1(QMaterialIcon::fontResource()));
    QVERIFY(fontFile.open(QIODevice::ReadOnly));
    // Reads the font from its resource and asks it directly. Text drawn through QFont may fall
    // back to another font, which could hide a missing glyph.
    const QRawFont rawFont(fontFile.readAll(), 18);
    QVERIFY(rawFont.isValid());

    for (const QString &name : names) {
        bool found = false;
        const ushort code = icons->codepoint(name, &found);
        QVERIFY2(found && code != 0, qPrintable(name));
        QVERIFY2(rawFont.supportsCharacter(QChar(code)), qPrintable(name));
        QVERIFY2(IconProbe::hasInk(IconProbe::iconImage(icons->icon(name), iconSize)),
                 qPrintable(name));
    }
}

void MaterialIconTest::codepointsFileParsing()
{
    QMaterialIcon *icons = QMaterialIcon::instance();
    QCOMPARE(icons->codepoint("folder"), ushort(0xe2c7));
    QCOMPARE(icons->codepoint("expand_more"), ushort(0xe5cf));
    QCOMPARE(icons->codepoint("backspace"), ushort(0xe14a));

    // Starts as true, so the check below proves that the lookup itself set it to false.
    bool found = true;
    QCOMPARE(icons->codepoint("no_such_glyph", &found), ushort(0));
    QVERIFY(!found);

    // Lines that don't have exactly two fields are skipped: here the single field, the three
    // fields and the empty line. Spaces around the fields don't matter.
    QByteArray list = "one_field\n"
                      "three fields here\n"
                      "\n"
                      "  spaced_name   e001  \n"
                      "not_hex zz\n"
                      "twice 1234\n"
                      "twice abcd\n"
                      "folder e000\n"; // an earlier entry is overwritten
    QBuffer buffer(&list);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // Five lines count: spaced_name, not_hex, both lines for twice, and folder. A repeated name is
    // therefore counted each time, although the later value replaces the earlier one.
    QCOMPARE(icons->readCodepoints(&buffer), 5);

    // The comma operator runs the lookup first, which writes found, and then yields found as the
    // value being tested.
    QVERIFY(!(icons->codepoint("one_field", &found), found));
    QVERIFY(!(icons->codepoint("three", &found), found));
    QCOMPARE(icons->codepoint("spaced_name"), ushort(0xe001));
    QCOMPARE(icons->codepoint("not_hex", &found), ushort(0));
    // A name whose code isn't hex is stored with code 0. Code 0 alone thus doesn't tell a bad
    // entry from an unknown name; found does.
    QVERIFY(found);
    QCOMPARE(icons->codepoint("twice"), ushort(0xabcd));
    QCOMPARE(icons->codepoint("folder"), ushort(0xe000));
    // Reading a list adds to the table: a name the list doesn't mention keeps its earlier code.
    QCOMPARE(icons->codepoint("expand_more"), ushort(0xe5cf));
}

void MaterialIconTest::iconColourBeforeAndAfterDarkMode()
{
    QMaterialIcon *icons = QMaterialIcon::instance();
    const QIcon before = icons->icon("folder");
    QVERIFY(!before.isNull());
    // No setDarkMode call has been made yet, so the initial Base colour, black, applies.
    QVERIFY(IconProbe::sameImage(IconProbe::iconImage(before, iconSize),
                                 glyph(0xe2c7, Qt::black)));

    icons->setDarkMode(true);
    const QIcon after = icons->icon("folder");
    // The same glyph made after the switch is white. Checking both the ink and the whole picture
    // separates a wrong colour from a wrong shape.
    QCOMPARE(IconProbe::inkColor(IconProbe::iconImage(after, iconSize)), QColor(Qt::white));
    QVERIFY(IconProbe::sameImage(IconProbe::iconImage(after, iconSize),
                                 glyph(0xe2c7, Qt::white)));
    // Icons keep the colours they were made with.
    QCOMPARE(IconProbe::inkColor(IconProbe::iconImage(before, iconSize)), QColor(Qt::black));

    // An explicit colour wins over the preset.
    const QIcon red = icons->icon("folder", QColor("#ff0000"));
    QCOMPARE(IconProbe::inkColor(IconProbe::iconImage(red, iconSize)), QColor("#ff0000"));
}

void MaterialIconTest::stateIconByButtonState()
{
    QMaterialIcon *icons = QMaterialIcon::instance();
    // Even false changes the colours: the Checked preset goes from the initial #00ff00 to #4caf50.
    // The expected colour is read after this call for that reason.
    icons->setDarkMode(false);
    const QColor checked = icons->color(QMaterialIcon::Checked);
    const QColor given("#1565c0");

    QToolButton button;
    button.setCheckable(true);
    button.setIconSize(iconSize);
    // The first name is for the checked state, the second for the unchecked one. The given colour
    // applies to the unchecked glyph, while the checked glyph takes the Checked preset.
    icons->setButtonStateIcon("expand_less", "expand_more", &button, given);

    button.setChecked(true);
    QVERIFY(IconProbe::sameImage(IconProbe::buttonIconImage(&button), glyph(0xe5ce, checked)));
    button.setChecked(false);
    QVERIFY(IconProbe::sameImage(IconProbe::buttonIconImage(&button), glyph(0xe5cf, given)));

    // Disabled: the palette's disabled button-text colour whatever was given.
    const QColor disabled =
        QApplication::palette("QWidget").color(QPalette::Disabled, QPalette::ButtonText);
    // Disabling changes the colour and not the glyph: the button still shows expand_more when
    // unchecked and expand_less when checked.
    button.setEnabled(false);
    QVERIFY(IconProbe::sameImage(IconProbe::buttonIconImage(&button), glyph(0xe5cf, disabled)));
    button.setChecked(true);
    QVERIFY(IconProbe::sameImage(IconProbe::buttonIconImage(&button), glyph(0xe5ce, disabled)));

    // Selected mode uses the palette's active button text; actions get icons too.
    QAction action(nullptr);
    icons->setActionIcon("save", &action, given);
    QVERIFY(IconProbe::sameImage(
        IconProbe::iconImage(action.icon(), iconSize, QIcon::Selected, QIcon::Off),
        glyph(icons->codepoint("save"),
              QApplication::palette("QWidget").color(QPalette::Active, QPalette::ButtonText))));
    QVERIFY(IconProbe::sameImage(IconProbe::iconImage(action.icon(), iconSize),
                                 glyph(icons->codepoint("save"), given)));

    // Sizes: a 16-pixel icon draws the glyph at pixel size 13.
    QVERIFY(IconProbe::sameImage(IconProbe::iconImage(icons->icon("save"), QSize(16, 16)),
                                 glyph(icons->codepoint("save"), Qt::black, QSize(16, 16))));
}

void MaterialIconTest::presetTables()
{
    QMaterialIcon *icons = QMaterialIcon::instance();
    using C = QMaterialIcon;
    const QList<C::Color> order = {C::Base, C::Checked, C::Success, C::Warning, C::Error};
    // Captures by reference and asks for the colours at each call, so the same lambda serves
    // before and after every switch. The names come out in the sequence of the list above.
    const auto presets = [&] {
        QStringList names;
        for (C::Color preset : order)
            names << icons->color(preset).name();
        return names;
    };
    // There are three sets, not two: the initial colours, the dark ones and the light ones.
    // Switching dark mode on and off again doesn't bring the initial set back, as Success shows:
    // #00ff00, #a5d6a7, then #4caf50.
    QCOMPARE(presets(), (QStringList{"#000000", "#00ff00", "#00ff00", "#808000", "#ff0000"}));
    icons->setDarkMode(true);
    QCOMPARE(presets(), (QStringList{"#ffffff", "#a5d6a7", "#a5d6a7", "#ff9800", "#f44336"}));
    icons->setDarkMode(false);
    QCOMPARE(presets(), (QStringList{"#000000", "#4caf50", "#4caf50", "#ffcc80", "#ef9a9a"}));
    // A number outside the presets gives an invalid QColor instead of some default colour.
    QVERIFY(!icons->color(static_cast<C::Color>(7)).isValid());
}

void MaterialIconTest::baseProperty()
{
    QMaterialIcon *icons = QMaterialIcon::instance();
    // setProperty returns true for a property declared with Q_PROPERTY and false when it merely
    // adds a dynamic one, so this also proves that "base" is declared and writable.
    QVERIFY(icons->setProperty("base", QColor("#123456")));
    QCOMPARE(icons->property("base").value<QColor>(), QColor("#123456"));
    QCOMPARE(IconProbe::inkColor(IconProbe::iconImage(icons->icon("folder"), iconSize)),
             QColor("#123456"));
}

void MaterialIconTest::unloadAndReload()
{
    QMaterialIcon *icons = QMaterialIcon::instance();
    QVERIFY(icons->firstUse);
    icons->unload();
    QVERIFY(!icons->isLoaded());
    // A second unload must be harmless, with the set still reported as not loaded.
    icons->unload();
    QVERIFY(!icons->isLoaded());
    // Without the font, both kinds of icon come back null, so callers can test for it with
    // isNull().
    QVERIFY(icons->icon("folder").isNull());
    QVERIFY(icons->stateIcon("expand_less", "expand_more").isNull());
    // The glyph table stays.
    QCOMPARE(icons->codepoint("folder"), ushort(0xe2c7));

    icons->load();
    QVERIFY(icons->isLoaded());
    QVERIFY(IconProbe::hasInk(IconProbe::iconImage(icons->icon("folder"), iconSize)));

    // An unknown glyph name draws nothing visible.
    QVERIFY(!IconProbe::hasInk(IconProbe::iconImage(icons->icon("no_such_glyph"), iconSize)));
}

void MaterialIconTest::statusLabelShowsPresetColour()
{
    QMaterialIcon *icons = QMaterialIcon::instance();
    icons->setDarkMode(false);

    QStatusLabel label;
    label.resize(100, 60);
    label.setStatus("phonelink_off", QMaterialIcon::Error, "Not connected");
    // The label is 100 by 60, but the pixmap keeps the icon size and isn't stretched to fill it.
    QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), iconSize);
    QVERIFY(IconProbe::sameImage(label.pixmap(Qt::ReturnByValue).toImage(),
                                 glyph(0xe327, icons->color(QMaterialIcon::Error))));
    // Ties the literal code used above to the glyph's name.
    QCOMPARE(icons->codepoint("phonelink_off"), ushort(0xe327));
    QCOMPARE(label.toolTip(), QString("Not connected"));

    label.setStatus("phonelink", QMaterialIcon::Success);
    QVERIFY(IconProbe::sameImage(
        label.pixmap(Qt::ReturnByValue).toImage(),
        glyph(icons->codepoint("phonelink"), icons->color(QMaterialIcon::Success))));
    // Leaving out the third argument keeps the tooltip from the previous call, so a caller whose
    // text has changed must pass the new one.
    QCOMPARE(label.toolTip(), QString("Not connected"));

    // Presets in force at the call: a later dark switch shows at the next status.
    icons->setDarkMode(true);
    // The preset can also be given as a plain number. Here 2 gives #a5d6a7, the dark colour of
    // Success.
    label.setStatus("phonelink", 2, "Connected");
    QCOMPARE(IconProbe::inkColor(label.pixmap(Qt::ReturnByValue).toImage()), QColor("#a5d6a7"));
    QCOMPARE(label.toolTip(), QString("Connected"));

    const QSizePolicy policy = label.sizePolicy();
    // Clearing removes the picture but keeps the size policy and the tooltip.
    label.clearStatus();
    QVERIFY(label.pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(label.sizePolicy(), policy);
    QCOMPARE(label.toolTip(), QString("Connected"));

    QPixmap big(64, 32);
    big.fill(Qt::red);
    label.setStatusPixmap(big);
    // A larger pixmap is scaled down to fit 22 by 22 with its proportions kept: 64 by 32 becomes
    // 22 by 11.
    QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(22, 11));
}

QTEST_MAIN(MaterialIconTest)
#include "tst_materialicon.moc"
