/*
 * Builds the widget tree of a project page in one call and stores the widgets and layouts in the
 * form's members, which are null until then. From top to bottom the window gets a control row, a
 * code editor and a find/replace panel, stacked in one vertical layout. Small local helpers give
 * tool buttons, push buttons and row labels their shared look and their object names. The widgets
 * are all created with a parent, so Qt deletes them together with the window and the form frees
 * nothing itself.
 */
#include "ZorvProjectWindowForm.h"

#include "QCodeEditor.h"
#include "QToolLineEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The text goes in unescaped, so a tip containing < or & would be read as markup. Being rich text,
// a long tip is wrapped by Qt, which keeps a plain one on a single line.
QString richTip(const QString &text)
{
    return QStringLiteral("<html><head/><body><p>") + text + QStringLiteral("</p></body></html>");
}

// The "..." is what the button shows as long as it has neither an icon nor another text. The name
// is read as Latin-1, so keep it to plain ASCII.
QToolButton *toolButton(QWidget *parent, const char *name, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setText(QStringLiteral("..."));
    button->setToolTip(richTip(tip));
    return button;
}

// Maximum makes the size hint the upper limit of the width, so spare room in a row goes to its
// other columns instead of stretching the button.
QPushButton *fixedButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return button;
}

// Same width rule as fixedButton, but the height may grow with the row.
QLabel *rowLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    return label;
}

} // namespace

// Call this once per window and before using any member: a second call would create a second set
// of widgets and overwrite the pointers to the first. The window must not have a layout yet,
// because Qt does not replace an existing one.
void ZorvProjectWindowForm::setupUi(QWidget *window)
{
    // A name the caller has already given is kept.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("ZorvProjectWindow"));
    window->resize(932, 655);
    window->setWindowTitle(tr("Form"));

    // Passing the window to the constructor installs the layout on it. The zero margins let the
    // editor reach the window's edges.
    verticalLayout = new QVBoxLayout(window);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    controlWidget = new QWidget(window);
    controlWidget->setObjectName(QStringLiteral("controlWidget"));
    controlLayout = new QHBoxLayout(controlWidget);
    // Keeps the left and right margins the layout came with and drops the top and bottom ones, so
    // the row is no taller than its widgets.
    const QMargins margins = controlLayout->contentsMargins();
    controlLayout->setContentsMargins(margins.left(), 0, margins.right(), 0);

    projectNameLabel = new QLabel(QStringLiteral("---"), controlWidget);
    projectNameLabel->setObjectName(QStringLiteral("projectNameLabel"));
    codeSelectorCombo = new QComboBox(controlWidget);
    codeSelectorCombo->setObjectName(QStringLiteral("codeSelectorCombo"));
    codeSelectorCombo->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    codeSaveTool = toolButton(controlWidget, "codeSaveTool", tr("Save current file"));
    codeNewTool = toolButton(controlWidget, "codeNewTool", tr("Add a new file to the project"));
    codeAddTool = toolButton(controlWidget, "codeAddTool", tr("Add an existing file to the project"));
    codeRemoveTool = toolButton(controlWidget, "codeRemoveTool", tr("Remove current file from the project"));
    projectBspButton = toolButton(controlWidget, "projectBspButton", tr("Show board support package table"));
    projectButton = toolButton(controlWidget, "projectButton", tr("Project options"));
    // Clears the "..." set by the helper. InstantPopup opens the button's menu on press, without
    // the delay of the default mode; the menu itself is not set here.
    projectButton->setText(QString());
    projectButton->setPopupMode(QToolButton::InstantPopup);
    projectButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The casts give the braced list a single element type, which the loop needs to deduce it. The
    // list order is the order on screen, left to right.
    for (QWidget *widget : {static_cast<QWidget *>(projectNameLabel), static_cast<QWidget *>(codeSelectorCombo),
                            static_cast<QWidget *>(codeSaveTool), static_cast<QWidget *>(codeNewTool),
                            static_cast<QWidget *>(codeAddTool), static_cast<QWidget *>(codeRemoveTool),
                            static_cast<QWidget *>(projectBspButton), static_cast<QWidget *>(projectButton)})
        controlLayout->addWidget(widget);
    // Takes up spare width so the buttons stay together on the left. The layout owns the item.
    controlLayout->addItem(new QSpacerItem(352, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addWidget(controlWidget);

    codeEditor = new QCodeEditor(window);
    codeEditor->setObjectName(QStringLiteral("codeEditor"));
    verticalLayout->addWidget(codeEditor);

    codeFindReplaceWidget = new QWidget(window);
    codeFindReplaceWidget->setObjectName(QStringLiteral("codeFindReplaceWidget"));
    gridLayout_2 = new QGridLayout(codeFindReplaceWidget);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    label_6 = rowLabel(codeFindReplaceWidget, "label_6", tr("Find:"));
    codeFindEdit = new QToolLineEdit(codeFindReplaceWidget, QToolLineEdit::Clear);
    codeFindEdit->setObjectName(QStringLiteral("codeFindEdit"));
    codeFindPrevButton = fixedButton(codeFindReplaceWidget, "codeFindPrevButton", tr("Previous"));
    codeFindNextButton = fixedButton(codeFindReplaceWidget, "codeFindNextButton", tr("Next"));
    codeFindCaseCheck = new QCheckBox(tr("Match case"), codeFindReplaceWidget);
    codeFindCaseCheck->setObjectName(QStringLiteral("codeFindCaseCheck"));
    label_7 = rowLabel(codeFindReplaceWidget, "label_7", tr("Replace:"));
    codeReplaceEdit = new QToolLineEdit(codeFindReplaceWidget, QToolLineEdit::Clear);
    codeReplaceEdit->setObjectName(QStringLiteral("codeReplaceEdit"));
    codeReplaceButton = fixedButton(codeFindReplaceWidget, "codeReplaceButton", tr("Replace"));
    codeReplaceAllButton = fixedButton(codeFindReplaceWidget, "codeReplaceAllButton", tr("Replace All"));
    // Both line edits span columns 1 and 2, which keeps the buttons of the two rows aligned in
    // columns 3 and 4.
    gridLayout_2->addWidget(label_6, 0, 0);
    gridLayout_2->addWidget(codeFindEdit, 0, 1, 1, 2);
    gridLayout_2->addWidget(codeFindPrevButton, 0, 3);
    gridLayout_2->addWidget(codeFindNextButton, 0, 4);
    gridLayout_2->addWidget(codeFindCaseCheck, 0, 5);
    gridLayout_2->addWidget(label_7, 1, 0);
    gridLayout_2->addWidget(codeReplaceEdit, 1, 1, 1, 2);
    gridLayout_2->addWidget(codeReplaceButton, 1, 3);
    gridLayout_2->addWidget(codeReplaceAllButton, 1, 4);
    verticalLayout->addWidget(codeFindReplaceWidget);

    // Each call places its second widget right after its first, so the calls must form a chain in
    // this order. Tab reaches Next before Previous, although Previous stands to the left in the
    // grid.
    QWidget::setTabOrder(codeSaveTool, codeNewTool);
    QWidget::setTabOrder(codeNewTool, codeAddTool);
    QWidget::setTabOrder(codeAddTool, codeRemoveTool);
    QWidget::setTabOrder(codeRemoveTool, codeEditor);
    QWidget::setTabOrder(codeEditor, codeFindEdit);
    QWidget::setTabOrder(codeFindEdit, codeReplaceEdit);
    QWidget::setTabOrder(codeReplaceEdit, codeFindNextButton);
    QWidget::setTabOrder(codeFindNextButton, codeFindPrevButton);
    QWidget::setTabOrder(codeFindPrevButton, codeReplaceButton);
    QWidget::setTabOrder(codeReplaceButton, codeReplaceAllButton);
    QWidget::setTabOrder(codeReplaceAllButton, codeFindCaseCheck);
}
