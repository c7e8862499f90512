/*
 * Shows a board support package in a dialog and turns a chosen register plus a typed operand into
 * a C statement. setBsp() is the entry point: it builds a tree model from the package, swaps it
 * into the view and fills the defines and summary fields. From then on, selection and insertion
 * read the model's item roles rather than the package. A change of the current cell decides which
 * of the four operand fields are enabled, text in a field enables its button, and the button's
 * slot emits insert() with the finished statement.
 */
#include "ZorvProjectBSPView.h"

#include "Bsp.h"
#include "QMaterialIcon.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Pads to eight hexadecimal digits in lower case, so 0x40 becomes "0x00000040". The fixed width
// also makes the text order of the address column agree with numeric order when the tree is
// sorted.
QString hex8(quint32 value)
{
    return QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0'));
}

// Passes the length along, so the conversion does not depend on a terminating zero.
QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}

} // namespace

// setupForm() has to run first, because it creates the widgets that the rest of the constructor
// configures. The dialog starts without a model; the register group stays disabled until setBsp()
// has supplied one and a cell becomes current.
ZorvProjectBSPView::ZorvProjectBSPView(QWidget *parent)
    : QDialog(parent)
    , ui(new Form)
{
    setupForm();
    ui->bspTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->bspTable->setSelectionMode(QAbstractItemView::SingleSelection);
    for (QToolButton *tool : {ui->regGetTool, ui->regSetTool, ui->regReadTool, ui->regWriteTool})
        QMaterialIcon::instance()->setButtonIcon(QStringLiteral("post_add"), tool);
    // Pairs each operand field with its button. editorTextChanged() and eventFilter() find the
    // button through this map, so a field left out of it would never enable its button and would
    // not react to Enter.
    tools.insert(ui->regGetEdit, ui->regGetTool);
    tools.insert(ui->regSetEdit, ui->regSetTool);
    tools.insert(ui->regReadEdit, ui->regReadTool);
    tools.insert(ui->regWriteEdit, ui->regWriteTool);
    for (auto it = tools.cbegin(); it != tools.cend(); ++it) {
        it.key()->installEventFilter(this);
        connect(it.key(), &QLineEdit::textChanged, this, &ZorvProjectBSPView::editorTextChanged);
    }
    ui->registerGroup->setEnabled(false);
}

// The widgets were created with parents inside this dialog, so Qt deletes them with it. The
// package set by setBsp() is not deleted here, as the dialog does not own it.
ZorvProjectBSPView::~ZorvProjectBSPView()
{
    delete ui;
}

// Builds the widget tree by hand and stores the pointers in ui. The object names are more than
// labels: connectSlotsByName() at the end uses them to find the slots.
void ZorvProjectBSPView::setupForm()
{
    setObjectName(QStringLiteral("ZorvProjectBSPView"));
    setWindowTitle(tr("Board Support Package"));
    resize(977, 644);
    auto *layout = new QHBoxLayout(this);
    ui->splitter = new QSplitter(Qt::Horizontal, this);
    ui->splitter->setObjectName(QStringLiteral("splitter"));
    layout->addWidget(ui->splitter);

    ui->bspTable = new QTreeView(ui->splitter);
    ui->bspTable->setObjectName(QStringLiteral("bspTable"));
    QSizePolicy treePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    treePolicy.setHorizontalStretch(3);
    ui->bspTable->setSizePolicy(treePolicy);
    ui->bspTable->setEditTriggers(QAbstractItemView::NoEditTriggers);

    ui->widget = new QWidget(ui->splitter);
    ui->widget->setObjectName(QStringLiteral("widget"));
    QSizePolicy panePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    panePolicy.setHorizontalStretch(2);
    ui->widget->setSizePolicy(panePolicy);
    ui->splitter->setStretchFactor(0, 3);
    ui->splitter->setStretchFactor(1, 2);
    // The splitter treats these as relative weights when they don't match its real width, so the
    // two panes start at a ratio of 3 to 2.
    ui->splitter->setSizes({3000, 2000});
    auto *pane = new QVBoxLayout(ui->widget);
    pane->setSpacing(1);
    pane->setContentsMargins(0, 0, 0, 0);

    ui->registerGroup = new QGroupBox(tr("Register"), ui->widget);
    ui->registerGroup->setObjectName(QStringLiteral("registerGroup"));
    auto *grid = new QGridLayout(ui->registerGroup);
    // Builds one operand row. The last two parameters are references to pointers, which is how the
    // new widgets end up in the ui members named by the caller.
    const auto addRow = [this, grid](int row, const char *labelName, const QString &label, const char *editName,
                                     const char *toolName, QLineEdit *&edit, QToolButton *&tool) {
        auto *text = new QLabel(label, ui->registerGroup);
        text->setObjectName(QLatin1String(labelName));
        edit = new QLineEdit(ui->registerGroup);
        edit->setObjectName(QLatin1String(editName));
        tool = new QToolButton(ui->registerGroup);
        tool->setObjectName(QLatin1String(toolName));
        tool->setText(QStringLiteral("..."));
        // Matches the empty field beside it; editorTextChanged() switches the button on once there
        // is text.
        tool->setEnabled(false);
        grid->addWidget(text, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(tool, row, 2);
    };
    addRow(0, "label", tr("Assign to:"), "regGetEdit", "regGetTool", ui->regGetEdit, ui->regGetTool);
    addRow(1, "label_2", tr("Set value:"), "regSetEdit", "regSetTool", ui->regSetEdit, ui->regSetTool);
    addRow(2, "label_3", tr("Read into:"), "regReadEdit", "regReadTool", ui->regReadEdit, ui->regReadTool);
    addRow(3, "label_4", tr("Write from:"), "regWriteEdit", "regWriteTool", ui->regWriteEdit, ui->regWriteTool);
    ui->regReadEdit->setToolTip(
        tr("<html><head/><body><p>Format: &lt;memory pointer&gt;, &lt;size&gt;</p></body></html>"));
    ui->regWriteEdit->setToolTip(tr(
        "<html><head/><body><p>Input: &quot;literal&quot; or &lt;memory pointer&gt;, &lt;size&gt;</p></body></html>"));
    pane->addWidget(ui->registerGroup);

    ui->groupBox = new QGroupBox(tr("Defines"), ui->widget);
    ui->groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *definesLayout = new QVBoxLayout(ui->groupBox);
    ui->definesTable = new QTableWidget(ui->groupBox);
    ui->definesTable->setObjectName(QStringLiteral("definesTable"));
    definesLayout->addWidget(ui->definesTable);
    pane->addWidget(ui->groupBox);

    ui->aboutGroup = new QGroupBox(tr("About"), ui->widget);
    ui->aboutGroup->setObjectName(QStringLiteral("aboutGroup"));
    auto *about = new QVBoxLayout(ui->aboutGroup);
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const auto addView = [this, form](const char *labelName, const QString &label, const char *viewName) {
        auto *text = new QLabel(label, ui->aboutGroup);
        text->setObjectName(QLatin1String(labelName));
        auto *view = new QLineEdit(ui->aboutGroup);
        view->setObjectName(QLatin1String(viewName));
        view->setReadOnly(true);
        form->addRow(text, view);
        return view;
    };
    ui->bspNameView = addView("label_5", tr("Name:"), "bspNameView");
    ui->bspRamView = addView("label_6", tr("Ram:"), "bspRamView");
    ui->bspDataView = addView("label_7", tr("Data:"), "bspDataView");
    ui->bspPeriphView = addView("label_8", tr("Peripherals:"), "bspPeriphView");
    about->addLayout(form);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    ui->closeButton = new QPushButton(tr("Close"), ui->aboutGroup);
    ui->closeButton->setObjectName(QStringLiteral("closeButton"));
    closeRow->addWidget(ui->closeButton);
    about->addLayout(closeRow);
    pane->addWidget(ui->aboutGroup);
    connect(ui->closeButton, &QPushButton::clicked, this, &QDialog::accept);

    // Connects the slots named on_<object name>_<signal>, such as on_regGetTool_clicked(), to the
    // children with those names. It must come after the widgets exist and are named, and renaming
    // a button without its slot breaks the link with no compile error.
    QMetaObject::connectSlotsByName(this);
}

// Builds a two-level tree: peripherals at the top, their registers below with seven columns. Needs
// a non-null bsp. The const_cast serves only to make the dialog the model's parent; setBsp()
// deletes the model sooner, when another package replaces it.
QStandardItemModel *ZorvProjectBSPView::buildModel() const
{
    auto *model = new QStandardItemModel(const_cast<ZorvProjectBSPView *>(this));
    model->setHorizontalHeaderLabels({tr("Peripheral"), tr("Address"), tr("Get"), tr("Set"), tr("Read"),
                                      tr("Write"), tr("Transceive")});
    // Every access cell shows one of two icons: make each once and share it.
    QMaterialIcon *icons = QMaterialIcon::instance();
    const QIcon board = icons->icon(QStringLiteral("developer_board"));
    const QIcon allowed = icons->icon(QStringLiteral("check_circle"), icons->color(QMaterialIcon::Success));
    const QIcon refused = icons->icon(QStringLiteral("block"), icons->color(QMaterialIcon::Error));
    // The order follows the last five column titles, Get to Transceive. An access value of 0x05,
    // for example, shows Get and Read as allowed and the other three as refused.
    // bspTable_currentChanged() tests the same bits, so the two must change together.
    static const quint32 bits[] = {0x01, 0x02, 0x04, 0x08, 0x10};

    QStandardItem *root = model->invisibleRootItem();
    for (const std::string &peripheral : bsp->peripheralNames()) {
        auto *top = new QStandardItem(board, fromUtf8(peripheral));
        // KindRole tells registerPath() and bspTable_currentChanged() what sort of cell they were
        // given, so neither has to work it out from the column or the depth.
        top->setData(PeripheralCell, KindRole);
        const std::vector<std::string> registers = bsp->registerNames(peripheral);
        for (const std::string &reg : registers) {
            QList<QStandardItem *> row;
            row.reserve(7);
            const quint32 access = bsp->registerAccess(peripheral, reg, nullptr);
            auto *name = new QStandardItem(fromUtf8(reg));
            name->setData(RegisterCell, KindRole);
            // The access bits are stored on the name cell alone. Code that starts from another
            // cell of the row must go to column 0 to read them.
            name->setData(access, AccessRole);
            row << name;
            auto *address = new QStandardItem(hex8(quint32(bsp->registerOffset(peripheral, reg, nullptr))));
            address->setData(AddressCell, KindRole);
            row << address;
            for (quint32 bit : bits) {
                auto *cell = new QStandardItem(access & bit ? allowed : refused, QString());
                cell->setData(AccessCell, KindRole);
                row << cell;
            }
            top->appendRow(row);
        }
        root->appendRow(top);
    }
    return model;
}

// Replaces what is displayed with the given package. The pointer is kept without taking ownership,
// and it must be valid for the whole call. A null pointer returns early and leaves the display as
// it was.
void ZorvProjectBSPView::setBsp(const zorv::Bsp *package)
{
    bsp = package;
    if (!bsp)
        return;
    // setModel() deletes neither the old model nor the old selection model, so both are remembered
    // here and deleted once the view has let go of them. On the first call there is nothing to
    // delete.
    QItemSelectionModel *oldSelection = ui->bspTable->selectionModel();
    QAbstractItemModel *oldModel = ui->bspTable->model();
    if (oldSelection)
        oldSelection->disconnect(this);
    // Sorting is off while the models are swapped; switching it on again below sorts the new rows
    // by the header's current sort column.
    ui->bspTable->setSortingEnabled(false);

    ui->bspTable->setModel(buildModel());
    ui->bspTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view makes a new selection model for each model it is given, so this connection has to
    // be renewed on every call and cannot be left to connectSlotsByName().
    connect(ui->bspTable->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ZorvProjectBSPView::bspTable_currentChanged);
    ui->bspTable->setSortingEnabled(true);
    // Columns as wide as their titles and the peripheral names, so that all
    // five rights stay in view.
    for (int column = 0; column < ui->bspTable->model()->columnCount(); ++column)
        ui->bspTable->resizeColumnToContents(column);
    // Register rows are collapsed at first: the address column is measured
    // on an address of its own.
    ui->bspTable->setColumnWidth(
        1, qMax(ui->bspTable->columnWidth(1),
                ui->bspTable->fontMetrics().horizontalAdvance(QStringLiteral("0x00000000")) + 16));
    delete oldSelection;
    delete oldModel;
    // The new model has no current cell yet. Passing an invalid index disables the register group,
    // which may still be enabled from the previous package.
    bspTable_currentChanged(QModelIndex(), QModelIndex());

    // clear() drops the header titles along with the cells, which is why the titles are set again
    // below.
    ui->definesTable->clear();
    ui->definesTable->setColumnCount(2);
    const std::vector<std::string> names = bsp->defineNames();
    ui->definesTable->setRowCount(int(names.size()));
    for (int i = 0; i < int(names.size()); ++i) {
        const auto found = bsp->defines().find(names[size_t(i)]);
        // A name without an entry in defines() is still listed, with an empty value.
        const std::string value = found == bsp->defines().end() ? std::string() : found->second;
        ui->definesTable->setItem(i, 0, new QTableWidgetItem(fromUtf8(names[size_t(i)])));
        ui->definesTable->setItem(i, 1, new QTableWidgetItem(fromUtf8(value)));
    }
    if (!names.empty()) {
        ui->definesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
        ui->definesTable->setHorizontalHeaderLabels({tr("Name"), tr("Value")});
        ui->definesTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        ui->definesTable->verticalHeader()->hide();
    }

    ui->bspNameView->setText(fromUtf8(bsp->name()) + QStringLiteral(" [sizeof(var)==") +
                             QString::number(bsp->abiWordSize()) + QStringLiteral(")]"));
    // The range is shown with its last address included, hence the minus one: a start of
    // 0x20000000 and a size of 0x5000 give [0x20000000:0x20004fff].
    ui->bspRamView->setText(QStringLiteral("[%1:%2]")
                                .arg(hex8(bsp->ramAddress()), hex8(bsp->ramAddress() + bsp->ramSize() - 1)));
    ui->bspDataView->setText(hex8(bsp->romAddress()));
    ui->bspPeriphView->setText(hex8(bsp->halAddress()));
}

// Gives the text by which a statement names the register, joining peripheral and register with a
// dot. With the Set cell of register MODER under GPIOA, the sibling in column 0 supplies the name
// and the result is "GPIOA.MODER". Peripheral rows and invalid indexes give an empty string, which
// the insert slots take as nothing to do.
QString ZorvProjectBSPView::registerPath(const QModelIndex &index) const
{
    const QModelIndex parent = index.parent();
    switch (index.data(KindRole).toInt()) {
    case RegisterCell:
        return parent.data().toString() + QLatin1Char('.') + index.data().toString();
    case AddressCell:
    case AccessCell:
        return parent.data().toString() + QLatin1Char('.') + index.sibling(index.row(), 0).data().toString();
    default:
        return QString();
    }
}

// Before the first setBsp() the view has no selection model; the result is then empty as well.
QString ZorvProjectBSPView::currentPath() const
{
    return ui->bspTable->selectionModel() ? registerPath(ui->bspTable->selectionModel()->currentIndex()) : QString();
}

// Adapts the operand fields to the register of the current cell. An access value of 0x11, for
// example, enables the Get and Write fields and disables the Set and Read fields.
void ZorvProjectBSPView::bspTable_currentChanged(QModelIndex current, QModelIndex)
{
    if (!current.isValid()) {
        ui->registerGroup->setEnabled(false);
        return;
    }
    quint32 access = 0;
    switch (current.data(KindRole).toInt()) {
    case RegisterCell:
        access = current.data(AccessRole).toUInt();
        break;
    case AddressCell:
    case AccessCell:
        access = current.sibling(current.row(), 0).data(AccessRole).toUInt();
        break;
    // A peripheral row keeps access at 0, so all four fields end up disabled although the group
    // itself is enabled.
    default:
        break;
    }
    // Clearing also disables the buttons: a field that held text emits textChanged, and
    // editorTextChanged() reacts to it. An operand typed for one register is thus not carried over
    // to the next.
    for (QLineEdit *edit : {ui->regGetEdit, ui->regSetEdit, ui->regReadEdit, ui->regWriteEdit})
        edit->clear();
    ui->regGetEdit->setEnabled(access & 0x01);
    ui->regSetEdit->setEnabled(access & 0x02);
    ui->regReadEdit->setEnabled(access & 0x04);
    // One field serves two rights: either Write or Transceive is enough to enable it.
    ui->regWriteEdit->setEnabled(access & (0x08 | 0x10));
    ui->registerGroup->setEnabled(true);
}

// Shared by the four operand fields. sender() identifies the field, so this works only as a slot
// invoked by a signal; called directly, it would find no button.
void ZorvProjectBSPView::editorTextChanged(QString text)
{
    if (QToolButton *tool = tools.value(qobject_cast<QLineEdit *>(sender())))
        tool->setEnabled(!text.isEmpty());
}

// Makes Enter in an operand field press the button beside it. Objects that are not in the tools
// map yield a null button and go on to the base class.
bool ZorvProjectBSPView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        QToolButton *tool = tools.value(qobject_cast<QLineEdit *>(watched));
        if (tool && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            tool->click();
            // The key is consumed even when the button is disabled and click() does nothing.
            // Otherwise it could reach the dialog, where Enter triggers the default push button
            // and Close would end the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Emits an assignment from the register: "x" with GPIOA.MODER current gives "x = GPIOA.MODER;".
// The operand is inserted as typed, without a syntax check.
void ZorvProjectBSPView::on_regGetTool_clicked()
{
    const QString path = currentPath();
    const QString target = ui->regGetEdit->text();
    if (path.isEmpty() || target.isEmpty())
        return;
    emit insert(target + QStringLiteral(" = ") + path + QLatin1Char(';'));
}

// The reverse direction of on_regGetTool_clicked(): "1" gives "GPIOA.MODER = 1;".
void ZorvProjectBSPView::on_regSetTool_clicked()
{
    const QString path = currentPath();
    const QString value = ui->regSetEdit->text();
    if (path.isEmpty() || value.isEmpty())
        return;
    emit insert(path + QStringLiteral(" = ") + value + QLatin1Char(';'));
}

// Expects a pointer and a size separated by a comma: "buf, 4" gives "memcpy(buf, &GPIOA.MODER,
// 4);".
void ZorvProjectBSPView::on_regReadTool_clicked()
{
    const QString path = currentPath();
    const QStringList parts = ui->regReadEdit->text().split(QLatin1Char(','));
    // Commas are counted without regard to brackets, so "f(a, b), 4" splits into three parts and
    // nothing is inserted.
    if (path.isEmpty() || parts.size() != 2)
        return;
    emit insert(QStringLiteral("memcpy(") + parts.at(0).trimmed() + QStringLiteral(", &") + path +
                QStringLiteral(", ") + parts.at(1).trimmed() + QStringLiteral(");"));
}

// Accepts either a quoted literal or a pointer and a size, with the register as the destination.
// "buf, 4" gives "memcpy(&GPIOA.MODER, buf, 4);".
void ZorvProjectBSPView::on_regWriteTool_clicked()
{
    const QString path = currentPath();
    const QString input = ui->regWriteEdit->text();
    if (path.isEmpty())
        return;
    // The literal is tested before the split, so a comma between the quotes is not taken as a
    // separator. An empty pair of quotes fails the size test, then yields a single part below and
    // inserts nothing.
    if (input.size() > 2 && input.startsWith(QLatin1Char('"')) && input.endsWith(QLatin1Char('"'))) {
        emit insert(QStringLiteral("memcpy(&") + path + QStringLiteral(", ") + input + QStringLiteral(", ") +
                    QString::number(input.size()) + QStringLiteral(");"));
        return;
    }
    const QStringList parts = input.split(QLatin1Char(','));
    if (parts.size() != 2)
        return;
    emit insert(QStringLiteral("memcpy(&") + path + QStringLiteral(", ") + parts.at(0).trimmed() +
                QStringLiteral(", ") + parts.at(1).trimmed() + QStringLiteral(");"));
}
