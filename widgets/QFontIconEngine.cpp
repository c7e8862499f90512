/*
 * Draws an icon as a single text character in a given font. pixmap() prepares a transparent image
 * and leaves the drawing to paint(), which picks the colour from mode and state and the character
 * from the state alone.
 */
#include "QFontIconEngine.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

QFontIconEngine::QFontIconEngine() = default;

QFontIconEngine::~QFontIconEngine() = default;

void QFontIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    QFont font(m_family);
    // The glyph takes 80% of the height, leaving a margin: a 24 pixel rectangle gives 19.2,
    // rounded to 19.
    font.setPixelSize(qRound(0.8 * rect.height()));

    const QPalette palette = QApplication::palette("QWidget");
    QColor pen = m_color.isValid() ? m_color : palette.color(QPalette::Active, QPalette::ButtonText);
    switch (mode) {
    case QIcon::Disabled:
        // Disabled and selected icons take palette colours even when setColor() gave a valid one.
        pen = palette.color(QPalette::Disabled, QPalette::ButtonText);
        break;
    case QIcon::Selected:
        pen = palette.color(QPalette::Active, QPalette::ButtonText);
        break;
    case QIcon::Normal:
    case QIcon::Active:
        // The active colour marks the On state, not QIcon::Active; without a valid one the normal
        // colour stays.
        if (state == QIcon::On && m_activeColor.isValid())
            pen = m_activeColor;
        break;
    }

    // Codepoint 0 stands for an unknown glyph name: nothing is drawn (the
    // font would otherwise show its missing-glyph box).
    const ushort glyph = letter(state);
    if (glyph == 0)
        return;

    // The painter belongs to the caller, so its pen and font are put back afterwards.
    painter->save();
    painter->setPen(pen);
    painter->setFont(font);
    painter->drawText(rect, Qt::AlignCenter, QString(QChar(glyph)));
    painter->restore();
}

QPixmap QFontIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    QPixmap result(size);
    // A new QPixmap has undefined content, so it must be cleared before painting.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return result;
}

QIconEngine *QFontIconEngine::clone() const
{
    // A field added to the class must be copied here too, or copied icons lose it. The caller owns
    // the result.
    auto *copy = new QFontIconEngine;
    copy->m_family = m_family;
    copy->m_onLetter = m_onLetter;
    copy->m_offLetter = m_offLetter;
    copy->m_color = m_color;
    copy->m_activeColor = m_activeColor;
    return copy;
}

void QFontIconEngine::setFontFamily(const QString &family)
{
    m_family = family;
}

void QFontIconEngine::setLetter(ushort codepoint, QIcon::State state)
{
    if (state == QIcon::On)
        m_onLetter = codepoint;
    else
        m_offLetter = codepoint;
}

void QFontIconEngine::setColor(const QColor &color)
{
    m_color = color;
}

void QFontIconEngine::setActiveColor(const QColor &color)
{
    m_activeColor = color;
}
