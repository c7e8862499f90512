/*
 * Drives a segmented selector from four pieces of state: the items, their enabled flags, the
 * current index and the highlight's x position in pixels. A click goes through indexAt() to
 * setCurrentIndex(), which announces the choice and starts the animation; each animation step
 * calls setSlider(), and paintEvent() draws the highlight wherever the slider stands. An index or
 * slider of -1 means that nothing is selected.
 */
#include "QModeWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QRadialGradient>

QModeWidget::QModeWidget(QWidget *parent)
    : QWidget(parent)
{
    // The animation finds its target by the property name "slider", so the name must match the
    // Q_PROPERTY in the header.
    m_animation = new QPropertyAnimation(this, "slider", this);
    m_animation->setDuration(500);
    m_animation->setLoopCount(1);
    setMinimumHeight(32);
    setAttribute(Qt::WA_TranslucentBackground);
}

void QModeWidget::setItems(const QStringList &items)
{
    m_animation->stop();
    m_items = items;
    // One flag per item: other methods check an index against m_items and then use it on
    // m_enabled, so the two must keep equal sizes.
    m_enabled = QVector<bool>(items.size(), true);
    m_current = -1;
    m_slider = -1;
    update();
}

bool QModeWidget::isItemEnabled(int i) const
{
    return i >= 0 && i < m_enabled.size() && m_enabled.at(i);
}

void QModeWidget::setColors(const QColor &base, const QColor &highlight)
{
    m_base = base;
    m_highlight = highlight;
    update();
}

QColor QModeWidget::itemTextColor(bool selectable) const
{
    // The weights add up to 32, so 4064 is a weighted mean of 127. Pure red gives 2805 and counts
    // as dark, pure green gives 4080 and counts as light.
    const int luminance = 11 * m_base.red() + 16 * m_base.green() + 5 * m_base.blue();
    const bool dark = luminance < 4064;
    if (selectable)
        return dark ? QColor(Qt::white) : QColor(Qt::black);
    return dark ? QColor(0xcc, 0xcc, 0xcc) : QColor(0x44, 0x44, 0x44);
}

void QModeWidget::setSlider(int x)
{
    m_slider = x;
    repaint();
}

int QModeWidget::segmentWidth() const
{
    // Integer division drops the remainder: 100 pixels for 3 items gives 33 each and leaves one
    // pixel over at the right.
    return m_items.isEmpty() ? width() : width() / m_items.size();
}

void QModeWidget::animateTo(int x)
{
    m_animation->stop();
    m_animation->setStartValue(m_slider);
    m_animation->setEndValue(x);
    m_animation->start();
}

void QModeWidget::setCurrentIndex(int i)
{
    if (i < 0 || i >= m_items.size())
        return;
    // Selecting an item also enables it, so callers that must respect a disabled item have to test
    // it first, as mousePressEvent() does.
    m_enabled[i] = true;
    m_current = i;
    emit clicked(i);
    animateTo(itemRect(i).left());
}

void QModeWidget::enableAll()
{
    m_enabled.fill(true);
    if (m_current < 0 && !m_items.isEmpty()) {
        // A running animation would overwrite the slider position set next.
        m_animation->stop();
        setSlider(0);
        setCurrentIndex(0);
    }
    update();
}

void QModeWidget::enableItem(int i)
{
    if (i < 0 || i >= m_items.size())
        return;
    m_enabled[i] = true;
    if (m_current < 0) {
        // Starts the slide at the left edge instead of at the hidden position -1.
        setSlider(0);
        setCurrentIndex(i);
    }
}

void QModeWidget::clearSelection()
{
    m_animation->stop();
    m_current = -1;
    m_slider = -1;
    repaint();
}

void QModeWidget::disableItem(int i)
{
    if (i < 0 || i >= m_items.size())
        return;
    m_enabled[i] = false;
    if (i != m_current) {
        update();
        return;
    }
    // The selection moves to the nearest enabled item below, and only then to one above. With
    // items 0 to 3 and item 1 disabled, disabling the current item 2 selects 0, not 3.
    for (int below = i - 1; below >= 0; --below) {
        if (m_enabled.at(below)) {
            setCurrentIndex(below);
            return;
        }
    }
    for (int above = i + 1; above < m_items.size(); ++above) {
        if (m_enabled.at(above)) {
            setCurrentIndex(above);
            return;
        }
    }
    clearSelection();
}

QRect QModeWidget::itemRect(int i) const
{
    if (m_items.isEmpty())
        return rect();
    const int w = segmentWidth();
    // Both corners are inclusive: with w = 50, item 1 spans x 51 to 98, which leaves a one pixel
    // margin on each side.
    return QRect(QPoint(i * w + 1, 1), QPoint(i * w + w - 2, height() - 2));
}

int QModeWidget::indexAt(QPoint p) const
{
    if (m_items.isEmpty())
        return -1;
    const int w = segmentWidth();
    const int last = m_items.size() - 1;
    // The leftover pixels belong to the last segment: at width 100 with 3 items, x = 99 would
    // otherwise give index 3. Testing w first also avoids a division by zero when there are more
    // items than pixels.
    if (w <= 0 || p.x() >= last * w)
        return last;
    return qMax(0, p.x() / w);
}

void QModeWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int index = indexAt(event->localPos().toPoint());
    if (index >= 0 && index != m_current && isItemEnabled(index))
        setCurrentIndex(index);
    event->accept();
}

void QModeWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);

    painter.setBrush(isEnabled() ? QBrush(m_base) : QBrush(Qt::transparent));
    painter.drawRoundedRect(rect(), 4, 4, Qt::AbsoluteSize);

    if (m_slider >= 0) {
        const int w = segmentWidth();
        // Placed from the slider, not from the current item, so it can be drawn between two
        // segments during a slide.
        const QRectF highlight(m_slider + 1, 1, w - 2, height() - 2);
        painter.setPen(QPen(Qt::white));
        if (isEnabled()) {
            QRadialGradient gradient(highlight.center(), highlight.width() / 2);
            gradient.setColorAt(0, m_highlight);
            gradient.setColorAt(1, m_base);
            painter.setBrush(gradient);
        } else {
            painter.setBrush(Qt::transparent);
        }
        painter.drawRoundedRect(highlight, 2, 2, Qt::AbsoluteSize);
    }

    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < m_items.size(); ++i) {
        painter.setPen(itemTextColor(isEnabled() && isItemEnabled(i)));
        QFont itemFont = font();
        itemFont.setWeight(i == m_current ? QFont::Bold : QFont::Normal);
        painter.setFont(itemFont);
        painter.drawText(itemRect(i), Qt::AlignCenter | Qt::TextWordWrap, m_items.at(i));
    }
}

void QModeWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The slider is a pixel position, so a new width makes it stale. Going from 400 to 800 pixels
    // with 4 items, item 2 moves from x 201 to 401.
    if (m_current >= 0)
        animateTo(itemRect(m_current).left());
}
