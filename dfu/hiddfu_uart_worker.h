#pragma once

#include "hiddfu_worker.h"

class UARTCommunicator;
struct DfuStatus;

// Erases and writes a bootloader on an RS485 line, the one at the
// communicator's target address. The communicator comes in living in the
// worker thread and is handed back to the application's thread before any
// result is reported.
class hiddfu_uart_worker : public hiddfu_worker
{
    Q_OBJECT

public:
    static constexpr int BlockSize = 248;

    explicit hiddfu_uart_worker(QObject *parent = nullptr);

public slots:
    void flash(void *vhandle, QByteArray image) override;
    void eeprom_erase(void *handle) override;

private:
    // Polls every periodMs until the state bits in mask are clear, at most
    // limitMs; tickProgress sends a wait tick per poll.
    Wait waitIdle(UARTCommunicator *comm, DfuStatus *status, quint8 mask, int periodMs, int limitMs,
                  bool tickProgress);
    // Waits until the bootloader is idle at the given write address, at most
    // AddressWaitMs.
    Wait waitAddress(UARTCommunicator *comm, DfuStatus *status, quint32 address);
    bool setAddress(UARTCommunicator *comm, quint32 address);
    void end(UARTCommunicator *comm, bool ok, int code, const QVariant &param = QVariant());
    // Ends the operation after a wait that did not end in Done.
    void endAfterWait(UARTCommunicator *comm, Wait wait, int deviceErrorCode, const QVariant &deviceErrorParam,
                      const QString &timedOutStep);
};
