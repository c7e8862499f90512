/*
 * Builds a settings box for a USB device filter and the serial line, and moves its contents to and
 * from QSettings. load fills the widgets and save writes them back; edits reach the settings only
 * through save. The id and name keys live under the group the caller passes, so load and save must
 * get the same one, while the serial keys are shared by all groups. A name filter has no stored
 * flag: an empty string stands for an unticked box.
 */
#include "USBDeviceFilterBox.h"

#include "SerialPortSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString SerialGroup = QStringLiteral("Serial");

// Makes a spin box that shows its value in hex behind a 0x prefix, without zero padding: 0x0483
// appears as 0x483. Its value is still a plain int.
QSpinBox *idSpin(QWidget *parent, const QString &name)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(name);
    // One above the largest 16-bit id, as the stored filter has always allowed.
    spin->setRange(0, 0x10000);
    spin->setDisplayIntegerBase(16);
    spin->setPrefix(QStringLiteral("0x"));
    spin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return spin;
}

} // namespace

// Creates the widgets and assigns every pointer member, so load and save can use them at once. Qt
// parents own the widgets, so they need no delete here.
USBDeviceFilterBox::USBDeviceFilterBox(QWidget *parent)
    : QGroupBox(parent)
{
    setObjectName(QStringLiteral("USBDeviceFilterBox"));
    resize(319, 297);
    setWindowTitle(tr("Device Filter"));
    auto *layout = new QVBoxLayout(this);

    auto *usbGroup = new QGroupBox(tr("USB"), this);
    usbGroup->setObjectName(QStringLiteral("usbGroup"));
    auto *usbLayout = new QHBoxLayout(usbGroup);
    auto *idForm = new QFormLayout;
    vidSpin = idSpin(usbGroup, QStringLiteral("vidSpin"));
    pidSpin = idSpin(usbGroup, QStringLiteral("pidSpin"));
    idForm->addRow(tr("VID:"), vidSpin);
    idForm->addRow(tr("PID:"), pidSpin);
    usbLayout->addLayout(idForm, 0);

    auto *nameForm = new QFormLayout;
    nameForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    nameForm->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    nameForm->setHorizontalSpacing(2);
    nameForm->setVerticalSpacing(2);
    nameForm->setContentsMargins(1, 1, 1, 1);
    // Nothing here ties the tick box to its edit: text can be typed while the box is unticked, and
    // save then ignores it.
    vendorCheck = new QCheckBox(tr("Vendor:"), usbGroup);
    vendorCheck->setObjectName(QStringLiteral("vendorCheck"));
    vendorEdit = new QLineEdit(usbGroup);
    vendorEdit->setObjectName(QStringLiteral("vendorEdit"));
    productCheck = new QCheckBox(tr("Product:"), usbGroup);
    productCheck->setObjectName(QStringLiteral("productCheck"));
    productEdit = new QLineEdit(usbGroup);
    productEdit->setObjectName(QStringLiteral("productEdit"));
    // Room for a maker or product name next to the id boxes.
    const int nameWidth = fontMetrics().horizontalAdvance(QStringLiteral("Velmora ZORV-0000"));
    vendorEdit->setMinimumWidth(nameWidth);
    productEdit->setMinimumWidth(nameWidth);
    nameForm->addRow(vendorCheck, vendorEdit);
    nameForm->addRow(productCheck, productEdit);
    // The names get the room the ids leave.
    usbLayout->addLayout(nameForm, 1);
    layout->addWidget(usbGroup);

    auto *uartGroup = new QGroupBox(tr("UART"), this);
    uartGroup->setObjectName(QStringLiteral("uartGroup"));
    auto *uartForm = new QFormLayout(uartGroup);
    uartSpeedCombo = new QComboBox(uartGroup);
    uartSpeedCombo->setObjectName(QStringLiteral("uartSpeedCombo"));
    uartFlowCombo = new QComboBox(uartGroup);
    uartFlowCombo->setObjectName(QStringLiteral("uartFlowCombo"));
    // Positions 0, 1 and 2 are QSerialPort's flow-control values.
    uartFlowCombo->addItems({tr("None"), tr("Hardware"), tr("Software")});
    uartBlackList = new QLineEdit(uartGroup);
    uartBlackList->setObjectName(QStringLiteral("uartBlackList"));
    uartBlackList->setToolTip(tr("Semicolon separated list of ignored com ports.") + QLatin1Char('\n')
                              + tr("Whildcards ('*','?') are supported.") + QLatin1Char('\n') + tr("Example:")
                              + QLatin1Char('\n') + QStringLiteral("\"ttyS*;ttyACM0\""));
    uartForm->addRow(tr("Speed:"), uartSpeedCombo);
    uartForm->addRow(tr("Flow Control:"), uartFlowCombo);
    uartForm->addRow(tr("Blacklist:"), uartBlackList);
    layout->addWidget(uartGroup);
    layout->addStretch(1);

    setTitle(tr("Device Filter"));
    // Each speed is held twice, as item text that load searches and as item data that save reads,
    // so both must stay the same number.
    for (int speed : {9600, 19200, 38400, 57600, 115200, 230400, 460800})
        uartSpeedCombo->addItem(QString::number(speed), speed);
}

// The slash makes QSettings nest the key, so group "A" gives "A/VID". load and save both build
// their USB keys through these helpers, which keeps them in step.
QString USBDeviceFilterBox::vidKey(const QString &group)
{
    return group + QStringLiteral("/VID");
}

QString USBDeviceFilterBox::pidKey(const QString &group)
{
    return group + QStringLiteral("/PID");
}

QString USBDeviceFilterBox::vendorKey(const QString &group)
{
    return group + QStringLiteral("/Vendor");
}

QString USBDeviceFilterBox::productKey(const QString &group)
{
    return group + QStringLiteral("/Product");
}

void USBDeviceFilterBox::load(QSettings *settings, const QString &defaultProduct, const QString &group)
{
    // The default applies only when the key is absent. The spin box clamps what it gets, so a
    // stored 0x20000 shows as 0x10000.
    vidSpin->setValue(int(settings->value(vidKey(group), 0x0483u).toUInt()));
    pidSpin->setValue(int(settings->value(pidKey(group), 0xA26Au).toUInt()));

    const QString vendor = settings->value(vendorKey(group), QStringLiteral("Velmora")).toString();
    vendorCheck->setChecked(!vendor.isEmpty());
    vendorEdit->setText(vendor);
    const QString product = settings->value(productKey(group), defaultProduct).toString();
    productCheck->setChecked(!product.isEmpty());
    productEdit->setText(product);

    const uint speed = settings->value(SerialGroup + QStringLiteral("/Baud"), SerialPortSettings::DefaultBaud).toUInt();
    // findText gives -1 for a speed that is not in the list, such as 250000, and the selection
    // then stays as it was.
    const int speedIndex = uartSpeedCombo->findText(QString::number(speed));
    if (speedIndex >= 0)
        uartSpeedCombo->setCurrentIndex(speedIndex);
    // A stored value outside the list keeps the current item instead of
    // leaving the box without one.
    const int flow = settings->value(SerialGroup + QStringLiteral("/FlowCtrl"), SerialPortSettings::DefaultFlow).toInt();
    if (flow >= 0 && flow < uartFlowCombo->count())
        uartFlowCombo->setCurrentIndex(flow);
    uartBlackList->setText(settings->value(SerialGroup + QStringLiteral("/BlackList"), QString()).toString());
}

void USBDeviceFilterBox::save(QSettings *settings, const QString &group) const
{
    // Ids are written as numbers, not as hex text: 0x0483 is handed over as 1155.
    settings->setValue(vidKey(group), vidSpin->value());
    settings->setValue(pidKey(group), pidSpin->value());
    // The typed name is not kept for an unticked box. The key is still written, as empty, so the
    // next load does not bring the default name back.
    settings->setValue(vendorKey(group), vendorCheck->isChecked() ? vendorEdit->text() : QString());
    settings->setValue(productKey(group), productCheck->isChecked() ? productEdit->text() : QString());
    settings->setValue(SerialGroup + QStringLiteral("/Baud"), uartSpeedCombo->currentData().toUInt());
    settings->setValue(SerialGroup + QStringLiteral("/BlackList"), uartBlackList->text());
    // The list position itself is the stored value, so inserting or reordering flow-control items
    // would change what existing settings mean.
    settings->setValue(SerialGroup + QStringLiteral("/FlowCtrl"), uartFlowCombo->currentIndex());
}
