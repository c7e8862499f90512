// The board support package browser offscreen, on packages read by the real
// package loader: the register tree with its addresses and rights, the
// defines and the summary, the register snippets typed into the inputs and
// inserted into a script editor, and the flat register table model.
#include "QCodeEditor.h"
#include "QMaterialIcon.h"
#include "ZorvProjectBSPView.h"
#include "ZorvProjectBspViewModel.h"
#include "ZorvProjectResources.h"

#include "Bsp.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <memory>

namespace {

// A small package: a peripheral without registers and one register of each
// kind of access.
const char *const tinyPackage = R"(<?xml version="1.0" encoding="UTF-8"?>
<Platform name="Tiny" abi="2" version="1">
  <Ram address="0x20000000" size="0"/>
  <Rom address="0x08000000"/>
  <Hal address="0x40000000">
    <Peripheral name="EMPTY" address="0x00200000"/>
    <Peripheral name="PA0" address="0x00100000">
      <Register name="VALUE" offset="0x00" access="GS"/>
      <Register name="PLAIN" offset="0x04"/>
      <Register name="NONE" offset="0x08" access=""/>
      <Register name="TX" offset="0x0C" access="T"/>
      <Register name="MEM" offset="0x10" access="rw"/>
    </Peripheral>
  </Hal>
</Platform>
)";

// Returns null on failure after logging the loader's text. QVERIFY cannot be used here, because it
// leaves the function without a return value, so callers verify the pointer themselves.
std::unique_ptr<zorv::Bsp> loadPackage(const QString &path)
{
    std::unique_ptr<zorv::Bsp> bsp(new zorv::Bsp);
    std::string error;
    if (!bsp->load(path.toUtf8().constData(), &error)) {
        qWarning("%s: %s", qPrintable(path), error.c_str());
        return nullptr;
    }
    return bsp;
}

} // namespace

// The small package is loaded once for the whole run, while each test gets a new view on it.
// setBsp takes a plain pointer, so the package stays owned here. m_view is declared after m_tiny
// and is therefore destroyed before it.
class BspViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void treeShowsRegistersAndRights();
    void snippetsGoIntoTheEditor();
    void inputsFollowTheRights();
    void builtInPackageSummary();
    void flatModelIsSorted();

private:
    // Parts of the view are found by object name. findChild returns null for an unknown one, so a
    // widget renamed in the view has to be renamed here too.
    template<typename T> T *child(const char *name) const { return m_view->findChild<T *>(name); }
    // The cast works only while the tree view uses a QStandardItemModel directly; a proxy model in
    // between would make it null.
    QStandardItemModel *model() const { return qobject_cast<QStandardItemModel *>(child<QTreeView>("bspTable")->model()); }
    QModelIndex registerCell(const QString &name, int column = 0) const;
    // Changes the current cell as a click would. An invalid index leaves no cell current, which
    // inputsFollowTheRights uses to deselect.
    void select(const QModelIndex &index) { child<QTreeView>("bspTable")->setCurrentIndex(index); }

    QTemporaryDir m_dir;
    std::unique_ptr<zorv::Bsp> m_tiny;
    std::unique_ptr<ZorvProjectBSPView> m_view;
};

void BspViewTest::initTestCase()
{
    zorvProjectInitResources();
    QFile file(m_dir.filePath("tiny.zbsp"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(tinyPackage);
    // Closing writes out the buffered bytes, so the loader finds the complete file under that
    // path.
    file.close();
    m_tiny = loadPackage(m_dir.filePath("tiny.zbsp"));
    // If this fails, Qt Test skips the test functions, so they can rely on m_tiny.
    QVERIFY(m_tiny);
}

// Runs before each test function, as cleanup runs after it, so selections, typed text and signal
// connections do not carry over.
void BspViewTest::init()
{
    m_view.reset(new ZorvProjectBSPView);
    m_view->setBsp(m_tiny.get());
}

void BspViewTest::cleanup()
{
    m_view.reset();
}

// Looks through the names in column 0, descending from the first top-level row, and stops at the
// first hit, so the name should be unique in the tree. The result is then moved to the wanted
// column of that row. An unknown name gives an invalid index.
QModelIndex BspViewTest::registerCell(const QString &name, int column) const
{
    const QModelIndexList found =
        model()->match(model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? QModelIndex() : found.first().sibling(found.first().row(), column);
}

void BspViewTest::treeShowsRegistersAndRights()
{
    QStandardItemModel *tree = model();
    QCOMPARE(tree->columnCount(), 7);
    QStringList titles;
    for (int c = 0; c < 7; ++c)
        titles << tree->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"Peripheral", "Address", "Get", "Set", "Read", "Write", "Transceive"}));
    QCOMPARE(tree->rowCount(), 2);
    const QModelIndex empty = tree->match(tree->index(0, 0), Qt::DisplayRole, "EMPTY").value(0);
    // value(0) of an empty list is an invalid index, so a missing row fails here instead of being
    // read out of range.
    QVERIFY(empty.isValid());
    QCOMPARE(tree->rowCount(empty), 0);
    // KindRole tells the cells apart: 0 on a peripheral, 1 on a register's name, 2 on its address
    // and 3 on a cell for one right.
    QCOMPARE(empty.data(ZorvProjectBSPView::KindRole).toInt(), 0);

    // Rights shown per register: the icon of a set bit differs from that of
    // a clear one; a register without an access attribute has Get and Set.
    const QImage allowed = QMaterialIcon::instance()
                               ->icon("check_circle", QMaterialIcon::instance()->color(QMaterialIcon::Success))
                               .pixmap(16, 16)
                               .toImage();
    // The address is that of the peripheral plus the register's offset, without the Hal address:
    // for TX, 0x00100000 + 0x0C gives 0x0010000c. An empty access attribute, as on NONE, grants
    // nothing, unlike the missing one on PLAIN. MEM shows that lower-case letters count too.
    const struct {
        const char *name;
        QString address;
        QString rights; // G S R W T, "+" allowed
    } cases[] = {
        {"VALUE", "0x00100000", "++---"}, {"PLAIN", "0x00100004", "++---"}, {"NONE", "0x00100008", "-----"},
        {"TX", "0x0010000c", "----+"},    {"MEM", "0x00100010", "--++-"},
    };
    for (const auto &c : cases) {
        const QModelIndex name = registerCell(c.name);
        QVERIFY2(name.isValid(), c.name);
        QCOMPARE(name.parent().data().toString(), QString("PA0"));
        QCOMPARE(name.data(ZorvProjectBSPView::KindRole).toInt(), 1);
        QCOMPARE(name.sibling(name.row(), 1).data().toString(), c.address);
        QCOMPARE(name.sibling(name.row(), 1).data(ZorvProjectBSPView::KindRole).toInt(), 2);
        QString rights;
        // Columns 2 to 6 stand in the same order as the signs in the rights text, so TX, allowed
        // in column 6 only, reads as ----+.
        for (int column = 2; column < 7; ++column) {
            const QModelIndex cell = name.sibling(name.row(), column);
            QCOMPARE(cell.data(ZorvProjectBSPView::KindRole).toInt(), 3);
            QVERIFY(cell.data().toString().isEmpty());
            // QIcon has no equality operator, so the icon is rendered at the same size as the
            // reference and the images are compared by pixel.
            const QImage icon = cell.data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
            rights += icon == allowed ? '+' : '-';
        }
        QVERIFY2(rights == c.rights, qPrintable(QString("%1: %2").arg(c.name, rights)));
        QCOMPARE(m_view->registerPath(name), "PA0." + QString(c.name));
        // The path is the same from a rights cell as from the name, so the selected column does
        // not matter here.
        QCOMPARE(m_view->registerPath(name.sibling(name.row(), 5)), "PA0." + QString(c.name));
    }
    // A peripheral is not a register and has no path.
    QCOMPARE(m_view->registerPath(empty), QString());

    // No defines: two columns, no rows, no titles.
    auto *defines = child<QTableWidget>("definesTable");
    QCOMPARE(defines->columnCount(), 2);
    QCOMPARE(defines->rowCount(), 0);
    // A missing header item and one with another text both count as untitled.
    QVERIFY(!defines->horizontalHeaderItem(0) || defines->horizontalHeaderItem(0)->text() != "Name");
    QCOMPARE(child<QLineEdit>("bspNameView")->text(), QString("Tiny [sizeof(var)==2)]"));
    // The second number is the last address, start + size - 1. With size 0 that is 0x20000000 - 1
    // = 0x1fffffff, just below the start.
    QCOMPARE(child<QLineEdit>("bspRamView")->text(), QString("[0x20000000:0x1fffffff]"));
    QCOMPARE(child<QLineEdit>("bspDataView")->text(), QString("0x08000000"));
    QCOMPARE(child<QLineEdit>("bspPeriphView")->text(), QString("0x40000000"));
}

void BspViewTest::snippetsGoIntoTheEditor()
{
    QCodeEditor editor;
    // Each snippet lands at the editor's cursor, behind the one before. The connection ends with
    // the local editor, which is destroyed before cleanup deletes the view.
    connect(m_view.get(), &ZorvProjectBSPView::insert, &editor, &QTextEdit::insertPlainText);
    m_view->show();
    // The view has to be visible from the start, because each case checks that Return has not
    // closed it.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QSignalSpy inserted(m_view.get(), &ZorvProjectBSPView::insert);

    // The read and write inputs take a pointer and a length parted by a comma, with spaces around
    // them dropped: "p , 2" becomes memcpy(&PA0.TX, p, 2);. A third part, as in a,b,c, inserts
    // nothing, but a comma inside quotes does not separate. TX has only the Transceive right and
    // still uses the write input.
    const struct {
        const char *reg;
        int column;       // the cell selected in the register's row
        const char *edit; // the input typed into, then Return
        QString input;
        QString line; // empty: nothing inserted
    } cases[] = {
        {"VALUE", 0, "regGetEdit", "x", "x = PA0.VALUE;"},
        {"VALUE", 1, "regSetEdit", "1", "PA0.VALUE = 1;"},
        {"MEM", 3, "regReadEdit", "SYS.RAM+4, 4", "memcpy(SYS.RAM+4, &PA0.MEM, 4);"},
        {"MEM", 0, "regReadEdit", "buf,", "memcpy(buf, &PA0.MEM, );"},
        {"MEM", 0, "regReadEdit", "a,b,c", ""},
        {"MEM", 0, "regWriteEdit", "buf, 8", "memcpy(&PA0.MEM, buf, 8);"},
        {"MEM", 0, "regWriteEdit", "\"hello\"", "memcpy(&PA0.MEM, \"hello\", 7);"},
        {"MEM", 0, "regWriteEdit", "\"a,b\"", "memcpy(&PA0.MEM, \"a,b\", 5);"},
        {"TX", 6, "regWriteEdit", "\"\"", ""},
        {"TX", 0, "regWriteEdit", "p , 2", "memcpy(&PA0.TX, p, 2);"},
    };
    QString expected;
    for (const auto &c : cases) {
        // The row is selected before typing, because the selection decides which inputs are
        // enabled and which register the snippet names.
        select(registerCell(c.reg, c.column));
        auto *edit = child<QLineEdit>(c.edit);
        QVERIFY2(edit->isEnabled(), c.edit);
        // Successive cases can use the same cell, where selecting changes nothing, so the input is
        // emptied explicitly.
        edit->clear();
        QTest::keyClicks(edit, c.input);
        // The spy counts over all cases, so each case is measured by the difference.
        const int before = inserted.size();
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY2(m_view->isVisible(), c.edit); // Return never reaches the default button
        QCOMPARE(inserted.size() - before, c.line.isEmpty() ? 0 : 1);
        if (!c.line.isEmpty()) {
            QCOMPARE(inserted.last().at(0).toString(), c.line);
            expected += c.line;
        }
    }
    // One comparison at the end covers the order too: the snippets follow one another without a
    // separator.
    QCOMPARE(editor.toPlainText(), expected);

    // Return in an empty input inserts nothing and keeps the dialog open.
    select(registerCell("VALUE"));
    QVERIFY(!child<QToolButton>("regGetTool")->isEnabled());
    const int before = inserted.size();
    QTest::keyClick(child<QLineEdit>("regGetEdit"), Qt::Key_Return);
    QCOMPARE(inserted.size(), before);
    QVERIFY(m_view->isVisible());

    // Close accepts.
    child<QPushButton>("closeButton")->click();
    QCOMPARE(m_view->result(), int(QDialog::Accepted));
}

void BspViewTest::inputsFollowTheRights()
{
    auto *group = child<QGroupBox>("registerGroup");
    // A package is set but nothing is selected yet, so the whole group is off.
    QVERIFY(!group->isEnabled());
    const char *const edits[] = {"regGetEdit", "regSetEdit", "regReadEdit", "regWriteEdit"};
    // TX, 0x10 in the access mask, has none of the first four rights, yet it reads ---+ here
    // because Transceive enables the write input. The columns vary to show that any cell of the
    // row selects its register.
    const struct {
        const char *reg; // empty: the peripheral row
        int column;
        QString enabled; // G S R W
    } cases[] = {
        {"VALUE", 0, "++--"}, {"PLAIN", 4, "++--"}, {"NONE", 1, "----"},
        {"TX", 2, "---+"},    {"MEM", 6, "--++"},   {"", 0, "----"},
    };
    // setText works on a disabled input as well, so leftover text can be planted whatever the
    // previous row allowed.
    for (const auto &c : cases) {
        // Text typed before moving on is cleared with its tool.
        child<QLineEdit>("regGetEdit")->setText("left over");
        // An empty name starts with its terminating zero, so this test is false for it and the
        // peripheral row is taken.
        const QModelIndex cell = *c.reg ? registerCell(c.reg, c.column) : registerCell("PA0");
        select(cell);
        // The group is on even for a peripheral, whose inputs are off one by one. A child reports
        // itself enabled only if its parents are, so a "+" needs both.
        QVERIFY(group->isEnabled());
        QString enabled;
        for (const char *edit : edits)
            enabled += child<QLineEdit>(edit)->isEnabled() ? '+' : '-';
        QVERIFY2(enabled == c.enabled, qPrintable(QString("%1: %2").arg(c.reg, enabled)));
        QVERIFY(child<QLineEdit>("regGetEdit")->text().isEmpty());
        QVERIFY(!child<QToolButton>("regGetTool")->isEnabled());
    }
    // Typing enables the tool; clearing disables it again.
    select(registerCell("VALUE"));
    child<QLineEdit>("regSetEdit")->setText("5");
    QVERIFY(child<QToolButton>("regSetTool")->isEnabled());
    child<QLineEdit>("regSetEdit")->clear();
    QVERIFY(!child<QToolButton>("regSetTool")->isEnabled());
    // Deselecting brings back the state from before the first selection.
    select(QModelIndex());
    QVERIFY(!group->isEnabled());
}

void BspViewTest::builtInPackageSummary()
{
    QTemporaryDir dir;
    // A path starting with ":/" is understood only by Qt's own file classes, so the package is
    // copied to a real folder for the loader.
    QVERIFY(QFile::copy(":/data/bsp/STM32F0.zbsp", dir.filePath("STM32F0.zbsp")));
    // This package ends with the function, before cleanup deletes the view, so the view is given
    // m_tiny again at the end.
    std::unique_ptr<zorv::Bsp> bsp = loadPackage(dir.filePath("STM32F0.zbsp"));
    QVERIFY(bsp);
    m_view->setBsp(bsp.get());
    // init has already shown the small package, so the row count also proves that its rows are
    // gone.
    QCOMPARE(model()->rowCount(), int(bsp->peripheralNames().size()));
    QCOMPARE(child<QLineEdit>("bspNameView")->text(), QString("STM32F0 [sizeof(var)==4)]"));
    QCOMPARE(child<QLineEdit>("bspRamView")->text(), QString("[0x20000000:0x200000ff]"));

    auto *defines = child<QTableWidget>("definesTable");
    QCOMPARE(defines->rowCount(), int(bsp->defineNames().size()));
    QCOMPARE(defines->horizontalHeaderItem(0)->text(), QString("Name"));
    QCOMPARE(defines->horizontalHeaderItem(1)->text(), QString("Value"));
    QVERIFY(defines->verticalHeader()->isHidden());
    const QList<QTableWidgetItem *> found = defines->findItems("GPIO_INIT_HIGH", Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    QCOMPARE(defines->item(found.first()->row(), 1)->text(), QString("0x800"));

    // A pin register of the expanded template, selected and used.
    const QModelIndex mode = model()->match(model()->index(0, 0), Qt::DisplayRole, "PB3", 1, Qt::MatchExactly).value(0);
    QVERIFY(mode.isValid());
    QSignalSpy inserted(m_view.get(), &ZorvProjectBSPView::insert);
    // The search starts at the first child of PB3 and stays among its siblings, so a MODE register
    // of another peripheral is not found.
    const QModelIndex value = model()->match(model()->index(0, 0, mode), Qt::DisplayRole, "MODE").value(0);
    select(value);
    child<QLineEdit>("regSetEdit")->setText("GPIO_MODE_OUTPUT");
    // click() does nothing on a disabled button, so the insertion also shows that the text enabled
    // the tool.
    child<QToolButton>("regSetTool")->click();
    // If nothing was inserted, value(0) gives empty values and the comparison fails without
    // reading out of range.
    QCOMPARE(inserted.value(0).value(0).toString(), QString("PB3.MODE = GPIO_MODE_OUTPUT;"));

    // Showing the small package again replaces the whole tree.
    m_view->setBsp(m_tiny.get());
    QCOMPARE(model()->rowCount(), 2);
    QVERIFY(!child<QGroupBox>("registerGroup")->isEnabled());
}

void BspViewTest::flatModelIsSorted()
{
    ZorvProjectBspViewModel flat;
    QSignalSpy inserted(&flat, &QAbstractItemModel::rowsInserted);
    flat.setBsp(m_tiny.get());
    // A single signal means that the rows arrive as one batch, not one by one.
    QCOMPARE(inserted.size(), 1);
    // This model has a row per register, so EMPTY adds none. It has one column more than the tree,
    // since the register name does not share a column with the peripheral.
    QCOMPARE(flat.rowCount(), 5);
    QCOMPARE(flat.columnCount(), 8);
    QStringList paths;
    for (int row = 0; row < flat.rowCount(); ++row)
        paths << flat.registerPath(flat.index(row, 0));
    // The order is by name, not by address: MEM at offset 0x10 comes first and VALUE at offset 0
    // last. The row numbers below rely on it, with MEM in row 0 and TX in row 3.
    QCOMPARE(paths, (QStringList{"PA0.MEM", "PA0.NONE", "PA0.PLAIN", "PA0.TX", "PA0.VALUE"}));
    QCOMPARE(flat.data(flat.index(0, 2)).toString(), QString("0x00100010"));
    QCOMPARE(flat.registerAccess(flat.index(3, 0)), quint32(0x10));
    // The decoration is a plain colour here, not an icon as in the tree. For TX, column 7 shows
    // the right it has and column 3 one it lacks.
    QCOMPARE(flat.data(flat.index(3, 7), Qt::DecorationRole).value<QColor>(),
             QMaterialIcon::instance()->color(QMaterialIcon::Success));
    QCOMPARE(flat.data(flat.index(3, 3), Qt::DecorationRole).value<QColor>(),
             QMaterialIcon::instance()->color(QMaterialIcon::Error));
    QCOMPARE(flat.headerData(1, Qt::Horizontal).toString(), QString("Register"));
    // An invalid index is answered with an empty path and an access of 0, so a caller without a
    // selection needs no check of its own.
    QCOMPARE(flat.registerPath(QModelIndex()), QString());
    QCOMPARE(flat.registerAccess(QModelIndex()), quint32(0));
}

QTEST_MAIN(BspViewTest)
#include "tst_dialogs_bspview.moc"
