#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class UARTCommunicator;
class HIDProxy;

// The bootloader's status record, the same for the USB and the RS485 line.
struct DfuStatus
{
    enum StateBit : quint8 { Erasing = 0x01, Writing = 0x02 };

    quint8 state = 0;    // bit 0 erasing, bit 1 writing
    quint8 error = 0;    // bootloader error code, 0 = none (dfuStatusText)
    quint32 address = 0; // current write address, a byte offset into the image
    quint32 limit = 0;   // largest image the bootloader takes
    quint32 board = 0;   // board id a package must carry

    bool busy() const { return (state & (Erasing | Writing)) != 0; }
    // Busy for a new operation: erasing, writing, or bit 4 (a storage erase
    // the bootloader still runs).
    bool refusesNewOperation() const { return (state & 0x13) != 0; }
};

// Text of a bootloader error code.
QString dfuStatusText(quint8 code);

// Decodes the 14 bytes of the USB status report (after the report id). The
// USB bootloader reports its limit as an end address in flash, so a limit
// above the flash base has the base taken off. False when too short.
bool decodeUsbDfuStatus(const QByteArray &report, DfuStatus *status);
// Decodes the 15-byte RS485 status reply; false for any other length.
bool decodeUartDfuStatus(const QByteArray &payload, DfuStatus *status);

// Status of the bootloader at the communicator's target address. Replies that
// were already queued are dropped first, so a late answer to an earlier
// request is never taken for this one. On failure the record is left alone.
bool readDfuStatus(UARTCommunicator *handle, DfuStatus *status);
// Status of the open USB bootloader: feature report 3, or, when the device
// does not answer that, input report 3 from then on. On failure the record
// is left alone.
bool readDfuStatus(HIDProxy *handle, DfuStatus *status);

// Reply wait for status and text requests at the given line speed, in ms.
int uartReplyWaitMs(int baud);
// Listening window after a discovery sent to one address, in ms.
int uartDiscoveryWindowMs(int baud);
