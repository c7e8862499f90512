// The cover overlay, the LED indicator and the hex byte edit.
#include "QCoverWidget.h"
#include "QHexLineEdit.h"
#include "QLedLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

namespace {
// Exercises three small widgets: an overlay that covers another widget, a lamp with a colour and
// tooltip, and a line edit holding a fixed number of hex digits. Overlay and lamp are driven by
// direct calls and checked through geometry, signals and painted pixels. The hex edit gets real
// key events, mostly through this helper, which places the cursor first because typing overwrites
// the digit at the cursor. Its text keeps the same length through typing, deleting and pasting,
// with the fill byte supplying the digits that are cleared.
void keyAt(QHexLineEdit &edit, int position, Qt::Key key,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    edit.setCursorPosition(position);
    QTest::keyClick(&edit, key, modifiers);
}
} // namespace

// Each test makes its own widgets; the hex edits begin filled with FF unless a test sets another
// fill byte.
class SmallWidgetsTest : public QObject
{
    Q_OBJECT

private slots:
    void coverFollowsTheCoveredSize();
    void coverStopReleasesTheWidget();
    void ledStates();
    void ledPaintsOffAsBlack();
    void hexEditNew();
    void hexEditTypingAndBackspace();
    void hexEditLetters();
    void hexEditDelete();
    void hexEditPaste_data();
    void hexEditPaste();
    void hexEditReadOnlyAndOtherKeys();
    void hexEditLengthAndFill();
};

void SmallWidgetsTest::coverFollowsTheCoveredSize()
{
    QWidget window;
    window.resize(400, 300);
    auto *covered = new QWidget(&window);
    covered->setGeometry(30, 40, 120, 80);
    // Cover and covered widget are siblings, so their geometries share the window's coordinates
    // and can be compared directly.
    auto *cover = new QCoverWidget(&window);
    window.show();
    // Showing a window also shows the children that were not explicitly hidden, so the cover has
    // to have hidden itself beforehand.
    QVERIFY(cover->isHidden());
    QVERIFY(cover->windowFlags() & Qt::WindowStaysOnTopHint);

    cover->start(covered);
    QVERIFY(cover->isVisible());
    QCOMPARE(cover->geometry(), QRect(30, 40, 120, 80));

    // The window is already visible, so the resize event arrives during this call and the cover's
    // size can be checked at once. For a hidden widget it would wait until the show.
    covered->resize(200, 100);
    QCOMPARE(cover->size(), QSize(200, 100));
    covered->move(60, 70);
    QCOMPARE(cover->pos(), QPoint(30, 40)); // moves are not followed
}

void SmallWidgetsTest::coverStopReleasesTheWidget()
{
    QWidget window;
    auto *covered = new QWidget(&window);
    covered->resize(50, 50);
    auto *cover = new QCoverWidget(&window);
    window.show();
    cover->start(covered);
    cover->stop();
    QVERIFY(cover->isHidden());
    QVERIFY(!cover->coveredWidget());
    // After stop() a resize must no longer reach the cover, which keeps the 50 by 50 it had.
    covered->resize(90, 90);
    QCOMPARE(cover->size(), QSize(50, 50));

    // Starting without a widget is allowed: the cover is shown with nothing to follow.
    cover->start(nullptr);
    QVERIFY(cover->isVisible());
}

void SmallWidgetsTest::ledStates()
{
    QLedLabel led;
    QVERIFY(!led.isOn());
    QCOMPARE(led.frameColor(), QColor(Qt::black));
    QSignalSpy changed(&led, &QLedLabel::stateChanged);
    led.setOn("#00ff00", "Running");
    // The repeated call must not signal again. stateChanged reports only switches between on and
    // off, which is why the change to red below leaves the count at 1.
    led.setOn("#00ff00", "Running");
    QCOMPARE(changed.count(), 1);
    QVERIFY(changed.at(0).at(0).toBool());
    QCOMPARE(led.toolTip(), QString("Running"));
    led.setOn("red", "Stopped");
    QCOMPARE(led.ledColor(), QColor(Qt::red));
    QCOMPARE(changed.count(), 1);
    led.setOff();
    QCOMPARE(changed.count(), 2);
    QVERIFY(!changed.at(1).at(0).toBool());
    // Switching off also clears the tooltip, so an old status text does not outlive its state.
    QCOMPARE(led.toolTip(), QString());
    led.setOff();
    QCOMPARE(changed.count(), 2);
}

void SmallWidgetsTest::ledPaintsOffAsBlack()
{
    QLedLabel led;
    // An odd side gives the lamp an exact centre pixel: 21 / 2 = 10, the point sampled below.
    led.resize(21, 21);
    QImage off = led.grab().toImage();
    QCOMPARE(off.pixelColor(0, 0), QColor(Qt::black));
    led.setOn("#ff0000", QString());
    QImage on = led.grab().toImage();
    QCOMPARE(on.pixelColor(10, 10), QColor(Qt::red)); // the centre of the lamp
}

void SmallWidgetsTest::hexEditNew()
{
    QHexLineEdit edit;
    QCOMPARE(edit.text(), QString("FFFFFFFF"));
    // Length counts bytes, not digits: 4 bytes make the 8 characters above.
    QCOMPARE(edit.length(), 4);
    QCOMPARE(edit.fillByte(), 0xFF);
    QCOMPARE(edit.alignment(), Qt::AlignCenter);
}

void SmallWidgetsTest::hexEditTypingAndBackspace()
{
    QHexLineEdit edit;
    QSignalSpy edited(&edit, &QLineEdit::textEdited);
    keyAt(edit, 0, Qt::Key_1);
    QCOMPARE(edit.text(), QString("1FFFFFFF"));
    QCOMPARE(edit.cursorPosition(), 1);
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.at(0).at(0).toString(), QString("1FFFFFFF"));

    // Backspace puts the fill digit F back and moves the cursor left, so the digits after it do
    // not shift.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QString("FFFFFFFF"));
    QCOMPARE(edit.cursorPosition(), 0);

    // Backspace at the start and typing past the end change nothing.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    keyAt(edit, 8, Qt::Key_5);
    QCOMPARE(edit.text(), QString("FFFFFFFF"));
    // One signal for the typed digit and one for the first backspace. The two keys without effect
    // must not report an edit.
    QCOMPARE(edited.count(), 2);

    // Keypad digits count as digits.
    keyAt(edit, 7, Qt::Key_3, Qt::KeypadModifier);
    QCOMPARE(edit.text(), QString("FFFFFFF3"));
}

void SmallWidgetsTest::hexEditLetters()
{
    QHexLineEdit edit;
    // A zero fill makes the digits typed below easy to tell from untouched ones.
    edit.setFillByte(0);
    keyAt(edit, 0, Qt::Key_A);
    QCOMPARE(edit.text(), QString("A0000000"));
    // All three keys are refused at position 1: a letter with Shift, a letter beyond F and a digit
    // with Ctrl. An accepted one would have replaced the first 0.
    keyAt(edit, 1, Qt::Key_A, Qt::ShiftModifier);
    keyAt(edit, 1, Qt::Key_G);
    keyAt(edit, 1, Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(edit.text(), QString("A0000000"));
    keyAt(edit, 1, Qt::Key_C);
    QCOMPARE(edit.text(), QString("AC000000"));
}

void SmallWidgetsTest::hexEditDelete()
{
    QHexLineEdit edit;
    edit.setFillByte(0x3C);
    QCOMPARE(edit.text(), QString("3C3C3C3C"));
    // Delete overwrites the 3 at position 0 with C, the low digit of the fill byte, and steps the
    // cursor forward. Nothing moves up from the right.
    keyAt(edit, 0, Qt::Key_Delete);
    QCOMPARE(edit.text(), QString("CC3C3C3C"));
    QCOMPARE(edit.cursorPosition(), 1);
}

// Pasted text overwrites from the position on, in upper case. It is cut to the selection if there
// is one ("1234" over two digits leaves "12") and otherwise to the room left: at position 6 of 8
// only "12" of "123456" fits. One character that is not hex rejects the whole paste.
void SmallWidgetsTest::hexEditPaste_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("selection");
    QTest::addColumn<QString>("result");
    QTest::newRow("no selection") << "12ab" << 2 << 0 << "FF12ABFF";
    QTest::newRow("over a selection") << "1234" << 0 << 2 << "12FFFFFF";
    QTest::newRow("cut at the end") << "123456" << 6 << 0 << "FFFFFF12";
    QTest::newRow("not hex") << "12x4" << 0 << 0 << "FFFFFFFF";
    QTest::newRow("empty") << "" << 0 << 0 << "FFFFFFFF";
}

void SmallWidgetsTest::hexEditPaste()
{
    QFETCH(QString, clipboard);
    QFETCH(int, position);
    QFETCH(int, selection);
    QFETCH(QString, result);

    QHexLineEdit edit;
    QApplication::clipboard()->setText(clipboard);
    if (selection > 0)
        edit.setSelection(position, selection);
    else
        edit.setCursorPosition(position);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit.text(), result);
    // Whatever was pasted, the edit must still hold 4 bytes.
    QCOMPARE(edit.text().size(), 8);
}

void SmallWidgetsTest::hexEditReadOnlyAndOtherKeys()
{
    QHexLineEdit edit;
    edit.setReadOnly(true);
    keyAt(edit, 0, Qt::Key_1);
    QCOMPARE(edit.text(), QString("FFFFFFFF"));
    edit.setReadOnly(false);
    keyAt(edit, 0, Qt::Key_Space);
    keyAt(edit, 0, Qt::Key_Minus);
    QCOMPARE(edit.text(), QString("FFFFFFFF"));
    // Navigation keys must still reach the line edit's own handling; only the text is guarded.
    keyAt(edit, 2, Qt::Key_Right);
    QCOMPARE(edit.cursorPosition(), 3);
    QTest::keyClick(&edit, Qt::Key_Home);
    QCOMPARE(edit.cursorPosition(), 0);
}

void SmallWidgetsTest::hexEditLengthAndFill()
{
    QHexLineEdit edit;
    // A fill byte below 0x10 shows that the leading zero is kept: two bytes give "0A0A", not "AA".
    edit.setFillByte(0x0A);
    edit.setLength(2);
    QCOMPARE(edit.text(), QString("0A0A"));
    // Position 4 is now the end. The limit must follow the new length and not the 8 digits of the
    // start.
    keyAt(edit, 4, Qt::Key_7);
    QCOMPARE(edit.text(), QString("0A0A"));
}

QTEST_MAIN(SmallWidgetsTest)
#include "tst_smallwidgets.moc"
