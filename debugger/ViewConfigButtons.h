#pragma once

#include <QString>

class QButtonGroup;
class QWidget;

// Builds the format selectors' row: checkable tool buttons in one horizontal
// layout without spacing, in an exclusive group whose ids are the formats.
namespace ViewConfigButtons {

struct Button
{
    const char *objectName;
    const char *text;
    QString toolTip;
    int id;
};

QButtonGroup *build(QWidget *owner, const Button *buttons, int count, int checkedId,
                    bool leadingSpacer);

} // namespace ViewConfigButtons
