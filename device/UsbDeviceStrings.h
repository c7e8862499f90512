#pragma once

#include <QHash>
#include <QString>

struct libusb_device_handle;

// Maker and product text of an attached USB device, keyed by serial number.
struct UsbDeviceText
{
    QString manufacturer;
    QString product;
};

// Reads one string descriptor; *error is 0 on success, else the transfer's
// negative result (or -2 for a descriptor of the wrong type, which is
// logged as a critical message with `wrongTypeText`).
QString usbGetDescriptorString(libusb_device_handle *handle, quint8 index, int *error,
                               const char *wrongTypeText = "usbGetDescriptorString: Invalid return type");

// Initialises the USB library once per process and returns the outcome.
bool usbLibraryReady();

// The texts of the attached devices with the device vendor or product id.
QHash<QString, UsbDeviceText> usbDeviceStrings(bool ready);
