#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

// Stacks its items top to bottom in one column, or in two equal columns
// (items alternating left and right) when the space inside its margins is
// 1200 pixels wide or more.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    explicit FlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    int horizontalSpacing() const;
    int verticalSpacing() const;

    static constexpr int twoColumnWidth = 1200;

private:
    int smartSpacing(QStyle::PixelMetric metric) const;
    void placeItems(const QRect &rect) const;

    QList<QLayoutItem *> m_items;
    int m_hSpace;
    int m_vSpace;
};
