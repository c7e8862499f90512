#pragma once

#include "QRegisterTableModel.h"

#include <QWidget>

class QButtonGroup;

// A row of checkable buttons choosing the base of a register table's values:
// octal, decimal or hexadecimal.
class QRegisterViewConfig : public QWidget
{
    Q_OBJECT

public:
    explicit QRegisterViewConfig(QWidget *parent = nullptr);
    ~QRegisterViewConfig() override;

    QButtonGroup *group() const { return m_group; }

signals:
    void selected(QRegisterTableModel::Type type);

public slots:
    // Checks the button of the type without emitting selected().
    void select(QRegisterTableModel::Type type);

private:
    QButtonGroup *m_group;
};
