#pragma once

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSettings;
class QSpinBox;

// The preferences' device filter: a USB filter (vendor and product id,
// vendor and product name) stored under a group of its own, and the
// device serial line (speed, flow control, port blacklist) stored under
// "Serial", where the serial messenger reads its line settings.
class USBDeviceFilterBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit USBDeviceFilterBox(QWidget *parent = nullptr);

    void load(QSettings *settings, const QString &defaultProduct, const QString &group);
    void save(QSettings *settings, const QString &group) const;

private:
    static QString vidKey(const QString &group);
    static QString pidKey(const QString &group);
    static QString vendorKey(const QString &group);
    static QString productKey(const QString &group);

    QSpinBox *vidSpin;
    QSpinBox *pidSpin;
    QCheckBox *vendorCheck;
    QLineEdit *vendorEdit;
    QCheckBox *productCheck;
    QLineEdit *productEdit;
    QComboBox *uartSpeedCombo;
    QComboBox *uartFlowCombo;
    QLineEdit *uartBlackList;
};
