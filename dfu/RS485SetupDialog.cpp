/*
 * Builds a small form for an RS485 line and converts between its widgets and a hash of port
 * settings. loadSettings() reads a QSettings group into such a table and passes it to setConfig(),
 * which fills the widgets; config() reads the widgets back and saveSettings() stores the result.
 * The address mode and the scanning flag decide how an address number is read and written, so both
 * should be set before a table is loaded.
 */
#include "RS485SetupDialog.h"

#include "Preferences.h"
#include "UARTCommunicator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSerialPort>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// These are the keys of the table that setConfig() and config() exchange. They keep their RS485
// prefix even when loadSettings() and saveSettings() work on another settings group.
const char *const KeyAddress = "RS485/Address";
const char *const KeyBaud = "RS485/Baud";
const char *const KeyParity = "RS485/Parity";
const char *const KeyStopBits = "RS485/StopBits";
const char *const KeyFlowCtrl = "RS485/FlowCtrl";
// Has to match the number of rates in uartBaudRate(): a larger count would add 115200 again for
// each index past the table.
constexpr int BaudChoices = 17;

} // namespace

RS485SetupDialog::RS485SetupDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("RS485SetupDialog"));
    setWindowTitle(tr("Serial Port Config"));
    resize(216, 256);

    verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));

    addressGroup = new QGroupBox(tr("Address"), this);
    addressGroup->setObjectName(QStringLiteral("addressGroup"));
    horizontalLayout_2 = new QHBoxLayout(addressGroup);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    addressSpin = new QSpinBox(addressGroup);
    addressSpin->setObjectName(QStringLiteral("addressSpin"));
    addressSpin->setRange(0, 254);
    // Addresses are shown and typed in hexadecimal, so 254 appears as 0xfe.
    addressSpin->setDisplayIntegerBase(16);
    addressSpin->setPrefix(QStringLiteral("0x"));
    addressScanCheck = new QCheckBox(tr("Scan All"), addressGroup);
    addressScanCheck->setObjectName(QStringLiteral("addressScanCheck"));
    horizontalLayout_2->addWidget(addressSpin);
    horizontalLayout_2->addWidget(addressScanCheck);
    verticalLayout_2->addWidget(addressGroup);

    connectionGroup = new QGroupBox(tr("Connection:"), this);
    connectionGroup->setObjectName(QStringLiteral("connectionGroup"));
    formLayout = new QFormLayout(connectionGroup);
    formLayout->setObjectName(QStringLiteral("formLayout"));
    label = new QLabel(tr("Baudrate:"), connectionGroup);
    label->setObjectName(QStringLiteral("label"));
    baudCombo = new QComboBox(connectionGroup);
    baudCombo->setObjectName(QStringLiteral("baudCombo"));
    label_3 = new QLabel(tr("Parity:"), connectionGroup);
    label_3->setObjectName(QStringLiteral("label_3"));
    parityCombo = new QComboBox(connectionGroup);
    parityCombo->setObjectName(QStringLiteral("parityCombo"));
    parityCombo->addItems({tr("None"), tr("Odd"), tr("Even")});
    label_4 = new QLabel(tr("Stop Bits:"), connectionGroup);
    label_4->setObjectName(QStringLiteral("label_4"));
    stopBitsCombo = new QComboBox(connectionGroup);
    stopBitsCombo->setObjectName(QStringLiteral("stopBitsCombo"));
    stopBitsCombo->addItems({QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});
    formLayout->addRow(label, baudCombo);
    formLayout->addRow(label_3, parityCombo);
    formLayout->addRow(label_4, stopBitsCombo);
    verticalLayout_2->addWidget(connectionGroup);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    verticalLayout_2->addWidget(buttonBox);

    // The first item added becomes current, so until setConfig() runs the dialog reports 300 baud.
    for (int i = 0; i < BaudChoices; ++i)
        baudCombo->addItem(QString::number(uartBaudRate(i)));
    // Lets a rate outside the list be typed, and lets setConfig() show one: on a combo box that is
    // not editable, setCurrentText() takes only a text found among the items.
    baudCombo->setEditable(true);
}

// The check box's own visibility cannot tell while the dialog is not shown,
// so the dialog keeps whether it was hidden.
bool RS485SetupDialog::scanning() const
{
    return m_scanning;
}

// Hiding the check box does not clear its tick, which is why config() asks scanning() before it
// looks at the tick.
void RS485SetupDialog::setScanning(bool scanning)
{
    m_scanning = scanning;
    addressScanCheck->setHidden(!scanning);
}

// Narrowing the range also moves the current value into it: an address of 0 becomes 1 in mode 1.
// Call this before setConfig(), which needs the mode to recognise the scan-all number.
void RS485SetupDialog::setAddressMode(int mode)
{
    m_addressMode = mode;
    if (mode == 1)
        addressSpin->setRange(1, 247);
    else
        addressSpin->setRange(0, 254);
}

// The scan-all number lies outside the spin box range of its mode, so it cannot be mistaken for a
// single address: 0 against 1..247, or 255 against 0..254.
int RS485SetupDialog::scanAllAddress() const
{
    return m_addressMode == 1 ? 0 : 255;
}

void RS485SetupDialog::setConfig(const QVariantHash &table)
{
    // A missing address reads as 0, which means scan all in mode 1 and plain address 0 in mode 0.
    const uint address = table.value(KeyAddress).toUInt();
    bool scanAll = false;
    if (m_addressMode == 0)
        scanAll = address == 255;
    else if (m_addressMode == 1)
        scanAll = address == 0;
    if (scanAll) {
        if (scanning())
            addressScanCheck->setChecked(true);
    } else {
        // The limit is applied while the value is still unsigned, so a huge number cannot turn
        // negative in the cast. In mode 1, 255 is no scan request and ends up as 247.
        addressSpin->setValue(int(qMin<uint>(address, uint(addressSpin->maximum()))));
    }
    baudCombo->setCurrentText(QString::number(table.value(KeyBaud, 115200u).toUInt()));
    const int parity = table.value(KeyParity).toInt();
    // The list order differs from the QSerialPort values (even is 2, odd is 3), so the index is
    // mapped by hand here and back in config(). Any other value shows as None.
    parityCombo->setCurrentIndex(parity == QSerialPort::EvenParity ? 2 : parity == QSerialPort::OddParity ? 1 : 0);
    const int stops = table.value(KeyStopBits).toInt();
    stopBitsCombo->setCurrentIndex(stops == QSerialPort::TwoStop ? 2 : stops == QSerialPort::OneAndHalfStop ? 1 : 0);
}

QVariantHash RS485SetupDialog::config() const
{
    QVariantHash table;
    if (scanning() && addressScanCheck->isChecked())
        table.insert(KeyAddress, scanAllAddress());
    else
        table.insert(KeyAddress, addressSpin->value());
    bool ok = false;
    // Text that is no unsigned decimal number falls back to 115200: " 9600 " gives 9600, "9k6"
    // gives 115200.
    const uint baud = baudCombo->currentText().trimmed().toUInt(&ok, 10);
    table.insert(KeyBaud, ok ? baud : 115200u);
    const int parity = parityCombo->currentIndex();
    table.insert(KeyParity, parity == 1 ? int(QSerialPort::OddParity) : parity == 2 ? int(QSerialPort::EvenParity) : 0);
    const int stops = stopBitsCombo->currentIndex();
    // Index 1 is 1.5 stop bits, whose enum value is 3, and index 2 is two stop bits, whose value
    // is 2; storing the bare index would select the wrong setting.
    table.insert(KeyStopBits, stops == 1 ? int(QSerialPort::OneAndHalfStop) : stops == 2 ? int(QSerialPort::TwoStop)
                                                                                          : int(QSerialPort::OneStop));
    table.insert(KeyFlowCtrl, 0);
    return table;
}

void RS485SetupDialog::loadSettings(const QString &group)
{
    QSettings settings;
    QVariantHash table;
    // The address key of any group reads with the updater's default and range.
    const Preferences::Number &address = Preferences::Rs485Address;
    table.insert(KeyAddress, address.held(settings.value(group + "/Address", address.defaultValue()).toInt()));
    table.insert(KeyBaud, settings.value(group + "/Baud", 115200u));
    table.insert(KeyParity, settings.value(group + "/Parity", 0));
    table.insert(KeyFlowCtrl, settings.value(group + "/FlowCtrl", 0));
    table.insert(KeyStopBits, settings.value(group + "/StopBits", 1));
    setConfig(table);
}

// Scan all is stored as its plain number, 255 or 0, without the mode that gives it its meaning.
void RS485SetupDialog::saveSettings(const QString &group) const
{
    const QVariantHash table = config();
    QSettings settings;
    settings.setValue(group + "/Address", table.value(KeyAddress));
    settings.setValue(group + "/Baud", table.value(KeyBaud));
    settings.setValue(group + "/Parity", table.value(KeyParity));
    settings.setValue(group + "/FlowCtrl", table.value(KeyFlowCtrl));
    settings.setValue(group + "/StopBits", table.value(KeyStopBits));
}
