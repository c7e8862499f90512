#pragma once

#include <QDialog>
#include <QVariantHash>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QSpinBox;
class QVBoxLayout;

// Picks the bootloader address on an RS485 line (one address or "Scan All")
// and the line's speed, parity and stop bits, as the settings table the
// RS485 communicator opens its port with.
class RS485SetupDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(bool scanning READ scanning WRITE setScanning)

public:
    explicit RS485SetupDialog(QWidget *parent = nullptr);

    bool scanning() const;
    void setScanning(bool scanning);
    int addressMode() const { return m_addressMode; }
    void setAddressMode(int mode);

    void setConfig(const QVariantHash &table);
    QVariantHash config() const;
    void loadSettings(const QString &group);
    void saveSettings(const QString &group) const;

    QVBoxLayout *verticalLayout_2;
    QGroupBox *addressGroup;
    QHBoxLayout *horizontalLayout_2;
    QSpinBox *addressSpin;
    QCheckBox *addressScanCheck;
    QGroupBox *connectionGroup;
    QFormLayout *formLayout;
    QLabel *label;
    QComboBox *baudCombo;
    QLabel *label_3;
    QComboBox *parityCombo;
    QLabel *label_4;
    QComboBox *stopBitsCombo;
    QDialogButtonBox *buttonBox;

private:
    int scanAllAddress() const;
    int m_addressMode = 0;
    bool m_scanning = true;
};
