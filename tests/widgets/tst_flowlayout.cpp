// The flow layout: one column below 1200 pixels of room, two from 1200 on.
#include "FlowLayout.h"

#include <QTest>
#include <QWidget>
#include <QWidgetItem>

namespace {
// A widget with a fixed size hint.
class Block : public QWidget
{
public:
    Block(int width, int height)
        : m_hint(width, height)
    {
        // The minimum is half the hint, so the tests can tell which of the two sizes the layout
        // used: a 500 x 30 block has a minimum of 250 x 15.
        setMinimumSize(width / 2, height / 2);
    }
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

// The host owns the layout and the blocks, so the raw pointers stay valid as long as the fixture
// lives.
struct Fixture
{
    QWidget host;
    FlowLayout *layout;
    QList<Block *> blocks;

    Fixture(int margin, int hs, int vs, const QList<QSize> &sizes)
    {
        layout = new FlowLayout(&host, margin, hs, vs);
        for (const QSize &size : sizes) {
            auto *block = new Block(size.width(), size.height());
            block->setParent(&host);
            layout->addWidget(block);
            blocks << block;
        }
    }
    void place(int width, int height = 600)
    {
        // The geometry is handed to the layout directly. The host is neither shown nor resized, so
        // the given width applies exactly and no events are needed.
        layout->setGeometry(QRect(0, 0, width, height));
    }
};
} // namespace

class FlowLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void emptyLayout();
    void oneColumnBelowTheThreshold();
    void twoColumnsFromTheThreshold_data();
    void twoColumnsFromTheThreshold();
    void rowsDoNotOverlap();
    void itemAccess();
    void spacingFromTheSurroundings();
};

void FlowLayoutTest::emptyLayout()
{
    FlowLayout layout(5, 4, 4);
    QCOMPARE(layout.count(), 0);
    // With no items the size starts from an empty QSize of -1 x -1; the margins of 5 on each side
    // add 10, which gives 9 x 9.
    QCOMPARE(layout.minimumSize(), QSize(-1 + 10, -1 + 10));
    QCOMPARE(layout.sizeHint(), layout.minimumSize());
    QCOMPARE(layout.expandingDirections(), Qt::Vertical);
    QVERIFY(!layout.hasHeightForWidth());
    QCOMPARE(layout.heightForWidth(500), -1);
    layout.setGeometry(QRect(0, 0, 1500, 400)); // places nothing, no crash
}

void FlowLayoutTest::oneColumnBelowTheThreshold()
{
    // Margins 10 on each side: 1219 wide leaves 1199 of room.
    Fixture f(10, 6, 4, {{300, 40}, {500, 30}, {200, 20}});
    f.place(1219);
    QCOMPARE(f.blocks.at(0)->geometry(), QRect(10, 10, 300, 40));
    // The tops add up as 10 + 40 + 4 = 54 and then 54 + 30 + 4 = 88. In one column the items keep
    // the width of their hint.
    QCOMPARE(f.blocks.at(1)->geometry(), QRect(10, 54, 500, 30));
    QCOMPARE(f.blocks.at(2)->geometry(), QRect(10, 88, 200, 20));
    // The minimum is the largest item minimum in each direction, not a sum: 500 / 2 = 250 and 40 /
    // 2 = 20, plus the margins.
    QCOMPARE(f.layout->minimumSize(), QSize(250 + 20, 20 + 20));
}

void FlowLayoutTest::twoColumnsFromTheThreshold_data()
{
    // The room is the width between the margins; the test adds the 20 pixels of margin itself.
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("hs");
    QTest::addColumn<int>("vs");
    QTest::newRow("1200, even spacing") << 1200 << 6 << 4;
    // An odd rest does not divide evenly: (1200 - 7) / 2 gives 596 and one pixel stays unused,
    // while a spacing of 6 gives 597.
    QTest::newRow("1200, odd spacing") << 1200 << 7 << 4;
    QTest::newRow("1500") << 1500 << 6 << 9;
    QTest::newRow("1500, rows touching") << 1500 << 6 << 0;
}

void FlowLayoutTest::twoColumnsFromTheThreshold()
{
    QFETCH(int, room);
    QFETCH(int, hs);
    QFETCH(int, vs);
    Fixture f(10, hs, vs, {{300, 40}, {500, 30}, {200, 20}});
    f.place(room + 20);
    const int column = (room - hs) / 2;
    QCOMPARE(f.blocks.at(0)->geometry(), QRect(10, 10, column, 40));
    // For a room of 1200 and a spacing of 6 the second column starts at 10 + 597 + 6 = 613. Here
    // the items take the column width and not that of their hint.
    QCOMPARE(f.blocks.at(1)->geometry(), QRect(10 + column + hs, 10, column, 30));
    // Item 2 alone in the left column of the next row.
    QCOMPARE(f.blocks.at(2)->geometry().left(), 10);
    QCOMPARE(f.blocks.at(2)->geometry().width(), column);
    QCOMPARE(f.blocks.at(2)->geometry().height(), 20);
    // The next row starts below the taller item of the first, plus the spacing.
    QCOMPARE(f.blocks.at(2)->geometry().top(), 10 + 40 + vs);
}

void FlowLayoutTest::rowsDoNotOverlap()
{
    // In two columns the rows are 30/90, 50/10 and 60 high, so the taller item is once on the
    // right and once on the left; a layout that looked at one side only would overlap.
    Fixture f(0, 4, 2, {{100, 30}, {100, 90}, {100, 50}, {100, 10}, {100, 60}});
    // With no margins 800 gives one column and 1400 gives two.
    for (int width : {800, 1400}) {
        f.place(width, 1000);
        for (int i = 0; i < f.blocks.size(); ++i) {
            for (int j = i + 1; j < f.blocks.size(); ++j) {
                QVERIFY2(!f.blocks.at(i)->geometry().intersects(f.blocks.at(j)->geometry()),
                         qPrintable(QString("items %1 and %2 at width %3").arg(i).arg(j).arg(width)));
            }
        }
    }
}

void FlowLayoutTest::itemAccess()
{
    Fixture f(0, 1, 1, {{10, 10}, {20, 20}});
    QCOMPARE(f.layout->count(), 2);
    QVERIFY(!f.layout->itemAt(-1));
    QVERIFY(!f.layout->itemAt(f.layout->count()));
    QVERIFY(!f.layout->takeAt(-1));
    QVERIFY(!f.layout->takeAt(2));
    // takeAt() hands the item to the caller, and the remaining items move up by one index.
    QLayoutItem *item = f.layout->takeAt(0);
    QVERIFY(item);
    QCOMPARE(item->widget(), f.blocks.at(0));
    QCOMPARE(f.layout->count(), 1);
    QCOMPARE(f.layout->itemAt(0)->widget(), f.blocks.at(1));
    // Deleting the layout item does not delete its widget, which still belongs to the host.
    delete item;
}

void FlowLayoutTest::spacingFromTheSurroundings()
{
    QWidget host;
    auto *own = new FlowLayout(&host, 0, 3, 5);
    QCOMPARE(own->horizontalSpacing(), 3);
    QCOMPARE(own->verticalSpacing(), 5);

    QWidget other;
    // A negative spacing means "not set", and the layout then asks the style of its parent widget.
    auto *inherited = new FlowLayout(&other, 0, -1, -1);
    QCOMPARE(inherited->horizontalSpacing(),
             other.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &other));

    // With no parent there is no style to ask, so the spacing stays -1.
    FlowLayout orphan(0, -1, -1);
    QCOMPARE(orphan.horizontalSpacing(), -1);
    QCOMPARE(orphan.verticalSpacing(), -1);
}

QTEST_MAIN(FlowLayoutTest)
#include "tst_flowlayout.moc"
