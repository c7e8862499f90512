/*
 * Joins three checkable buttons in an exclusive group and hides the middle one when only two
 * labels are given. A user's click is reported through stateChanged, while every change of the
 * checked button, by click or by code, passes through intStateChange() to stateToggled and, with
 * two states, toggled. The number of labels passed to setLabels() decides the mode, which
 * setState() and intStateChange() then consult.
 */
#include "QPushSwitch.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>

namespace {
// Only the outer corners are rounded and there is no right border, so the button runs into its
// neighbour. The pressed gradient is green at the outer edge and fades inwards.
const char leftStyle[] =
    "QPushButton{background-color: #858585; border-color: white; border-style: solid;"
    "border-top-width: 1px; border-right-width: 0px; border-bottom-width: 1px; "
    "border-left-width: 1px;color: #DDDDDD;border-top-left-radius: 2px; "
    "border-top-right-radius: 0px;border-bottom-right-radius: 0px; "
    "border-bottom-left-radius: 2px;padding:4px}"
    "QPushButton:checked{background-color: #A9D15F; color: black;}"
    "QPushButton:pressed{color: black; background-color:qlineargradient(x1:0, y1:0, x2:1, "
    "y2:0, stop:0 #A9D15F, stop:1 #858585);}";
// No side borders and no rounding, since this button has a neighbour on both sides; its pressed
// gradient is brightest in the centre.
const char midStyle[] =
    "QPushButton{background-color: #858585; border-color: white; border-style: solid;"
    "border-top-width: 1px; border-right-width: 0px; border-bottom-width: 1px; "
    "border-left-width: 0px;border-radius: 0px; padding:4px}"
    "QPushButton:checked{background-color: #A9D15F; color: black;}"
    "QPushButton:pressed{color: black; background-color:qlineargradient(x1:0, y1:0, x2:1, "
    "y2:0,stop:0 #858585, stop:0.5 #A9D15F, stop: 1 #858585);}";
// Mirror image of the left style: the right border and right corners close the row, and the
// gradient runs the other way.
const char rightStyle[] =
    "QPushButton{background-color: #858585; border-color: white; border-style: solid;"
    "border-top-width: 1px; border-right-width: 1px; border-bottom-width: 1px; "
    "border-left-width: 0px;border-top-left-radius: 0px; border-top-right-radius: 2px;"
    "border-bottom-right-radius: 2px; border-bottom-left-radius: 0px;padding:4px}"
    "QPushButton:checked{background-color: #A9D15F; color: black;}"
    "QPushButton:pressed{color: black; background-color:qlineargradient(x1:0, y1:0, x2:1, "
    "y2:0, stop:1 #A9D15F, stop:0 #858585);}";
} // namespace

QPushSwitch::QPushSwitch(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    // Checked before any signal is connected, so construction reports no change of state.
    leftButton->setChecked(true);

    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    // The ids do not follow the order on screen, which is 0, 2, 1. This way off and on keep the
    // ids 0 and 1 whether or not the middle button is shown.
    m_group->addButton(leftButton, 0);
    m_group->addButton(midButton, 2);
    m_group->addButton(rightButton, 1);
    connect(m_group, &QButtonGroup::idClicked, this,
            &QPushSwitch::stateChanged);
    connect(m_group, &QButtonGroup::idToggled, this,
            &QPushSwitch::intStateChange);

    leftButton->setStyleSheet(QLatin1String(leftStyle));
    midButton->setStyleSheet(QLatin1String(midStyle));
    rightButton->setStyleSheet(QLatin1String(rightStyle));

    setLabels({tr("Off"), tr("On")});
}

void QPushSwitch::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("QPushSwitch"));
    resize(315, 32);
    setWindowTitle(QStringLiteral("QPushSwitch"));
    // The leading dot restricts the rule to plain QWidget objects, so the buttons are not
    // affected.
    setStyleSheet(QStringLiteral(".QWidget{background-color: transparent; border: 0px;}"));

    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // Without spacing the buttons touch and look like one control.
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(1, 1, 1, 1);

    // Each call appends to the layout, so the order of the calls below is the order from left to
    // right.
    const auto makeButton = [this](const char *name) {
        auto *button = new QPushButton(this);
        button->setObjectName(QLatin1String(name));
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        button->setText(QStringLiteral("PushButton"));
        horizontalLayout->addWidget(button);
        return button;
    };
    leftButton = makeButton("leftButton");
    midButton = makeButton("midButton");
    rightButton = makeButton("rightButton");

    QMetaObject::connectSlotsByName(this);
}

void QPushSwitch::setLabels(const QStringList &labels)
{
    const QFontMetrics metrics(font());
    const auto textWidth = [&metrics](const QString &text) {
        return metrics.size(Qt::TextSingleLine, text).width();
    };

    // Any count other than two or three leaves the labels and the mode as they were.
    if (labels.size() == 2) {
        m_mode = 0;
        midButton->hide();
        // A hidden button must not stay checked, or no visible button would be down. The mode is
        // already 0 here, so this move also emits toggled(false).
        if (midButton->isChecked())
            leftButton->setChecked(true);
        leftButton->setText(labels.at(0));
        rightButton->setText(labels.at(1));
        // Both buttons get the width of the wider label, so "Off" and "On" have the same minimum.
        const int width = qMax(textWidth(labels.at(0)), textWidth(labels.at(1)));
        leftButton->setMinimumWidth(width);
        rightButton->setMinimumWidth(width);
    } else if (labels.size() == 3) {
        m_mode = 1;
        midButton->show();
        leftButton->setText(labels.at(0));
        midButton->setText(labels.at(1));
        rightButton->setText(labels.at(2));
        // The outer buttons share one minimum width; the middle one is sized by its own label.
        const int width = qMax(textWidth(labels.at(0)), textWidth(labels.at(2)));
        leftButton->setMinimumWidth(width);
        rightButton->setMinimumWidth(width);
        midButton->setMinimumWidth(textWidth(labels.at(1)));
    }
    adjustSize();
}

bool QPushSwitch::isChecked() const
{
    // True for the right button alone: with three states, the middle state 2 reads as false, just
    // like 0.
    return rightButton->isChecked();
}

int QPushSwitch::state() const
{
    return m_group->checkedId();
}

void QPushSwitch::setState(int state)
{
    switch (state) {
    case 0:
        leftButton->setChecked(true);
        break;
    case 1:
        rightButton->setChecked(true);
        break;
    case 2:
        // State 2 is ignored while the middle button is hidden.
        if (m_mode == 1)
            midButton->setChecked(true);
        break;
    default:
        break;
    }
}

// Switching off checks the left button instead of unchecking the right one, because an exclusive
// group does not let its checked button be unchecked directly.
void QPushSwitch::setChecked(bool on)
{
    (on ? rightButton : leftButton)->setChecked(true);
}

void QPushSwitch::intStateChange()
{
    // The group reports both the button going up and the one going down. Asking it for the checked
    // id gives the new state in both cases.
    const int checked = m_group->checkedId();
    emit stateToggled(checked);
    // A bool cannot express a third state, so toggled is limited to two-state mode.
    if (m_mode == 0)
        emit toggled(checked == 1);
}
