// The GPIO setup helper offscreen and the pin map it offers: the map and
// the device information table built from a device's pin text (read back
// through a rich-text reader), the pins the field accepts, and the line the
// helper writes for each mode and its options.
#include "VyGPIOPinMap.h"
#include "VyGPIOSetupHelper.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QTest>
#include <QTextDocument>
#include <QTextTable>
#include <QValidator>

#include <functional>

namespace {

// The table rows of the generated HTML as the rich-text reader sees them:
// one list of cell texts per row after the title row.
QList<QStringList> tableRows(const QString &html)
{
    // The HTML goes through Qt's own parser, so entities are decoded and the tests compare what a
    // reader sees, not the markup.
    QTextDocument document;
    document.setHtml(html);
    QList<QStringList> rows;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        // Blocks outside a table, such as the heading above it, give null here. The first block
        // inside one leads to the whole table, so the loop ends after it.
        QTextTable *table = cursor.currentTable();
        if (!table)
            continue;
        for (int r = 1; r < table->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                // For a column covered by a colspan, cellAt() returns the spanning cell, whose
                // column() is where it starts. The row for "LED" has a cell at column 1 spanning
                // two; at c = 2 column() is still 1, so the text is not taken twice.
                if (cell.column() != c)
                    continue; // covered by a spanning cell
                QTextCursor first = cell.firstCursorPosition();
                // Moving the position while keeping the anchor selects the cell from its first to
                // its last position.
                first.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                cells << first.selectedText();
            }
            // The table is as wide as its longest row, so shorter rows are filled up with empty
            // cells. Cutting them lets the expected rows list just their own cells; it also drops
            // cells that are really empty, which is why "PC2-1/X" is expected as {"0"}.
            while (!cells.isEmpty() && cells.last().isEmpty())
                cells.removeLast();
            rows << cells;
        }
        break;
    }
    return rows;
}

// Takes a line such as "PA0.MODE = A|B;" apart into the pin "PA0" and the set {A, B}. A set
// ignores order and repeats, so a test that cares about the order has to look at the line itself.
QSet<QString> flagsOf(const QString &line, QString *pin)
{
    const int at = line.indexOf(".MODE = ");
    *pin = line.left(at);
    // 8 is the length of ".MODE = "; the chop below removes the closing semicolon.
    QString expression = line.mid(at + 8);
    expression.chop(1);
    const QStringList items = expression.split('|');
    return QSet<QString>(items.begin(), items.end());
}

} // namespace

// Works on two units: VyGPIOPinMap::build(), which turns device text into a label-to-pin map and
// an HTML table, and VyGPIOSetupHelper, which offers such a map and writes the line. The tests
// take them one at a time, and deviceTextToLine() runs them in sequence. Widgets are found by
// object name, so renaming one in the form breaks the tests here.
class GpioTest : public QObject
{
    Q_OBJECT

private slots:
    void pinMapFromDeviceText();
    void deviceTextIsEscaped();
    void pinField();
    void generatedLines();
    void typedPinWins();
    void deviceTextToLine();

private:
    template<typename T> static T *child(QWidget *w, const char *name) { return w->findChild<T *>(name); }
};

void GpioTest::pinMapFromDeviceText()
{
    using Map = QMap<QString, QString>;
    // Entries are split at semicolons. In a range, a number at the end of the label counts up with
    // the pin, so "PB0-3/D4" runs from D4 at PB0 to D7 at PB3; a label without one is numbered
    // from 0, as LED0 and LED1. A backward range keeps its numbered row but maps nothing. The
    // empty entry in "PA0/A;;PA1/A" uses up no row number, and of two equal labels the later pin
    // stays in the map while both rows are shown.
    const struct {
        const char *text;
        Map map;
        QList<QStringList> rows;
    } cases[] = {
        {"PA0/IO1;PB0-3/D4", Map{{"IO1", "PA0"}, {"D4", "PB0"}, {"D5", "PB1"}, {"D6", "PB2"}, {"D7", "PB3"}},
         {{"0", "PA0", "IO1"}, {"1", "PB0", "D4", "PB1", "D5", "PB2", "D6", "PB3", "D7"}}},
        {"PA0/IO1;PA1/IO2", Map{{"IO1", "PA0"}, {"IO2", "PA1"}}, {{"0", "PA0", "IO1"}, {"1", "PA1", "IO2"}}},
        {"PC2-1/X", Map{}, {{"0"}}},
        {"LED", Map{}, {{"0", "LED"}}},
        {"P-1/X", Map{}, {{"0", "P-1/X"}}},
        {"PA0/A;;PA1/A", Map{{"A", "PA1"}}, {{"0", "PA0", "A"}, {"1", "PA1", "A"}}},
        {"PB8-9/LED", Map{{"LED0", "PB8"}, {"LED1", "PB9"}}, {{"0", "PB8", "LED0", "PB9", "LED1"}}},
        {"a/b/c;/", Map{{"", ""}}, {{"0", "a/b/c"}, {"1"}}},
        // Ranges no port has are shown as sent and not mapped.
        {"PA0-99999999/X", Map{}, {{"0", "PA0-99999999/X"}}},
        {"PA0-99999999999999999999/X", Map{}, {{"0", "PA0-99999999999999999999/X"}}},
        {"", Map{}, {}},
    };
    for (const auto &c : cases) {
        // The stale entry must be gone afterwards: build() replaces the map's content and does not
        // add to it.
        Map map{{"stale", "PZ9"}};
        const QString html = VyGPIOPinMap::build(c.text, &map);
        QVERIFY2(map == c.map, c.text);
        QVERIFY2(html.startsWith("<br>GPIO Mapping:<br><br><table><tr><th>Number</th><th>Pin</th><th>Label</th></tr>"),
                 c.text);
        QVERIFY2(html.endsWith("</table>"), c.text);
        const QList<QStringList> rows = tableRows(html);
        // On a mismatch the message shows the rows as they were read, cells joined by commas and
        // rows by bars.
        QVERIFY2(rows == c.rows, qPrintable(QString(c.text) + ": " + [&] {
                     QStringList out;
                     for (const QStringList &row : rows)
                         out << row.join(',');
                     return out.join(" | ");
                 }()));
    }
    // An unread entry spans the pin and label columns.
    QMap<QString, QString> unread;
    QVERIFY(VyGPIOPinMap::build("LED", &unread).contains("<td align=\"center\" colspan=2>LED</td>"));
}

void GpioTest::deviceTextIsEscaped()
{
    QMap<QString, QString> map;
    // The semicolon of "&lt;" is a separator like any other, so this text holds two entries: a
    // label ending in "&lt", and "<i>x", which has no slash and is shown unread.
    const QString html = VyGPIOPinMap::build("PA0/<img src=\"x\">&lt;<i>x", &map);
    // The map keeps the label as sent; escaping belongs to the HTML alone.
    QCOMPARE(map.value("<img src=\"x\">&lt"), QString("PA0"));
    QVERIFY(!html.contains("<img"));
    QVERIFY(!html.contains("<i>"));
    const QList<QStringList> rows = tableRows(html);
    QCOMPARE(rows.size(), 2);
    // "&lt" comes back as typed only if the ampersand was escaped too; otherwise the reader could
    // turn it into "<".
    QCOMPARE(rows.at(0), (QStringList{"0", "PA0", "<img src=\"x\">&lt"}));
    QCOMPARE(rows.at(1), (QStringList{"1", "<i>x"}));
}

void GpioTest::pinField()
{
    // The pairs mark the limits: PI15 passes and PJ0 fails, PA15 passes and PA16 fails. Leading
    // zeros, lower case and surrounding characters are refused, so one pin has one spelling.
    const struct {
        const char *text;
        bool pin;
    } cases[] = {
        {"PA0", true},  {"PA9", true},   {"PA10", true},  {"PA15", true},  {"PI15", true},  {"PE7", true},
        {"PA16", false}, {"PA95", false}, {"PA00", false}, {"PA05", false}, {"PJ0", false},  {"pb3", false},
        {"PB", false},  {"P", false},    {"PA1 ", false}, {"xPA1", false}, {"PA100", false}, {"", false},
    };
    VyGPIOSetupHelper helper(nullptr);
    auto *pin = child<QComboBox>(&helper, "pinEdit");
    auto *ok = child<QDialogButtonBox>(&helper, "buttonBox")->button(QDialogButtonBox::Ok);
    QVERIFY(!ok->isEnabled()); // nothing chosen yet, also with an empty map
    for (const auto &c : cases) {
        QCOMPARE(VyGPIOSetupHelper::isPinName(c.text), c.pin);
        // validate() takes both arguments by non-const reference, so it needs variables of its own
        // to work on.
        QString text = c.text;
        int position = 0;
        const bool acceptable = pin->validator()->validate(text, position) == QValidator::Acceptable;
        QVERIFY2(acceptable == c.pin, c.text);
        // Typed into the field: only what the field takes, and Ok only for a whole pin.
        pin->lineEdit()->clear();
        // Keys arrive one by one and the validator may refuse some of them. If the 6 of "PA16" is
        // refused, the field holds "PA1", a whole pin, and Ok is rightly enabled; that is why the
        // checks below use the field's text and not the typed one.
        QTest::keyClicks(pin->lineEdit(), c.text);
        // The field keeps what it accepted of the typing; Ok follows whether
        // that is a whole pin.
        QString kept = pin->currentText();
        QVERIFY2(pin->validator()->validate(kept, position) != QValidator::Invalid, c.text);
        if (c.pin)
            QCOMPARE(pin->currentText(), QString(c.text));
        QVERIFY2(ok->isEnabled() == VyGPIOSetupHelper::isPinName(pin->currentText()), c.text);
    }
}

void GpioTest::generatedLines()
{
    using Set = QSet<QString>;
    using Setup = std::function<void(QWidget *)>;
    // Each of these three helpers returns a step to run later on a fresh helper window. The name
    // is captured as a pointer, which is fine for string literals.
    const auto click = [](const char *name) {
        return [name](QWidget *w) { child<QAbstractButton>(w, name)->click(); };
    };
    // Joins two steps, first a, then b; longer sequences nest it. The order counts in the last
    // case, where an edge is chosen before the mode changes to ADC.
    const auto both = [](Setup a, Setup b) { return [a, b](QWidget *w) { a(w); b(w); }; };
    const auto spin = [](const char *name, int value) {
        return [name, value](QWidget *w) { child<QSpinBox>(w, name)->setValue(value); };
    };
    // The flags are the complete expected set, so a surplus flag fails as a missing one does.
    // Output modes name their defaults, push-pull and low, even when nothing was clicked. A duty
    // or debounce time left untouched adds no term, while a duty of 128 adds
    // "(128<<GPIO_INIT_DUTY_POS)".
    const struct {
        const char *what;
        Setup setup;
        Set flags;
    } cases[] = {
        {"defaults", [](QWidget *) {}, Set{"GPIO_MODE_INPUT"}},
        {"input pull up", click("gpioPullUp"), Set{"GPIO_MODE_INPUT", "GPIO_PULL_UP"}},
        {"output", click("gpioTypeOutput"), Set{"GPIO_MODE_OUTPUT", "GPIO_OTYPE_PP", "GPIO_INIT_LOW"}},
        {"output open drain high", both(click("gpioTypeOutput"), both(click("gpioOutputOD"), click("gpioInitHigh"))),
         Set{"GPIO_MODE_OUTPUT", "GPIO_OTYPE_OD", "GPIO_INIT_HIGH"}},
        {"adc binary", both(click("gpioTypeADC"), click("gpioAdcBinary")), Set{"GPIO_MODE_ADC", "GPIO_ADC_BINARY"}},
        {"interrupt", both(click("gpioTypeInterrupt"),
                           both(click("gpioEdgeRising"), both(click("gpioEdgeFalling"), spin("gpioEdgeTimeout", 50)))),
         Set{"GPIO_MODE_EXTI", "GPIO_TRIGGER_RISE", "GPIO_TRIGGER_FALL", "(50<<GPIO_INIT_EDGE_POS)"}},
        {"software interrupt", both(click("gpioTypeInterrupt"), click("gpioModeSW")),
         Set{"GPIO_MODE_EXTI", "GPIO_TYPE_SOFTWARE"}},
        {"pwm out duty", both(click("gpioTypePwmOutput"), spin("pwmDuty", 128)),
         Set{"GPIO_MODE_OPWM", "GPIO_OTYPE_PP", "GPIO_INIT_LOW", "(128<<GPIO_INIT_DUTY_POS)"}},
        {"pwm out no duty", click("gpioTypePwmOutput"), Set{"GPIO_MODE_OPWM", "GPIO_OTYPE_PP", "GPIO_INIT_LOW"}},
        {"pwm in frequency", both(click("gpioTypePwmInput"), click("gpioIpwmFreq")),
         Set{"GPIO_MODE_IPWM", "GPIO_MEASURE_FREQ", "GPIO_INIT_LOW"}},
        // Options of a group the mode does not use are left out.
        {"debounce and duty outside their modes", both(spin("gpioEdgeTimeout", 9), spin("pwmDuty", 9)),
         Set{"GPIO_MODE_INPUT"}},
        {"options kept from another mode", both(click("gpioTypeInterrupt"), both(click("gpioEdgeRising"),
                                                                                 click("gpioTypeADC"))),
         Set{"GPIO_MODE_ADC"}},
    };
    for (const auto &c : cases) {
        // A new window for each case, so no option carries over from the one before.
        VyGPIOSetupHelper helper(nullptr);
        helper.setPinMap({{"IO1", "PA0"}, {"IO2", "PA1"}});
        auto *pin = child<QComboBox>(&helper, "pinEdit");
        QCOMPARE(pin->count(), 2);
        // The item text is for the user; the bare pin travels as item data. QMap iterates in key
        // order, so IO1 comes first and is the current item, which gives the PA0 expected below.
        QCOMPARE(pin->itemText(0), QString("IO1 (at PA0)"));
        QCOMPARE(pin->itemData(1).toString(), QString("PA1"));
        QVERIFY(child<QDialogButtonBox>(&helper, "buttonBox")->button(QDialogButtonBox::Ok)->isEnabled());
        c.setup(&helper);
        QString name;
        const Set flags = flagsOf(helper.code(), &name);
        QVERIFY2(flags == c.flags, qPrintable(QString("%1: %2").arg(c.what, helper.code())));
        QCOMPARE(name, QString("PA0"));
        QVERIFY(helper.code().endsWith(';'));
    }
}

void GpioTest::typedPinWins()
{
    VyGPIOSetupHelper helper(nullptr);
    helper.setPinMap({{"IO1", "PA0"}, {"IO2", "PA1"}});
    auto *pin = child<QComboBox>(&helper, "pinEdit");
    pin->setCurrentIndex(1);
    QCOMPARE(helper.code(), QString("PA1.MODE = GPIO_MODE_INPUT;"));
    // Typed over the chosen item: the typed pin, not the item's.
    pin->lineEdit()->selectAll();
    QTest::keyClicks(pin->lineEdit(), "PB3");
    // Typing does not move the current index, so the index alone cannot tell whether the item's
    // pin still applies.
    QCOMPARE(pin->currentIndex(), 1);
    QCOMPARE(helper.code(), QString("PB3.MODE = GPIO_MODE_INPUT;"));
    // Nothing in the map at all: the typed pin.
    VyGPIOSetupHelper empty(nullptr);
    QTest::keyClicks(child<QComboBox>(&empty, "pinEdit")->lineEdit(), "PI15");
    QCOMPARE(empty.code(), QString("PI15.MODE = GPIO_MODE_INPUT;"));
    QVERIFY(child<QDialogButtonBox>(&empty, "buttonBox")->button(QDialogButtonBox::Ok)->isEnabled());

    // Offered items count by the pin they carry: one without a usable pin
    // cannot be taken; a lower-case pin is written in upper case.
    VyGPIOSetupHelper odd(nullptr);
    // Sorted by label, these become items 0, 1 and 2. Lower case is accepted in item data here,
    // although isPinName() refuses it in pinField().
    odd.setPinMap({{"A", ""}, {"B", "pa3"}, {"C", "PZ1"}});
    auto *oddPin = child<QComboBox>(&odd, "pinEdit");
    auto *ok = child<QDialogButtonBox>(&odd, "buttonBox")->button(QDialogButtonBox::Ok);
    const struct {
        int item;
        bool ok;
    } items[] = {{0, false}, {1, true}, {2, false}};
    for (const auto &item : items) {
        oddPin->setCurrentIndex(item.item);
        QCOMPARE(ok->isEnabled(), item.ok);
    }
    // The loop ended on item 2, which has no usable pin, so the middle one is chosen again.
    oddPin->setCurrentIndex(1);
    QCOMPARE(odd.code(), QString("PA3.MODE = GPIO_MODE_INPUT;"));
}

void GpioTest::deviceTextToLine()
{
    // The emulated device's text and a range entry, as the helper offers them.
    QMap<QString, QString> map;
    VyGPIOPinMap::build("PA0/IO1;PA1/IO2;PB0-3/D4", &map);
    VyGPIOSetupHelper helper(nullptr);
    helper.setPinMap(map);
    auto *pin = child<QComboBox>(&helper, "pinEdit");
    QStringList items;
    for (int i = 0; i < pin->count(); ++i)
        items << pin->itemText(i);
    // The D labels come from the last entry of the text but are listed first, because the map
    // sorts by label.
    QCOMPARE(items, (QStringList{"D4 (at PB0)", "D5 (at PB1)", "D6 (at PB2)", "D7 (at PB3)", "IO1 (at PA0)",
                                 "IO2 (at PA1)"}));
    pin->setCurrentIndex(pin->findText("D6 (at PB2)"));
    child<QAbstractButton>(&helper, "gpioTypeOutput")->click();
    child<QAbstractButton>(&helper, "gpioPullDown")->click();
    QString name;
    QCOMPARE(flagsOf(helper.code(), &name), (QSet<QString>{"GPIO_MODE_OUTPUT", "GPIO_OTYPE_PP", "GPIO_PULL_DOWN",
                                                           "GPIO_INIT_LOW"}));
    QCOMPARE(name, QString("PB2"));
    // Checks what the set comparison above cannot: the mode is written before the other flags.
    QVERIFY(helper.code().startsWith("PB2.MODE = GPIO_MODE_OUTPUT|"));
}

QTEST_MAIN(GpioTest)
#include "tst_dialogs_gpio.moc"
