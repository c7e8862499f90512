#pragma once

#include "QRamTableModel.h"

#include <QWidget>

class QButtonGroup;

// A row of checkable buttons choosing how the RAM view shows its bytes:
// binary, octal, decimal, hexadecimal or ASCII.
class QRamViewConfig : public QWidget
{
    Q_OBJECT

public:
    explicit QRamViewConfig(QWidget *parent = nullptr);
    ~QRamViewConfig() override;

    QButtonGroup *group() const { return m_group; }

signals:
    void selected(QRamTableModel::Type type);

public slots:
    // Checks the button of the type without emitting selected().
    void select(QRamTableModel::Type type);

private:
    QButtonGroup *m_group;
};
