#pragma once

// Editor of a version-1 configuration record on the Device Setup page:
// the device address and the radio settings.

#include "PlcConfigV1.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class QToolButton;
class Vy16AddressEdit;

// Selects index when the box has that many items, else fallback.
void selectComboIndex(QComboBox *box, int index, int fallback);

class VYPLCConfigV1Widget : public QWidget
{
    Q_OBJECT

public:
    explicit VYPLCConfigV1Widget(QWidget *parent = nullptr);
    ~VYPLCConfigV1Widget() override;

    void setConfig(const CFG_V1::VYC_RFPLCCONFIG &cfg);
    void fillConfig(CFG_V1::VYC_RFPLCCONFIG &cfg) const;

signals:
    void info();

private:
    struct Form;
    Form *ui;
};
