#pragma once

#include <QPointer>
#include <QWidget>

// An overlay that lies over another widget and follows its size while shown,
// taking the mouse input aimed at the covered area.
class QCoverWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QCoverWidget(QWidget *parent = nullptr);

    QWidget *coveredWidget() const { return m_covered; }

public slots:
    virtual void start(QWidget *bg);
    virtual void stop();

protected:
    bool eventFilter(QObject *obj, QEvent *event) override;

private:
    QPointer<QWidget> m_covered;
};
