// Fuzz target: bootloader status replies as they come from the USB status
// report and from the RS485 line, and the texts of their error codes.

#include "DfuStatus.h"
#include "QtFuzzSupport.h"
#include "UARTCommunicator.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startQtApplication("fuzz_dfu_status");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply = fuzz::bytes(data, size);

    DfuStatus usb;
    if (decodeUsbDfuStatus(reply, &usb)) {
        fuzz::require(size >= 14);
        dfuStatusText(usb.error);
    }
    DfuStatus uart;
    if (decodeUartDfuStatus(reply, &uart)) {
        fuzz::require(size == 15);
        dfuStatusText(uart.error);
    }
    // A failed decode leaves the record alone.
    DfuStatus untouched;
    untouched.address = 0x1234;
    if (!decodeUartDfuStatus(reply, &untouched))
        fuzz::require(untouched.address == 0x1234 && untouched.state == 0 && untouched.limit == 0);

    // Line speeds come from settings and command lines: the waits they give
    // stay positive.
    if (size >= 4) {
        int baud = 0;
        std::memcpy(&baud, data, sizeof baud);
        fuzz::require(uartReplyWaitMs(baud) >= 0 && uartDiscoveryWindowMs(baud) >= 0);
        fuzz::require(uartBaudRate(baud) > 0);
    }
    for (size_t i = 0; i < size && i < 8; ++i)
        fuzz::require(!dfuStatusText(data[i]).isEmpty());
    return 0;
}
