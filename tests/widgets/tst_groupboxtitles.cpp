// Group box titles drawn whole: the application's style wrapped once, the
// title's box as wide as its text in the light and the dark look. The style
// is process-wide: one process per scenario.
#include "DarkMode.h"
#include "GroupBoxTitleStyle.h"
#include "Scenario.h"

#include <QApplication>
#include <QGroupBox>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QTest>

namespace {

class ProbedBox : public QGroupBox
{
public:
    using QGroupBox::QGroupBox;

    // Width of the title's box against the width the title's text needs.
    QPair<int, int> titleWidths() const
    {
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        const QRect box = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
        return {box.width(), fontMetrics().horizontalAdvance(title())};
    }
};

// Texts whose glyphs' ink is narrower than their advance in the test font:
// Fusion alone cuts their last letter.
const char *const titles[] = {"Уровень абстракции оборудования", "Параметры радио",
                              "Hardware Abstraction Layer", "Настройка GPIO"};

} // namespace

class GroupBoxTitlesTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { ZORV_SCENARIO_INIT(); }
    void lightLook();
    void darkLookKeepsPaletteAndStyleSheet();
};

void GroupBoxTitlesTest::lightLook()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    fitGroupBoxTitles();
    QStyle *wrapped = QApplication::style();
    QVERIFY(qobject_cast<GroupBoxTitleStyle *>(wrapped));
    QCOMPARE(wrapped->objectName(), QStringLiteral("fusion"));
    fitGroupBoxTitles();
    QCOMPARE(QApplication::style(), wrapped); // once only

    for (const char *title : titles) {
        ProbedBox box(QString::fromUtf8(title));
        const QPair<int, int> widths = box.titleWidths();
        QVERIFY2(widths.first >= widths.second, title);
    }
    // The checkable kind keeps its indicator before the title.
    ProbedBox checkable(QString::fromUtf8(titles[0]));
    checkable.setCheckable(true);
    QVERIFY(checkable.titleWidths().first >= checkable.titleWidths().second);
}

void GroupBoxTitlesTest::darkLookKeepsPaletteAndStyleSheet()
{
    applyDarkPalette();
    const QString styleSheet = qApp->styleSheet();
    const QColor window = QApplication::palette().color(QPalette::Window);
    QVERIFY(!styleSheet.isEmpty());
    fitGroupBoxTitles();
    QCOMPARE(qApp->styleSheet(), styleSheet);
    QCOMPARE(QApplication::palette().color(QPalette::Window), window);
    ProbedBox box(QString::fromUtf8(titles[0]));
    const QPair<int, int> widths = box.titleWidths();
    QVERIFY(widths.first >= widths.second);
}

QTEST_MAIN(GroupBoxTitlesTest)
#include "tst_groupboxtitles.moc"
