/*
 * Lets the user pick one device from a list and choose whether to connect under reset.
 * addDevices() appends to the list, so it can be called once per kind of device. The device string
 * and its kind are kept as item data beside the visible text, and the getters read them back from
 * the current item.
 */
#include "ConnectionWidget.h"

#include "QMaterialIcon.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
constexpr int DeviceRole = Qt::UserRole + 1;
constexpr int KindRole = Qt::UserRole + 2;
} // namespace

ConnectionWidget::ConnectionWidget(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConnectionWidget"));
    resize(515, 215);
    setWindowTitle(tr("Device Selection"));
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    deviceList = new QListWidget(this);
    deviceList->setObjectName(QStringLiteral("deviceList"));
    verticalLayout->addWidget(deviceList);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    vmHaltCheck = new QCheckBox(tr("Connect under reset"), this);
    vmHaltCheck->setObjectName(QStringLiteral("vmHaltCheck"));
    horizontalLayout->addWidget(vmHaltCheck);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    // The box stays disabled until on_deviceList_currentItemChanged() sees a current item, so OK
    // cannot be pressed without a device.
    buttonBox->setEnabled(false);
    horizontalLayout->addWidget(buttonBox);
    verticalLayout->addLayout(horizontalLayout);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Binds the on_deviceList_ slots by object name, so it has to follow the creation and naming
    // of the list. A changed object name would break the binding without a compile error.
    QMetaObject::connectSlotsByName(this);
}

QString ConnectionWidget::device() const
{
    const QListWidgetItem *item = deviceList->currentItem();
    return item ? item->data(DeviceRole).toString() : QString();
}

bool ConnectionWidget::nrst() const
{
    return vmHaltCheck->isChecked();
}

int ConnectionWidget::kind() const
{
    const QListWidgetItem *item = deviceList->currentItem();
    // -1 stands for no current item and stays distinct from kind 0, which is a valid kind.
    return item ? item->data(KindRole).toInt() : -1;
}

void ConnectionWidget::addDevices(int kind, const QList<VyHalDeviceInfo> &devices)
{
    const QIcon icon = QMaterialIcon::instance()->icon(kindIcon(kind));
    for (const VyHalDeviceInfo &info : devices) {
        // The entry takes three lines, for example "/dev/ttyUSB0", "Maker:Board" and "1234 (Serial
        // port)" for kind 1. device() reads DeviceRole, so this layout can change without
        // affecting it.
        auto *item = new QListWidgetItem(icon, info.device + QLatin1Char('\n') + info.manufacturer +
                                                   QLatin1Char(':') + info.product + QLatin1Char('\n') +
                                                   info.serialNumber + QStringLiteral(" (") + kindName(kind) +
                                                   QLatin1Char(')'));
        item->setData(DeviceRole, info.device);
        item->setData(KindRole, kind);
        deviceList->addItem(item);
    }
}

bool ConnectionWidget::selectDevice(const QString &device)
{
    for (int row = 0; row < deviceList->count(); ++row) {
        if (deviceList->item(row)->data(DeviceRole).toString() == device) {
            // Making the row current also enables the buttons through the change slot. Without a
            // match the current item stays as it was.
            deviceList->setCurrentRow(row);
            return true;
        }
    }
    return false;
}

QString ConnectionWidget::kindName(int kind)
{
    // These numbers are the values stored under KindRole; kindIcon() switches over the same ones,
    // so a new kind needs a case in both.
    switch (kind) {
    case 0: return tr("HID");
    case 1: return tr("Serial port");
    case 2: return tr("Remote over TCP");
    case 3: return tr("Remote over UDP");
    default: return tr("Other");
    }
}

QString ConnectionWidget::kindIcon(int kind)
{
    switch (kind) {
    case 0: return QStringLiteral("usb");
    case 1: return QStringLiteral("device_hub");
    case 2: return QStringLiteral("cast");
    case 3: return QStringLiteral("close_fullscreen");
    default: return QStringLiteral("device_unknown");
    }
}

void ConnectionWidget::on_deviceList_currentItemChanged(QListWidgetItem *current, QListWidgetItem *)
{
    // `current` is null when the list loses its last item, which disables the buttons again.
    buttonBox->setEnabled(current != nullptr);
}

void ConnectionWidget::on_deviceList_itemDoubleClicked(QListWidgetItem *item)
{
    if (item)
        accept();
}
