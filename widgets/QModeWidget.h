#pragma once

#include <QColor>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QPropertyAnimation;

// A painted segmented selector: a rounded bar with one equal segment per
// item and a highlight that slides to the selected segment.
class QModeWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int slider READ slider WRITE setSlider)

public:
    explicit QModeWidget(QWidget *parent = nullptr);

    void setItems(const QStringList &items);
    QStringList items() const { return m_items; }
    int currentIndex() const { return m_current; }
    bool isItemEnabled(int i) const;

    void setColors(const QColor &base, const QColor &highlight);
    QColor baseColor() const { return m_base; }
    QColor highlightColor() const { return m_highlight; }
    // Text colours for selectable and other items, from the base colour.
    QColor itemTextColor(bool selectable) const;

    void enableAll();
    void enableItem(int i);
    void disableItem(int i);
    QRect itemRect(int i) const;
    int indexAt(QPoint p) const;

    int slider() const { return m_slider; }
    void setSlider(int x);
    QPropertyAnimation *animation() const { return m_animation; }

signals:
    void clicked(int i);

public slots:
    void setCurrentIndex(int i);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int segmentWidth() const;
    void animateTo(int x);
    void clearSelection();

    QStringList m_items;
    QVector<bool> m_enabled;
    int m_current = -1;
    int m_slider = -1;
    QPropertyAnimation *m_animation = nullptr;
    QColor m_base = Qt::black;
    QColor m_highlight = Qt::white;
};
