#pragma once

#include <QColor>
#include <QWidget>

// A painted indicator lamp: off (black) or lit in a colour, with a tool tip.
class QLedLabel : public QWidget
{
    Q_OBJECT

public:
    explicit QLedLabel(QWidget *parent = nullptr);

    void setOn(const QString &colorName, const QString &toolTip);
    void setOff();
    bool isOn() const { return m_on; }
    QColor ledColor() const { return m_ledColor; }
    QColor frameColor() const { return m_frameColor; }

signals:
    void stateChanged(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_on = false;
    QColor m_ledColor;
    QColor m_frameColor;
};
