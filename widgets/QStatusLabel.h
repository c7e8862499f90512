#pragma once

#include "QMaterialIcon.h"

#include <QLabel>

// A status bar icon: one Material Icons glyph in a colour preset, with a tool tip.
class QStatusLabel : public QLabel
{
public:
    explicit QStatusLabel(QWidget *parent = nullptr);

    void setStatus(const QString &iconName, QMaterialIcon::Color color,
                   const QString &toolTip = QString());
    // The same with the preset given by its number (0 Base .. 4 Error).
    void setStatus(const QString &iconName, int color, const QString &toolTip = QString());
    void setStatusPixmap(const QPixmap &pixmap);
    void clearStatus();

    int iconSize() const { return m_iconSize; }
    // Size in pixels (square) of the icons shown from now on.
    void setIconSize(int size) { m_iconSize = size; }

private:
    int m_iconSize = 22;
};
