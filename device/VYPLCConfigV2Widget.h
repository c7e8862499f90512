#pragma once

// Editor of a version-2 configuration record: the device address only.

#include "PlcConfigV2.h"

#include <QWidget>

class VYPLCConfigV2Widget : public QWidget
{
    Q_OBJECT

public:
    explicit VYPLCConfigV2Widget(QWidget *parent = nullptr);
    ~VYPLCConfigV2Widget() override;

    void setConfig(const CFG_V2::VYC_RFPLCCONFIG &cfg);
    void fillConfig(CFG_V2::VYC_RFPLCCONFIG &cfg) const;

signals:
    void info();

private:
    struct Form;
    Form *ui;
};
