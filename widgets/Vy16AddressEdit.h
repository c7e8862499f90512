#pragma once

#include <QWidget>

#include <cstdint>

class QCheckBox;
class QHBoxLayout;
class QSpinBox;

// Edits one 16-bit device address, in decimal or (with "Hex" checked) in
// hexadecimal with the suffix "h". The two top addresses, 0xFFFE and the
// broadcast address 0xFFFF, cannot be entered.
class Vy16AddressEdit : public QWidget
{
    Q_OBJECT

public:
    explicit Vy16AddressEdit(QWidget *parent = nullptr);

    uint16_t address() const;

public slots:
    void setAddress(uint16_t address);

private slots:
    void on_hexCheck_toggled(bool on);

private:
    void setupUi();

    QHBoxLayout *horizontalLayout = nullptr;
    QSpinBox *addressSpin = nullptr;
    QCheckBox *hexCheck = nullptr;
};
