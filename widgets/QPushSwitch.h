#pragma once

#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QPushButton;

// Two or three joined, checkable push buttons of which exactly one is down:
// Off/On, or three labelled states. Button ids: left 0, middle 2, right 1.
class QPushSwitch : public QWidget
{
    Q_OBJECT

public:
    explicit QPushSwitch(QWidget *parent = nullptr);

    void setLabels(const QStringList &labels);
    bool isChecked() const;
    int state() const;
    // 0 = two states (middle button hidden), 1 = three states.
    int mode() const { return m_mode; }

signals:
    void stateChanged(int state);
    void stateToggled(int state);
    void toggled(bool state);

public slots:
    void setState(int state);
    void setChecked(bool on);

private slots:
    void intStateChange();

private:
    void setupUi();

    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *leftButton = nullptr;
    QPushButton *midButton = nullptr;
    QPushButton *rightButton = nullptr;
    QButtonGroup *m_group = nullptr;
    int m_mode = 0;
};
