/*
 * Lays the widget over another one: start() takes on its size and position and watches it through
 * an event filter, eventFilter() copies later resizes, and stop() hides the cover and removes the
 * filter.
 */
#include "QCoverWidget.h"

#include <QEvent>
#include <QResizeEvent>

QCoverWidget::QCoverWidget(QWidget *parent)
    : QWidget(parent, Qt::WindowStaysOnTopHint)
{
    hide();
}

void QCoverWidget::start(QWidget *bg)
{
    m_covered = bg;
    if (bg) {
        resize(bg->size());
        // Goes through global coordinates because the two widgets may have different parents.
        const QPoint corner = bg->mapToGlobal(QPoint(0, 0));
        move(parentWidget() ? parentWidget()->mapFromGlobal(corner) : corner);
        bg->installEventFilter(this);
    }
    show();
}

void QCoverWidget::stop()
{
    hide();
    if (m_covered) {
        m_covered->removeEventFilter(this);
        m_covered = nullptr;
    }
}

bool QCoverWidget::eventFilter(QObject *obj, QEvent *event)
{
    if (obj == m_covered && event->type() == QEvent::Resize)
        resize(static_cast<QResizeEvent *>(event)->size());
    // False lets the covered widget still handle the event.
    return false;
}
