/*
 * Builds a panel whose title bar shows or hides a content frame. The hidden flag of that frame is
 * the fold state; the check box and the arrow icon are set to follow it. fold(), unfold() and the
 * tool button all go through on_foldTool_clicked(), which hands over to on_foldCheck_clicked(),
 * the place where the frame is switched.
 */
#include "QFoldWidget.h"

#include "QMaterialIcon.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

QFoldWidget::QFoldWidget(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    // Needs the widgets from setupUi(). It also ticks the check box, since the panel starts
    // unfolded.
    setCheckable(false);
    QMaterialIcon::instance()->setButtonIcon(QStringLiteral("expand_less"), foldTool);
    containerLayout = new QVBoxLayout(widgetContainer);
    foldTool->setStyleSheet(QStringLiteral("QToolButton{border:none;background-color:transparent;}"));
    titleLabel->setStyleSheet(QStringLiteral("QLabel{color:black;background-color:transparent;}"));
}

void QFoldWidget::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("QFoldWidget"));
    resize(400, 300);
    // Maximum keeps the panel from growing past its size hint, so a folded panel gives its space
    // back to the surrounding layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setWindowTitle(tr("Form"));

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(3, 3, 3, 3);

    titleBar = new QFrame(this);
    titleBar->setObjectName(QStringLiteral("titleBar"));
    titleBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    titleBar->setFrameShape(QFrame::NoFrame);
    titleBar->setFrameShadow(QFrame::Plain);

    horizontalLayout = new QHBoxLayout(titleBar);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(2);
    horizontalLayout->setContentsMargins(1, 3, 1, 0);

    foldTool = new QToolButton(titleBar);
    foldTool->setObjectName(QStringLiteral("foldTool"));
    foldTool->setText(QStringLiteral("..."));
    horizontalLayout->addWidget(foldTool);

    foldCheck = new QCheckBox(titleBar);
    foldCheck->setObjectName(QStringLiteral("foldCheck"));
    horizontalLayout->addWidget(foldCheck);

    titleLabel = new QLabel(titleBar);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setText(tr("Title"));
    horizontalLayout->addWidget(titleLabel);

    verticalLayout->addWidget(titleBar);

    widgetContainer = new QFrame(this);
    widgetContainer->setObjectName(QStringLiteral("widgetContainer"));
    widgetContainer->setFrameShape(QFrame::NoFrame);
    widgetContainer->setFrameShadow(QFrame::Plain);
    verticalLayout->addWidget(widgetContainer);

    // Slots are found by object name, so renaming foldTool or foldCheck means renaming their slots
    // as well.
    QMetaObject::connectSlotsByName(this);
}

void QFoldWidget::setCheckable(bool on)
{
    foldTool->setVisible(!on);
    titleLabel->setVisible(!on);
    foldCheck->setVisible(on);
    foldCheck->setChecked(!isFolded());
}

bool QFoldWidget::isFolded() const
{
    // isHidden() reports only an explicit hide. isVisible() would also be false while the panel
    // itself is not yet on screen, and the panel would then count as folded.
    return widgetContainer->isHidden();
}

bool QFoldWidget::isChecked() const
{
    return foldCheck->isChecked();
}

void QFoldWidget::setTitle(const QString &title)
{
    titleLabel->setText(title);
    // Both widgets get the title because setCheckable() shows just one of them and may be called
    // before or after this.
    foldCheck->setText(title);
}

QString QFoldWidget::title() const
{
    return titleLabel->text();
}

void QFoldWidget::setWidget(QWidget *widget)
{
    // The layout makes the container the widget's parent.
    containerLayout->addWidget(widget);
}

void QFoldWidget::fold()
{
    // The slot toggles, so the test makes a repeated fold() do nothing.
    if (!isFolded())
        on_foldTool_clicked();
}

void QFoldWidget::unfold()
{
    if (isFolded())
        on_foldTool_clicked();
}

void QFoldWidget::on_foldCheck_clicked(bool on)
{
    widgetContainer->setVisible(on);
    // setChecked() does not emit clicked(), so this cannot call the slot again.
    foldCheck->setChecked(on);
    QMaterialIcon::instance()->setButtonIcon(
        on ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), foldTool);
}

void QFoldWidget::on_foldTool_clicked()
{
    // The present hidden state is the new visible state: a folded panel gives true, which shows
    // the frame, ticks the box and sets the expand_less icon.
    const bool hidden = isFolded();
    foldCheck->setChecked(hidden);
    on_foldCheck_clicked(hidden);
}
