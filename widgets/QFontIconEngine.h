#pragma once

#include <QColor>
#include <QIconEngine>
#include <QString>

// Paints one glyph of an icon font at whatever size and mode Qt asks for:
// one glyph for the On state, another for the Off state.
class QFontIconEngine : public QIconEngine
{
public:
    QFontIconEngine();
    ~QFontIconEngine() override;

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;

    void setFontFamily(const QString &family);
    void setLetter(ushort codepoint, QIcon::State state);
    void setColor(const QColor &color);
    void setActiveColor(const QColor &color);

    QString fontFamily() const { return m_family; }
    ushort letter(QIcon::State state) const { return state == QIcon::On ? m_onLetter : m_offLetter; }
    QColor color() const { return m_color; }
    QColor activeColor() const { return m_activeColor; }

private:
    QString m_family;
    ushort m_onLetter = 0;
    ushort m_offLetter = 0;
    QColor m_color;
    QColor m_activeColor;
};
