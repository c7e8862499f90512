/*
 * Renders a named icon, or scales a given pixmap, to the label's icon size and shows it as the
 * label's pixmap.
 */
#include "QStatusLabel.h"

QStatusLabel::QStatusLabel(QWidget *parent)
    : QLabel(parent, Qt::WindowFlags())
{
}

void QStatusLabel::setStatus(const QString &iconName, QMaterialIcon::Color color,
                             const QString &toolTip)
{
    QMaterialIcon *icons = QMaterialIcon::instance();
    const QIcon icon = icons->icon(iconName, icons->color(color));
    setPixmap(icon.pixmap(QSize(m_iconSize, m_iconSize), QIcon::Active, QIcon::Off));
    // An empty tool tip keeps the previous one.
    if (!toolTip.isEmpty())
        setToolTip(toolTip);
}

void QStatusLabel::setStatus(const QString &iconName, int color, const QString &toolTip)
{
    setStatus(iconName, static_cast<QMaterialIcon::Color>(color), toolTip);
}

void QStatusLabel::setStatusPixmap(const QPixmap &pixmap)
{
    // The longer side fills the square: at size 22, a 44x22 pixmap becomes 22x11.
    setPixmap(pixmap.scaled(m_iconSize, m_iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void QStatusLabel::clearStatus()
{
    setPixmap(QPixmap());
}
