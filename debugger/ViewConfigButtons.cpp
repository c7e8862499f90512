/*
 * Turns an array of button descriptions into a row of checkable tool buttons owned by one widget,
 * and returns the exclusive group through which a caller learns the chosen id.
 */
#include "ViewConfigButtons.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace ViewConfigButtons {

QButtonGroup *build(QWidget *owner, const Button *buttons, int count, int checkedId,
                    bool leadingSpacer)
{
    auto *layout = new QHBoxLayout(owner);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    if (leadingSpacer)
        layout->addStretch(1);
    auto *group = new QButtonGroup(owner);
    group->setExclusive(true);
    for (int i = 0; i < count; ++i) {
        auto *button = new QToolButton(owner);
        button->setObjectName(QString::fromLatin1(buttons[i].objectName));
        button->setText(QString::fromLatin1(buttons[i].text));
        button->setToolTip(buttons[i].toolTip);
        button->setCheckable(true);
        // A checkedId that matches no entry leaves the whole row unchecked at first.
        button->setChecked(buttons[i].id == checkedId);
        group->addButton(button, buttons[i].id);
        layout->addWidget(button);
    }
    return group;
}

} // namespace ViewConfigButtons
