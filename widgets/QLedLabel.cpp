/*
 * Paints a lamp from the on flag and colour that setOn() and setOff() store before asking for a
 * repaint. The frame colour is picked once, at construction.
 */
#include "QLedLabel.h"

#include "DarkMode.h"

#include <QPaintEvent>
#include <QPainter>

QLedLabel::QLedLabel(QWidget *parent)
    : QWidget(parent)
    , m_frameColor(isDarkMode() ? Qt::white : Qt::black)
{
}

void QLedLabel::setOn(const QString &colorName, const QString &toolTip)
{
    m_ledColor = QColor(colorName);
    setToolTip(toolTip);
    // The signal reports only a change between on and off; a new colour on a lit lamp just
    // repaints.
    if (!m_on) {
        m_on = true;
        emit stateChanged(true);
    }
    update();
}

void QLedLabel::setOff()
{
    if (m_on) {
        m_on = false;
        emit stateChanged(false);
    }
    setToolTip(QString());
    update();
}

void QLedLabel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (!m_on) {
        painter.fillRect(event->rect(), Qt::black);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_frameColor, 1));
    painter.setBrush(m_ledColor);
    // The lamp fills the smaller side, less the pen, around the integer centre.
    const int diameter = qMax(0, qMin(width(), height()) - 2);
    // At 20 by 16 the diameter is 14 and the centre (9, 7).
    const QPoint centre((width() - 1) / 2, (height() - 1) / 2);
    painter.drawEllipse(QPointF(centre), diameter / 2.0, diameter / 2.0);
}
