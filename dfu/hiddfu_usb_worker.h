#pragma once

#include "hiddfu_worker.h"

class HIDProxy;
struct DfuStatus;

// Erases and writes a USB HID bootloader: image data in output reports of 56
// bytes, or, where the device offers a vendor bulk interface, in raw blocks
// of 512 bytes; erases its external storage. The proxy is called from the
// worker thread; it never moves.
class hiddfu_usb_worker : public hiddfu_worker
{
    Q_OBJECT

public:
    explicit hiddfu_usb_worker(QObject *parent = nullptr);

public slots:
    void flash(void *vhandle, QByteArray image) override;
    void eeprom_erase(void *handle) override;

public:
    // The bulk variant of flash. True when it carried the operation to its
    // end (success or a reported failure); false when the report variant
    // must run instead (nothing reported but a log line).
    bool bulkFlash(HIDProxy *handle, const QByteArray &image);
    // The device offers the vendor bulk interface: two interfaces, the
    // second of vendor class.
    static bool offersBulk(HIDProxy *handle);

    // Waits until the bootloader is idle at the given write address.
    Wait waitAddress(HIDProxy *handle, DfuStatus *status, quint32 address, int ms);

private:
    Wait waitClear(HIDProxy *handle, DfuStatus *status, quint8 mask, int periodMs, int limitMs, bool tick);
    bool sendCommand(HIDProxy *handle, quint8 op, quint32 argument);
    bool erase(HIDProxy *handle, quint32 len);
    // Whether reports, which write whole blocks, keep an image of len bytes
    // within the space; ends the operation when they do not.
    bool reportsFit(HIDProxy *handle, quint32 len);
    void fail(int code, const QVariant &param = QVariant());
    void reportWait(Wait wait, const DfuStatus &status, const QString &step, quint64 written, quint32 len);
    // Ends the operation after a wait that did not end in Done.
    void failAfterWait(Wait wait, int deviceErrorCode, const QVariant &deviceErrorParam,
                       const QString &timedOutStep);
};
