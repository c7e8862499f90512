// The mode selector and the push switch: segments, selection, signals.
#include "QModeWidget.h"
#include "QPushSwitch.h"

#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// Tests a segmented selector with a sliding highlight and a push switch with two or three states.
// The selector tests mostly start from this fixture, 300 pixels wide so that three items get 100
// each and the expected positions are easy to work out. Selecting an item starts an animation of
// the highlight, which finishAnimation() runs to its end before the position is read. The push
// switch is driven by calls and by clicks on its inner buttons, with signal spies telling the two
// apart. Without a parent the returned widget belongs to the caller.
QModeWidget *threeItems(QWidget *parent = nullptr)
{
    auto *mode = new QModeWidget(parent);
    mode->setItems({"HID", "Serial", "TCP"});
    mode->resize(300, 32);
    return mode;
}

// Jumps to the last moment of the slide, so the tests need not wait out its 500 ms. Call it after
// a change of selection or size has set the new end value.
void finishAnimation(QModeWidget &mode)
{
    mode.animation()->setCurrentTime(mode.animation()->duration());
}

// Gives null if the switch has no button of that name; the callers use the result unchecked.
QPushButton *button(QPushSwitch &pushSwitch, const char *name)
{
    return pushSwitch.findChild<QPushButton *>(name);
}
} // namespace

class SwitchesTest : public QObject
{
    Q_OBJECT

private slots:
    void modeSegments();
    void modeSelectionSlidesTheHighlight();
    void modeClicks();
    void modeDisablingItems();
    void modeEnableAllAndEnableItem();
    void modeTextColours();
    void pushSwitchNew();
    void pushSwitchProgrammaticChange();
    void pushSwitchUserClick();
    void pushSwitchThreeStates();
};

void SwitchesTest::modeSegments()
{
    QScopedPointer<QModeWidget> mode(threeItems());
    // Setting items selects nothing: until a choice is made, both the index and the highlight
    // position are -1.
    QCOMPARE(mode->currentIndex(), -1);
    QCOMPARE(mode->slider(), -1);
    QCOMPARE(mode->minimumHeight(), 32);
    QVERIFY(mode->testAttribute(Qt::WA_TranslucentBackground));
    const QRect second = mode->itemRect(1);
    // Item 1 covers x from 100 to 199 and is inset by one pixel on each side, hence 101 to 198. In
    // the same way, a height of 32 gives 1 to 30.
    QCOMPARE(second.left(), 101);
    QCOMPARE(second.right(), 198);
    QCOMPARE(second.top(), 1);
    QCOMPARE(second.bottom(), 30);
    QCOMPARE(mode->indexAt(QPoint(99, 5)), 0);
    QCOMPARE(mode->indexAt(QPoint(100, 5)), 1);
    QCOMPARE(mode->indexAt(QPoint(299, 5)), 2);
    // A point beyond the right edge counts as the last item; by width alone, 450 would give index
    // 4.
    QCOMPARE(mode->indexAt(QPoint(450, 5)), 2);

    QModeWidget empty;
    empty.resize(120, 40);
    // Without items there is no width to divide by, so the lookup gives -1 and the item rectangle
    // falls back to the whole widget.
    QCOMPARE(empty.indexAt(QPoint(5, 5)), -1);
    QCOMPARE(empty.itemRect(0), empty.rect());
}

void SwitchesTest::modeSelectionSlidesTheHighlight()
{
    QScopedPointer<QModeWidget> mode(threeItems());
    QSignalSpy clicked(mode.data(), &QModeWidget::clicked);
    mode->setCurrentIndex(2);
    // A selection made in code emits clicked just as a mouse click does, so receivers cannot tell
    // them apart by this signal.
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), 2);
    QCOMPARE(mode->currentIndex(), 2);
    QCOMPARE(mode->animation()->duration(), 500);
    // The highlight ends at the left edge of the item's inset rectangle: 2 * 100 + 1 = 201. At a
    // width of 600 the same sum is 2 * 200 + 1 = 401.
    QCOMPARE(mode->animation()->endValue().toInt(), 201);
    finishAnimation(*mode);
    QCOMPARE(mode->slider(), 201);

    // A resize re-targets the highlight to the current item (a hidden widget
    // gets its resize event only when shown).
    mode->show();
    mode->resize(600, 32);
    QCOMPARE(mode->animation()->endValue().toInt(), 401);
    finishAnimation(*mode);
    QCOMPARE(mode->slider(), 401);
}

void SwitchesTest::modeClicks()
{
    QScopedPointer<QModeWidget> mode(threeItems());
    mode->show();
    mode->setCurrentIndex(0);
    // Created after the first selection, whose own clicked signal would otherwise be counted.
    QSignalSpy clicked(mode.data(), &QModeWidget::clicked);

    QTest::mouseClick(mode.data(), Qt::LeftButton, Qt::NoModifier, QPoint(299, 10));
    QCOMPARE(mode->currentIndex(), 2);
    QCOMPARE(clicked.count(), 1);
    // The current item again, another button, a disabled item: nothing.
    QTest::mouseClick(mode.data(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 10));
    QTest::mouseClick(mode.data(), Qt::RightButton, Qt::NoModifier, QPoint(150, 10));
    mode->disableItem(1);
    // x = 150 lies in item 1, now disabled. The earlier right click hit the same item while it was
    // enabled, so there the button alone was the reason to ignore it.
    QTest::mouseClick(mode.data(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 10));
    QCOMPARE(mode->currentIndex(), 2);
    QCOMPARE(clicked.count(), 1);
}

void SwitchesTest::modeDisablingItems()
{
    QScopedPointer<QModeWidget> mode(threeItems());
    mode->setCurrentIndex(1);
    mode->disableItem(1);
    // Disabling the current item moves the selection to an enabled item below it first.
    QCOMPARE(mode->currentIndex(), 0);
    QVERIFY(!mode->isItemEnabled(1));

    // Nothing enabled below: the nearest enabled item above.
    mode->disableItem(0);
    QCOMPARE(mode->currentIndex(), 2);

    mode->disableItem(2);
    // With nothing left to select, the widget returns to the state of a new one, highlight
    // included.
    QCOMPARE(mode->currentIndex(), -1);
    QCOMPARE(mode->slider(), -1);
}

void SwitchesTest::modeEnableAllAndEnableItem()
{
    QScopedPointer<QModeWidget> mode(threeItems());
    for (int i = 0; i < 3; ++i)
        mode->disableItem(i);
    QSignalSpy clicked(mode.data(), &QModeWidget::clicked);
    // With no current item, the first one enabled becomes current, even though it is not the first
    // in the row.
    mode->enableItem(2);
    QCOMPARE(mode->currentIndex(), 2);
    // The highlight had no position, and the slide starts from the left edge instead of from the
    // -1 that marks this.
    QCOMPARE(mode->animation()->startValue().toInt(), 0);
    mode->enableAll();
    QCOMPARE(mode->currentIndex(), 2); // something was current already
    QVERIFY(mode->isItemEnabled(0) && mode->isItemEnabled(1));

    QScopedPointer<QModeWidget> fresh(threeItems());
    // With nothing current, enableAll() selects the first item, whose highlight rests at 0 * 100 +
    // 1 = 1.
    fresh->enableAll();
    QCOMPARE(fresh->currentIndex(), 0);
    finishAnimation(*fresh);
    QCOMPARE(fresh->slider(), 1);
}

void SwitchesTest::modeTextColours()
{
    QModeWidget mode;
    QCOMPARE(mode.itemTextColor(true), QColor(Qt::white)); // black base
    QCOMPARE(mode.itemTextColor(false), QColor("#cccccc"));
    // The text turns black on a light base and white on a dark one. The greys below close in on
    // the limit: 127 * 32 = 4064 is still light, and one step less red takes off 11, giving 4053,
    // which is dark.
    mode.setColors(QColor("#808080"), QColor(Qt::yellow));
    QCOMPARE(mode.itemTextColor(true), QColor(Qt::black));
    QCOMPARE(mode.itemTextColor(false), QColor("#444444"));
    mode.setColors(QColor("#7f7f7f"), QColor(Qt::yellow)); // L = 4064: still light
    QCOMPARE(mode.itemTextColor(true), QColor(Qt::black));
    mode.setColors(QColor("#7e7f7f"), QColor(Qt::yellow)); // L = 4053: dark
    QCOMPARE(mode.itemTextColor(true), QColor(Qt::white));
}

void SwitchesTest::pushSwitchNew()
{
    QPushSwitch pushSwitch;
    QCOMPARE(pushSwitch.objectName(), QString("QPushSwitch"));
    QCOMPARE(pushSwitch.state(), 0);
    QVERIFY(!pushSwitch.isChecked());
    QCOMPARE(pushSwitch.mode(), 0);
    QCOMPARE(button(pushSwitch, "leftButton")->text(), QString("Off"));
    QCOMPARE(button(pushSwitch, "rightButton")->text(), QString("On"));
    // The middle button exists from the start and is only hidden, so a lookup by name finds it in
    // both modes.
    QVERIFY(button(pushSwitch, "midButton")->isHidden());
}

void SwitchesTest::pushSwitchProgrammaticChange()
{
    QPushSwitch pushSwitch;
    QSignalSpy changed(&pushSwitch, &QPushSwitch::stateChanged);
    QSignalSpy stateToggled(&pushSwitch, &QPushSwitch::stateToggled);
    QSignalSpy toggled(&pushSwitch, &QPushSwitch::toggled);
    pushSwitch.setChecked(true);
    QVERIFY(pushSwitch.isChecked());
    QCOMPARE(pushSwitch.state(), 1);
    // stateChanged is kept for clicks by the user. Code that sets the state hears only
    // stateToggled and toggled.
    QCOMPARE(changed.count(), 0);
    // One change emits both signals twice with the same new value, so a receiver must cope with
    // the repeat.
    QCOMPARE(stateToggled.count(), 2);
    QCOMPARE(stateToggled.at(0).at(0).toInt(), 1);
    QCOMPARE(stateToggled.at(1).at(0).toInt(), 1);
    QCOMPARE(toggled.count(), 2);
    QVERIFY(toggled.at(0).at(0).toBool() && toggled.at(1).at(0).toBool());

    // The middle state does not exist with two labels; unknown states neither.
    pushSwitch.setState(2);
    pushSwitch.setState(9);
    QCOMPARE(pushSwitch.state(), 1);
    pushSwitch.setState(0);
    QCOMPARE(pushSwitch.state(), 0);
    QVERIFY(!toggled.last().at(0).toBool());
}

void SwitchesTest::pushSwitchUserClick()
{
    QPushSwitch pushSwitch;
    pushSwitch.show();
    QSignalSpy changed(&pushSwitch, &QPushSwitch::stateChanged);
    QTest::mouseClick(button(pushSwitch, "rightButton"), Qt::LeftButton);
    QCOMPARE(changed.count(), 1);
    // State 1 is the right button, "On", and 0 the left one.
    QCOMPARE(changed.at(0).at(0).toInt(), 1);
    QVERIFY(pushSwitch.isChecked());
}

void SwitchesTest::pushSwitchThreeStates()
{
    QPushSwitch pushSwitch;
    pushSwitch.setLabels({"Low", "Mid", "High"});
    QCOMPARE(pushSwitch.mode(), 1);
    QVERIFY(!button(pushSwitch, "midButton")->isHidden());
    QCOMPARE(button(pushSwitch, "midButton")->text(), QString("Mid"));
    QSignalSpy toggled(&pushSwitch, &QPushSwitch::toggled);
    QSignalSpy stateToggled(&pushSwitch, &QPushSwitch::stateToggled);
    // The middle state is number 2, although its button sits between those of 0 and 1.
    pushSwitch.setState(2);
    QCOMPARE(pushSwitch.state(), 2);
    QCOMPARE(stateToggled.count(), 2);
    QCOMPARE(toggled.count(), 0); // three-state mode has no on/off signal

    pushSwitch.setLabels({"Off", "On"});
    QCOMPARE(pushSwitch.mode(), 0);
    QVERIFY(button(pushSwitch, "midButton")->isHidden());
    // State 2 has no button left once there are two labels, so the switch goes back to 0.
    QCOMPARE(pushSwitch.state(), 0);

    // A list of one label fits neither mode and is ignored: labels and mode stay as they were.
    pushSwitch.setLabels({"only one"});
    QCOMPARE(pushSwitch.mode(), 0);
    QCOMPARE(button(pushSwitch, "leftButton")->text(), QString("Off"));
}

QTEST_MAIN(SwitchesTest)
#include "tst_switches.moc"
