// The fold widget, the status-free panels of the kit, and the 16-bit address edit.
#include "IconProbe.h"
#include "QFoldWidget.h"
#include "QMaterialIcon.h"
#include "Vy16AddressEdit.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>

namespace {
// Drives a foldable panel and a 16-bit address edit through the child controls a user would touch,
// then checks both the public getters and what those children show. Children are looked up by
// object name, so renaming one in a widget turns the lookup here into a null pointer. For the
// panel, parts() gathers the children into this struct, the click helpers act on them, and
// showsGlyph() checks the picture on the fold button. The pointers are borrowed from the panel
// under test and die with it.
struct FoldParts
{
    QToolButton *tool;
    QCheckBox *check;
    QLabel *title;
    QFrame *container;
};

// findChild searches the whole tree below the panel and gives null for a name it cannot find. Only
// newFoldWidget() checks for that; the other tests use the pointers directly.
FoldParts parts(QFoldWidget &fold)
{
    return {fold.findChild<QToolButton *>("foldTool"), fold.findChild<QCheckBox *>("foldCheck"),
            fold.findChild<QLabel *>("titleLabel"), fold.findChild<QFrame *>("widgetContainer")};
}

// The expected glyph is rendered anew and compared as an image. Family, icon size and colour must
// therefore match what the button uses: the right glyph in a colour other than Base would still
// fail.
bool showsGlyph(QToolButton *button, ushort codepoint)
{
    QMaterialIcon *icons = QMaterialIcon::instance();
    return IconProbe::sameImage(
        IconProbe::buttonIconImage(button),
        IconProbe::renderGlyph(icons->families().value(0), codepoint, button->iconSize(),
                               icons->color(QMaterialIcon::Base)));
}

void clickCentre(QWidget *widget)
{
    // Let pending layout changes (a child shown or hidden) settle first.
    QCoreApplication::processEvents();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}
// A check box reacts only to clicks on its indicator and text.
void clickIndicator(QCheckBox *box)
{
    QCoreApplication::processEvents();
    QStyleOptionButton option;
    option.initFrom(box);
    // The style decides which part of the box takes clicks. In a box stretched wider than its
    // text, the centre of the widget can lie outside that part.
    const QRect area = box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, area.center());
}
} // namespace

// Each slot builds its own widgets, so no fold state or address carries over from one test to the
// next.
class PanelsTest : public QObject
{
    Q_OBJECT

private slots:
    void newFoldWidget();
    void foldToolFoldsAndOpens();
    void checkableModeOnAFoldedPanel();
    void foldAndUnfoldOnlyChangeState();
    void titleAndContent();
    void addressEditRange();
    void addressEditHexForm();
    void addressEditShowsTheWidestValueWhole();
    void addressEditRefusesTypingAboveTheMaximum();
};

void PanelsTest::newFoldWidget()
{
    QFoldWidget fold;
    const FoldParts p = parts(fold);
    QVERIFY(p.tool && p.check && p.title && p.container);
    QCOMPARE(fold.objectName(), QString("QFoldWidget"));
    QVERIFY(!fold.isFolded());
    // The panel is not shown here, so isVisible() would be false for all its children. isHidden()
    // tells which of them would stay away once it is shown.
    QVERIFY(!p.tool->isHidden());
    QVERIFY(!p.title->isHidden());
    QVERIFY(p.check->isHidden());
    QVERIFY(fold.isChecked());
    // 0xe5ce is the glyph expected on an open panel and 0xe5cf on a folded one.
    QVERIFY(showsGlyph(p.tool, 0xe5ce));
    QCOMPARE(fold.title(), QString("Title"));
}

void PanelsTest::foldToolFoldsAndOpens()
{
    QFoldWidget fold;
    fold.show();
    const FoldParts p = parts(fold);
    clickCentre(p.tool);
    QVERIFY(fold.isFolded());
    // Checked is the reverse of folded, also while the check box itself is hidden.
    QVERIFY(!fold.isChecked());
    QVERIFY(showsGlyph(p.tool, 0xe5cf));
    clickCentre(p.tool);
    QVERIFY(!fold.isFolded());
    QVERIFY(fold.isChecked());
    QVERIFY(showsGlyph(p.tool, 0xe5ce));
}

void PanelsTest::checkableModeOnAFoldedPanel()
{
    QFoldWidget fold;
    fold.show();
    // Folding before setCheckable() proves that the state carries over: the check box must appear
    // unchecked, not with a fresh default.
    fold.fold();
    fold.setCheckable(true);
    const FoldParts p = parts(fold);
    QVERIFY(!p.check->isHidden());
    QVERIFY(p.tool->isHidden());
    QVERIFY(p.title->isHidden());
    QVERIFY(!p.check->isChecked());

    clickIndicator(p.check);
    QVERIFY(!fold.isFolded());
    QVERIFY(fold.isChecked());
    clickIndicator(p.check);
    QVERIFY(fold.isFolded());
    QVERIFY(!fold.isChecked());
    // The tool button is hidden in this mode, yet its glyph has to follow the state.
    QVERIFY(showsGlyph(p.tool, 0xe5cf));
}

void PanelsTest::foldAndUnfoldOnlyChangeState()
{
    QFoldWidget fold;
    fold.unfold();
    QVERIFY(!fold.isFolded());
    fold.fold();
    QVERIFY(fold.isFolded());
    // Folding twice tells a setter from a toggle, which would open the panel again.
    fold.fold();
    QVERIFY(fold.isFolded());
    QVERIFY(!fold.isChecked());
    fold.unfold();
    QVERIFY(!fold.isFolded());
}

void PanelsTest::titleAndContent()
{
    QFoldWidget fold;
    fold.setTitle("Advanced");
    QCOMPARE(fold.title(), QString("Advanced"));
    // The check box takes the title even while it is hidden, so switching modes needs no second
    // setTitle().
    QCOMPARE(parts(fold).check->text(), QString("Advanced"));
    fold.setCheckable(true);
    QCOMPARE(parts(fold).check->text(), QString("Advanced"));

    auto *first = new QLabel("first");
    auto *second = new QLabel("second");
    fold.setWidget(first);
    // A second setWidget() adds below the first widget instead of replacing it. Both labels start
    // without a parent and are owned by the container from here on.
    fold.setWidget(second);
    QCOMPARE(first->parentWidget(), parts(fold).container);
    QCOMPARE(second->parentWidget(), parts(fold).container);
    // isVisible() is true only when the ancestors are shown as well, so the panel must be shown
    // before folding can be seen to hide the content.
    fold.show();
    QVERIFY(first->isVisible());
    fold.fold();
    QVERIFY(!first->isVisible());
    QVERIFY(second->geometry().top() >= first->geometry().bottom());
}

void PanelsTest::addressEditRange()
{
    Vy16AddressEdit edit;
    QCOMPARE(edit.objectName(), QString("Vy16AddressEdit"));
    QCOMPARE(edit.address(), uint16_t(0));
    // The top address is 0xFFFD (65533). 0xFFFF is held to it, neither wrapped nor ignored.
    edit.setAddress(0xFFFF);
    QCOMPARE(edit.address(), uint16_t(0xFFFD));
    edit.setAddress(0x1234);
    QCOMPARE(edit.address(), uint16_t(0x1234));
}

void PanelsTest::addressEditHexForm()
{
    Vy16AddressEdit edit;
    auto *spin = edit.findChild<QSpinBox *>("addressSpin");
    auto *hex = edit.findChild<QCheckBox *>("hexCheck");
    QVERIFY(spin && hex);
    QCOMPARE(hex->text(), QString("Hex"));
    // 4660 is 0x1234, so the same number reads "4660" in decimal and "1234h" in hex, while
    // address() stays put.
    edit.setAddress(4660);
    QCOMPARE(spin->text(), QString("4660"));
    hex->setChecked(true);
    QCOMPARE(spin->text(), QString("1234h"));
    QCOMPARE(edit.address(), uint16_t(4660));
    hex->setChecked(false);
    QCOMPARE(spin->text(), QString("4660"));
    QCOMPARE(edit.address(), uint16_t(4660));
}

void PanelsTest::addressEditShowsTheWidestValueWhole()
{
    for (bool hex : {false, true}) {
        Vy16AddressEdit edit;
        edit.findChild<QCheckBox *>("hexCheck")->setChecked(hex);
        // A layout gives the edit no more than it asks for.
        edit.layout()->activate();
        edit.resize(edit.sizeHint());
        edit.show();
        QCoreApplication::processEvents();
        auto *text = edit.findChild<QSpinBox *>("addressSpin")->findChild<QLineEdit *>();
        QVERIFY(text);
        const QFontMetrics metrics = text->fontMetrics();
        for (const QChar digit : QStringLiteral("0123456789abcdef")) {
            if (!hex && !digit.isDigit())
                continue;
            // Repeating one digit covers the widest text without knowing which digit is widest in
            // the font: "00000" to "99999" in decimal, "0000h" to "ffffh" in hex. Some of these
            // exceed the range, which only makes the check stricter.
            const QString value = QString(hex ? 4 : 5, digit) + (hex ? "h" : "");
            QVERIFY2(metrics.horizontalAdvance(value) <= text->contentsRect().width(),
                     qPrintable(value + " is clipped"));
        }
    }
}

void PanelsTest::addressEditRefusesTypingAboveTheMaximum()
{
    Vy16AddressEdit edit;
    auto *spin = edit.findChild<QSpinBox *>("addressSpin");
    edit.show();
    // Selecting first makes the typed digits replace the old value instead of joining it.
    spin->selectAll();
    QTest::keyClicks(spin, "65535");
    QTest::keyClick(spin, Qt::Key_Enter);
    // What remains after the refused input is left open; it only has to be within range and not
    // the typed text.
    QVERIFY(spin->value() <= 0xFFFD);
    QVERIFY(spin->text() != "65535");

    edit.findChild<QCheckBox *>("hexCheck")->setChecked(true);
    spin->selectAll();
    QTest::keyClicks(spin, "FFFF");
    QTest::keyClick(spin, Qt::Key_Enter);
    QVERIFY(spin->value() <= 0xFFFD);
    QVERIFY(spin->text() != "FFFFh");

    // QSpinBox::selectAll() leaves out prefix and suffix, so the "h" survives the typing. A value
    // within range must still be accepted after the refusals above.
    spin->selectAll();
    QTest::keyClicks(spin, "abc");
    QTest::keyClick(spin, Qt::Key_Enter);
    QCOMPARE(edit.address(), uint16_t(0xABC));
    QCOMPARE(spin->text(), QString("abch"));
}

QTEST_MAIN(PanelsTest)
#include "tst_panels.moc"
