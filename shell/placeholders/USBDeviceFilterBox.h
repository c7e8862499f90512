// Placeholder: replaced when the real device filter box lands in the device library.
#ifndef USBDEVICEFILTERBOX_H
#define USBDEVICEFILTERBOX_H

#include <QGroupBox>
#include <QString>

class QSettings;

class USBDeviceFilterBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit USBDeviceFilterBox(QWidget *parent = nullptr) : QGroupBox(parent) {}
    void load(QSettings *, const QString &, const QString &) {}
    void save(QSettings *, const QString &) {}
};

#endif // USBDEVICEFILTERBOX_H
