/*
 * Creates the debugger page's widgets and arranges them in a splitter: the listing and source view
 * share a stack on the left, runtime state and RAM share a tool box on the right. Widgets used
 * elsewhere are kept in members and also given object names, which the final connection of slots
 * by name depends on. The models, icons and most signal connections are added by the page after
 * setupUi returns.
 */
#include "VyASMDebuggerForm.h"

#include "QRamViewConfig.h"
#include "QRegisterViewConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCodeEditor.h>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBox>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Returns the widget with its own type, so that creating, naming and storing it fit in one
// statement.
template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A titled cell of the "Runtime" grid: the label and the selector (or tool
// buttons) above the view.
QVBoxLayout *cellLayout(QLabel *label, QWidget *tools, QWidget *view)
{
    // The layouts are made without a parent; each is adopted when it is added to another, the cell
    // itself when the caller puts it into the grid. The stretch pushes the tools to the right
    // edge.
    auto *header = new QHBoxLayout;
    header->addWidget(label);
    header->addStretch(1);
    if (tools)
        header->addWidget(tools);
    auto *cell = new QVBoxLayout;
    cell->addLayout(header);
    cell->addWidget(view);
    return cell;
}

} // namespace

// Expects a page without a layout and fills it once; every widget made here ends up below the page
// and is deleted with it.
void VyASMDebuggerForm::setupUi(QWidget *page)
{
    page->setObjectName(QStringLiteral("VyASMDebugger"));
    page->setWindowTitle(tr("Form"));
    page->resize(871, 655);
    auto *pageLayout = new QVBoxLayout(page);

    splitter = named(new QSplitter(Qt::Horizontal, page), "splitter");
    pageLayout->addWidget(splitter);

    // Left: the view selector above the listing and the source view.
    auto *codeSide = new QWidget(splitter);
    auto *codeLayout = new QVBoxLayout(codeSide);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    auto *selectorRow = new QHBoxLayout;
    label_5 = named(new QLabel(tr("View:"), codeSide), "label_5");
    codeViewCombo = named(new QComboBox(codeSide), "codeViewCombo");
    // The order of the entries has to match that of the pages added to stackedWidget, as the
    // page's code uses one index for both: 0 for the listing, 1 for the source.
    codeViewCombo->addItem(tr("Disassembly"));
    codeViewCombo->addItem(tr("Source Code"));
    codeViewCombo->setCurrentIndex(0);
    codeSwitchCheck = named(new QCheckBox(tr("Auto"), codeSide), "codeSwitchCheck");
    // While this is checked, each new instruction pointer switches the view to the source if a
    // range was found, else to the listing.
    codeSwitchCheck->setChecked(true);
    selectorRow->addWidget(label_5);
    selectorRow->addWidget(codeViewCombo);
    selectorRow->addWidget(codeSwitchCheck);
    selectorRow->addStretch(1);
    codeLayout->addLayout(selectorRow);

    stackedWidget = named(new QStackedWidget(codeSide), "stackedWidget");
    // Made without a parent; stackedWidget takes ownership when the page is added below. The same
    // holds for codePage and, with toolBox, for the two pages on the right.
    asmPage = named(new QWidget, "asmPage");
    auto *asmLayout = new QVBoxLayout(asmPage);
    asmLayout->setContentsMargins(0, 0, 0, 0);
    asmTable = named(new QTableView(asmPage), "asmTable");
    asmLayout->addWidget(asmTable);
    codePage = named(new QWidget, "codePage");
    auto *codePageLayout = new QVBoxLayout(codePage);
    codePageLayout->setContentsMargins(0, 0, 0, 0);
    codeEditor = named(new QCodeEditor(codePage), "codeEditor");
    // The highlight is remembered as text positions, which stay right only as long as nobody can
    // type into the view.
    codeEditor->setReadOnly(true);
    codePageLayout->addWidget(codeEditor);
    stackedWidget->addWidget(asmPage);
    stackedWidget->addWidget(codePage);
    stackedWidget->setCurrentIndex(1);
    codeLayout->addWidget(stackedWidget);

    // Right: runtime state and RAM.
    toolBox = named(new QToolBox(splitter), "toolBox");
    asmregPage = named(new QWidget, "asmregPage");
    auto *grid = new QGridLayout(asmregPage);

    label = named(new QLabel(tr("Registers"), asmregPage), "label");
    registersViewCfg = named(new QRegisterViewConfig(asmregPage), "registersViewCfg");
    registersView = named(new QTableView(asmregPage), "registersView");
    grid->addLayout(cellLayout(label, registersViewCfg, registersView), 0, 0);

    label_2 = named(new QLabel(tr("Stack"), asmregPage), "label_2");
    stackViewCfg = named(new QRegisterViewConfig(asmregPage), "stackViewCfg");
    stackView = named(new QTableView(asmregPage), "stackView");
    grid->addLayout(cellLayout(label_2, stackViewCfg, stackView), 0, 1);

    label_4 = named(new QLabel(tr("Miscellaneous"), asmregPage), "label_4");
    auto *treeTools = new QWidget(asmregPage);
    auto *treeToolsLayout = new QHBoxLayout(treeTools);
    // Without margins or spacing the two buttons sit close together, level with the label of their
    // cell.
    treeToolsLayout->setContentsMargins(0, 0, 0, 0);
    treeToolsLayout->setSpacing(0);
    runtimeExpandTool = named(new QToolButton(treeTools), "runtimeExpandTool");
    runtimeExpandTool->setText(QStringLiteral("..."));
    runtimeExpandTool->setToolTip(tr("Expand All"));
    runtimeCollapseTool = named(new QToolButton(treeTools), "runtimeCollapseTool");
    runtimeCollapseTool->setText(QStringLiteral("..."));
    runtimeCollapseTool->setToolTip(tr("Collapse All"));
    treeToolsLayout->addWidget(runtimeExpandTool);
    treeToolsLayout->addWidget(runtimeCollapseTool);
    runtimeTree = named(new QTreeView(asmregPage), "runtimeTree");
    grid->addLayout(cellLayout(label_4, treeTools, runtimeTree), 1, 0);

    label_3 = named(new QLabel(tr("Function Table"), asmregPage), "label_3");
    vtableViewCfg = named(new QRegisterViewConfig(asmregPage), "vtableViewCfg");
    vtableView = named(new QTableView(asmregPage), "vtableView");
    grid->addLayout(cellLayout(label_3, vtableViewCfg, vtableView), 1, 1);
    toolBox->addItem(asmregPage, tr("Runtime"));

    ramPage = named(new QWidget, "ramPage");
    auto *ramLayout = new QVBoxLayout(ramPage);
    auto *ramTools = new QHBoxLayout;
    ramViewCfg = named(new QRamViewConfig(ramPage), "ramViewCfg");
    ramSyncButton = named(new QPushButton(tr("Sync"), ramPage), "ramSyncButton");
    // The stretch gives the selector all the spare width and leaves the button at its natural
    // size.
    ramTools->addWidget(ramViewCfg, 1);
    ramTools->addWidget(ramSyncButton);
    ramLayout->addLayout(ramTools);
    ramView = named(new QTableView(ramPage), "ramView");
    ramLayout->addWidget(ramView);
    toolBox->addItem(ramPage, tr("RAM"));
    toolBox->setCurrentIndex(0);

    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    // Has to come last: it looks through the page's children for the object names in slots such as
    // on_ramSyncButton_clicked, and a widget created or named later would stay unconnected.
    QMetaObject::connectSlotsByName(page);
}
