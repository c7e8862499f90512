// The number input: parsing decimal and hex text, clamping, colours and the
// order of its signals.
#include "QMaterialIcon.h"
#include "QNumberInput.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {
// Records the input's textChanged and valueChanged signals in order.
struct SignalLog : QObject
{
    // Both signals go into one list with a prefix, so a single comparison checks their contents,
    // number and order. Two separate spies couldn't show which came first.
    QStringList events;
    // The log is the context object of both connections, so they end when it is destroyed. Changes
    // made before it is constructed aren't recorded, which lets a test prepare the input first.
    explicit SignalLog(QNumberInput *input)
    {
        connect(input, &QLineEdit::textChanged, this,
                [this](const QString &text) { events << "text:" + text; });
        connect(input, &QNumberInput::valueChanged, this,
                [this](qlonglong value) { events << "value:" + QString::number(value); });
    }
};

// Uses the Active group, so keyboard focus doesn't affect the colour read.
QColor textColour(const QNumberInput &input)
{
    return input.palette().color(QPalette::Active, QPalette::Text);
}
} // namespace

// Covers the two ways a value arrives: typed text, which is left as written while the value is
// clamped, and setValue or a range change, which rewrites the text to match.
class NumberInputTest : public QObject
{
    Q_OBJECT

private slots:
    void newInput();
    void typing_data();
    void typing();
    void typingBeyondTheMaximumKeepsTheText();
    void clearingShowsTheErrorHighlight();
    void setValueSignalOrderAndClamping();
    void setValueKeepsHexForm();
    void setValueWithTheCurrentValue();
    void arrowKeys();
    void rangeChangesPullTheValueIn();
    void validatorRefusesOtherCharacters();
};

// Pins the defaults that other tests build on, such as the maximum of 100 that cuts 250 down in
// typingBeyondTheMaximumKeepsTheText.
void NumberInputTest::newInput()
{
    QNumberInput input;
    QCOMPARE(input.text(), QString("0"));
    QCOMPARE(input.value(), 0);
    QCOMPARE(input.minimum(), 0);
    QCOMPARE(input.maximum(), 100);
    QCOMPARE(input.singleStep(), 1);
    QVERIFY(!input.isHex());
}

void NumberInputTest::typing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qlonglong>("maximum");
    QTest::addColumn<qlonglong>("value");
    QTest::addColumn<bool>("hex");
    // No prefix is needed, since the letter makes it hex: 1 * 16 + 10 = 26.
    QTest::newRow("letter makes hex") << "1A" << 100LL << 26LL << true;
    QTest::newRow("decimal") << "10" << 100LL << 10LL << false;
    // The suffix changes how the digits before it are read: "10" is 10 until the h arrives and
    // makes it 16.
    QTest::newRow("h suffix") << "10h" << 100LL << 16LL << true;
    QTest::newRow("H suffix") << "10H" << 100LL << 16LL << true;
    QTest::newRow("0x prefix") << "0x10" << 100LL << 16LL << true;
    QTest::newRow("0X prefix") << "0X1F" << 100LL << 31LL << true;
    // This value doesn't fit a signed 32-bit int, so the columns and the input use qlonglong.
    QTest::newRow("32-bit maximum") << "0xFFFFFFFF" << 4294967295LL << 4294967295LL << true;
    QTest::newRow("lone 0x") << "0x" << 100LL << 0LL << true;
}

void NumberInputTest::typing()
{
    QFETCH(QString, typed);
    QFETCH(qlonglong, maximum);
    QFETCH(qlonglong, value);
    QFETCH(bool, hex);

    QNumberInput input;
    // Set before typing, because the value is clamped to the range as the text changes.
    input.setRange(0, maximum);
    // Removes the initial "0", which would otherwise stay in front of the typed characters.
    input.clear();
    QTest::keyClicks(&input, typed);
    QCOMPARE(input.text(), typed);
    QCOMPARE(input.value(), value);
    QCOMPARE(input.isHex(), hex);
    // A prefix without digits is hex with value 0, but it is marked with the error highlight and
    // so is checked apart from the blue hex text.
    if (typed == "0x") {
        QCOMPARE(input.palette().color(QPalette::Active, QPalette::Highlight),
                 QMaterialIcon::instance()->color(QMaterialIcon::Error));
    } else if (hex) {
        QCOMPARE(textColour(input), QColor(Qt::blue));
    } else {
        QCOMPARE(textColour(input), QApplication::palette().color(QPalette::Active, QPalette::Text));
    }
}

void NumberInputTest::typingBeyondTheMaximumKeepsTheText()
{
    QNumberInput input;
    input.clear();
    QSignalSpy changed(&input, &QNumberInput::valueChanged);
    QTest::keyClicks(&input, "250");
    // The field and the value differ here: typing never rewrites what the user entered, so "250"
    // stays visible while the value is 100.
    QCOMPARE(input.text(), QString("250"));
    QCOMPARE(input.value(), 100);
    // 2, 25, then 250 clamped to 100.
    QCOMPARE(changed.count(), 3);
    QCOMPARE(changed.last().at(0).toLongLong(), 100);
}

void NumberInputTest::clearingShowsTheErrorHighlight()
{
    QNumberInput input;
    input.setRange(5, 100);
    input.setValue(42, QNumberInput::Dec);
    QSignalSpy changed(&input, &QNumberInput::valueChanged);
    input.clear();
    QCOMPARE(input.value(), 5); // 0 raised to the minimum
    // One signal covers the whole step from 42 to 5; the 0 in between isn't announced.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(input.palette().color(QPalette::Active, QPalette::Highlight),
             QMaterialIcon::instance()->color(QMaterialIcon::Error));
}

void NumberInputTest::setValueSignalOrderAndClamping()
{
    QNumberInput input;
    // Brings the value to the maximum before the log is attached, so that the clamped 150 below
    // lands on the value already held.
    input.setValue(100, QNumberInput::Dec);
    SignalLog log(&input);
    input.setValue(150, QNumberInput::Dec);
    QCOMPARE(input.text(), QString("100"));
    QCOMPARE(input.value(), 100);
    // The text signal first, then the value signal, even though clamping gave
    // the old value back.
    QCOMPARE(log.events, (QStringList{"text:100", "value:100"}));

    log.events.clear();
    // 255 is clamped to 100 first and then written as hex: 6 * 16 + 4 = 100, hence 0x64.
    input.setValue(255, QNumberInput::Hex);
    QCOMPARE(input.text(), QString("0x64"));
    QCOMPARE(log.events, (QStringList{"text:0x64", "value:100"}));

    // Makes room for 255, which would otherwise be clamped again.
    input.setMaximum(1000);
    log.events.clear();
    input.setProperty("value", 255);
    QCOMPARE(input.text(), QString("0xff")); // the field shows hex, so it stays hex
    QCOMPARE(log.events, (QStringList{"text:0xff", "value:255"}));
}

void NumberInputTest::setValueKeepsHexForm()
{
    QNumberInput input;
    input.setText("0x0");
    // The form already in the field wins over the Dec argument, so 5 appears as 0x5. Once the text
    // is the decimal "7", the same kind of call writes decimal.
    input.setValue(5, QNumberInput::Dec);
    QCOMPARE(input.text(), QString("0x5"));
    input.setText("7");
    input.setValue(9, QNumberInput::Dec);
    QCOMPARE(input.text(), QString("9"));
}

void NumberInputTest::setValueWithTheCurrentValue()
{
    QNumberInput input;
    input.setValue(7, QNumberInput::Dec);
    SignalLog log(&input);
    // The value is already 7, so nothing happens: the text isn't converted to hex and no signal is
    // sent.
    input.setValue(7, QNumberInput::Hex);
    QCOMPARE(input.text(), QString("7"));
    QVERIFY(log.events.isEmpty());

    // An empty field gets the value back silently.
    input.setRange(0, 100);
    // Empty text reads as 0, so the setValue(0) below asks for the current value. The blank field
    // is still filled in, this time in the requested hex form.
    input.setText("");
    QCOMPARE(input.value(), 0);
    log.events.clear();
    input.setValue(0, QNumberInput::Hex);
    QCOMPARE(input.text(), QString("0x0"));
    QVERIFY(log.events.isEmpty());
}

void NumberInputTest::arrowKeys()
{
    QNumberInput input;
    input.setRange(0, 3);
    input.setValue(2, QNumberInput::Dec);
    QTest::keyClick(&input, Qt::Key_Up);
    QCOMPARE(input.value(), 3);
    QCOMPARE(input.text(), QString("3"));

    QSignalSpy changed(&input, &QNumberInput::valueChanged);
    // At the maximum the key does nothing, and no signal is sent for the unchanged value.
    QTest::keyClick(&input, Qt::Key_Up);
    QCOMPARE(input.value(), 3);
    QCOMPARE(changed.count(), 0);

    input.setValue(0, QNumberInput::Dec);
    // Drops the signal from setValue(0), so that the count below belongs to the Down key alone.
    changed.clear();
    QTest::keyClick(&input, Qt::Key_Down);
    QCOMPARE(input.value(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(input.text(), QString("0"));
}

void NumberInputTest::rangeChangesPullTheValueIn()
{
    QNumberInput input;
    QSignalSpy changed(&input, &QNumberInput::valueChanged);
    // The initial 0 lies below the new minimum, so the range change itself moves the value to 1,
    // rewrites the text and signals once.
    input.setRange(1, 255);
    QCOMPARE(input.value(), 1);
    QCOMPARE(input.text(), QString("1"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toLongLong(), 1);

    input.setValue(200, QNumberInput::Dec);
    // Lowering the maximum does the same from above: 200 becomes 150 in both the value and the
    // text.
    input.setMaximum(150);
    QCOMPARE(input.value(), 150);
    QCOMPARE(input.text(), QString("150"));

    // Minimum above maximum: typing gives the minimum.
    input.setRange(50, 10);
    input.clear();
    QTest::keyClicks(&input, "30");
    // 30 is above the maximum of 10 and below the minimum of 50; the minimum wins.
    QCOMPARE(input.value(), 50);
}

void NumberInputTest::validatorRefusesOtherCharacters()
{
    QNumberInput input;
    input.clear();
    // The keys arrive one at a time, and each refused one leaves the text as it was: "-" and "g"
    // are dropped, "1" and "2" stay.
    QTest::keyClicks(&input, "-1g2");
    QCOMPARE(input.text(), QString("12"));
    QCOMPARE(input.value(), 12);
}

QTEST_MAIN(NumberInputTest)
#include "tst_numberinput.moc"
