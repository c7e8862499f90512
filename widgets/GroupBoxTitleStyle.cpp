#include "GroupBoxTitleStyle.h"

#include <QApplication>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>

QRect GroupBoxTitleStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                         SubControl subControl, const QWidget *widget) const
{
    QRect rect = QProxyStyle::subControlRect(control, option, subControl, widget);
    if (control != CC_GroupBox || subControl != SC_GroupBoxLabel)
        return rect;
    if (const auto *groupBox = qstyleoption_cast<const QStyleOptionGroupBox *>(option)) {
        // The base styles add two pixels around the ink; keep them.
        const int needed = groupBox->fontMetrics.horizontalAdvance(groupBox->text) + 2;
        if (rect.width() < needed)
            rect.setWidth(needed);
    }
    return rect;
}

void fitGroupBoxTitles()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // An application style sheet hides the style it draws on: set it aside
    // while the style is wrapped, then put it back over the wrapped style.
    const QString styleSheet = qApp->styleSheet();
    if (!styleSheet.isEmpty())
        qApp->setStyleSheet(QString());
    QStyle *current = QApplication::style();
    if (current && !qobject_cast<GroupBoxTitleStyle *>(current)) {
        // The proxy owns its base, so it gets a fresh instance of the same style.
        if (QStyle *base = QStyleFactory::create(current->objectName())) {
            auto *wrapped = new GroupBoxTitleStyle(base);
            wrapped->setObjectName(base->objectName()); // still known by its base's name
            QApplication::setStyle(wrapped);
        }
    }
    if (!styleSheet.isEmpty())
        qApp->setStyleSheet(styleSheet);
}
