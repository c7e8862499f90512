#pragma once

// The device selection dialog: one list item per connectable device and the
// "Connect under reset" choice.

#include "VyHalDeviceInfo.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QDialogButtonBox;
class QHBoxLayout;
class QListWidget;
class QListWidgetItem;
class QVBoxLayout;

class ConnectionWidget : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString device READ device)
    Q_PROPERTY(bool nrst READ nrst)

public:
    explicit ConnectionWidget(QWidget *parent = nullptr);

    QString device() const;
    bool nrst() const;
    int kind() const;

    void addDevices(int kind, const QList<VyHalDeviceInfo> &devices);
    // Makes the first item whose device string equals `device` current;
    // false when there is none.
    bool selectDevice(const QString &device);

    static QString kindName(int kind);
    static QString kindIcon(int kind);

private slots:
    void on_deviceList_currentItemChanged(QListWidgetItem *current, QListWidgetItem *previous);
    void on_deviceList_itemDoubleClicked(QListWidgetItem *item);

private:
    QVBoxLayout *verticalLayout;
    QListWidget *deviceList;
    QHBoxLayout *horizontalLayout;
    QCheckBox *vmHaltCheck;
    QDialogButtonBox *buttonBox;
};
