/*
 * Holds a list of layout items and positions them whenever Qt hands the layout a rectangle.
 * setGeometry() passes it to placeItems(), which takes off the margins, settles the spacings and
 * chooses one or two columns from the remaining width. Item heights come from their size hints and
 * are not squeezed to fit, so the rows may run past the bottom of the rectangle.
 */
#include "FlowLayout.h"

#include <QApplication>
#include <QWidget>

// Negative spacings are kept as they are and resolved at each use, so they follow the parent's
// current style.
FlowLayout::FlowLayout(QWidget *parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent)
    , m_hSpace(hSpacing)
    , m_vSpace(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::FlowLayout(int margin, int hSpacing, int vSpacing)
    : m_hSpace(hSpacing)
    , m_vSpace(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

// The layout owns its items. takeAt(0) returns null once the list is empty, which ends the loop.
FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return m_items.size();
}

// value() gives null for an index out of range, as Qt expects when it walks a layout until no item
// is left.
QLayoutItem *FlowLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return Qt::Vertical;
}

bool FlowLayout::hasHeightForWidth() const
{
    return false;
}

int FlowLayout::heightForWidth(int) const
{
    return -1;
}

// Takes the largest width and the largest height separately, not the height of the stack: items of
// 100x40 and 80x60 give 100x60 plus margins.
QSize FlowLayout::minimumSize() const
{
    QSize size(-1, -1);
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    placeItems(rect);
}

int FlowLayout::horizontalSpacing() const
{
    return m_hSpace >= 0 ? m_hSpace : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::verticalSpacing() const
{
    return m_vSpace >= 0 ? m_vSpace : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

// Returns -1 when there is no parent to ask; a style may also answer -1. placeItems() then asks
// the application's style for a spacing between two group boxes.
int FlowLayout::smartSpacing(QStyle::PixelMetric metric) const
{
    QObject *owner = parent();
    if (!owner)
        return -1;
    if (owner->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(owner);
        return widget->style()->pixelMetric(metric, nullptr, widget);
    }
    // A layout's parent is either a widget or another layout, so the cast holds here.
    return static_cast<QLayout *>(owner)->spacing();
}

void FlowLayout::placeItems(const QRect &rect) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int x0 = area.x();
    const int y0 = area.y();
    const int w = area.width();

    int hs = horizontalSpacing();
    if (hs == -1)
        hs = QApplication::style()->layoutSpacing(QSizePolicy::GroupBox, QSizePolicy::GroupBox,
                                                  Qt::Horizontal);
    int vs = verticalSpacing();
    if (vs == -1)
        vs = QApplication::style()->layoutSpacing(QSizePolicy::GroupBox, QSizePolicy::GroupBox,
                                                  Qt::Vertical);

    // At a width of 1200 with a spacing of 6, each column is (1200 - 6) / 2 = 597 wide and the
    // right one starts 603 after the left.
    if (w >= twoColumnWidth) {
        const int column = (w - hs) / 2;
        int rowTop = y0;
        for (int i = 0; i < m_items.size(); i += 2) {
            // A row is as tall as its taller item, so the rows never overlap.
            int rowHeight = 0;
            // The bound covers an odd count: with five items the last row holds only item 4, on
            // the left.
            for (int j = i; j < qMin(i + 2, m_items.size()); ++j) {
                const int height = m_items.at(j)->sizeHint().height();
                const int left = (j % 2 == 0) ? x0 : x0 + column + hs;
                m_items.at(j)->setGeometry(QRect(left, rowTop, column, height));
                rowHeight = qMax(rowHeight, height);
            }
            rowTop += rowHeight + vs;
        }
        return;
    }

    int rowTop = y0;
    for (QLayoutItem *item : m_items) {
        const QSize hint = item->sizeHint();
        // In one column an item keeps its hinted width and is not stretched to the area.
        item->setGeometry(QRect(QPoint(x0, rowTop), hint));
        rowTop += hint.height() + vs;
    }
}
