/*
 * Turns the bootloader's status bytes into a DfuStatus and works out how long to wait for replies
 * at a line speed. The serial readDfuStatus() sends a one-byte request, waits for one message,
 * checks its sender and passes the payload to the decoder. Both decoders write the record only
 * after the length check.
 */
#include "DfuStatus.h"

#include "UARTCommunicator.h"

#include <QtEndian>

#include <cmath>

namespace {

constexpr quint32 FlashBase = 0x08000000;
constexpr int UsbStatusSize = 14;
constexpr int UartStatusSize = 15;

// Does no bounds check: callers verify the length first, and their last reads end exactly at bytes
// 14 and 15.
quint32 le32(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(bytes.constData()) + offset);
}

// Keeps zero or negative speeds out of the divisions below.
int sanitizeBaud(int baud)
{
    return baud > 0 ? baud : 115200;
}

} // namespace

QString dfuStatusText(quint8 code)
{
    switch (code) {
    case 0: return QStringLiteral("no error");
    case 1: return QStringLiteral("flash operation");
    case 2: return QStringLiteral("busy");
    case 3: return QStringLiteral("invalid address");
    case 4: return QStringLiteral("alignment error");
    case 5: return QStringLiteral("write to non-erased area");
    case 6: return QStringLiteral("read/write protected");
    case 7: return QStringLiteral("crc error");
    case 8: return QStringLiteral("overrun");
    default: return QStringLiteral("unknown error");
    }
}

bool decodeUsbDfuStatus(const QByteArray &report, DfuStatus *status)
{
    if (!status || report.size() < UsbStatusSize)
        return false;
    DfuStatus s;
    s.state = quint8(report.at(0));
    s.error = quint8(report.at(1));
    s.address = le32(report, 2);
    s.limit = le32(report, 6);
    // An end address of 0x08020000 becomes a size of 0x20000; values up to the base are kept as
    // they are.
    if (s.limit > FlashBase)
        s.limit -= FlashBase;
    s.board = le32(report, 10);
    *status = s;
    return true;
}

bool decodeUartDfuStatus(const QByteArray &payload, DfuStatus *status)
{
    if (!status || payload.size() != UartStatusSize)
        return false;
    DfuStatus s;
    // Byte 0 is not part of the record, so each offset is one higher than in the USB report.
    s.state = quint8(payload.at(1));
    s.error = quint8(payload.at(2));
    s.address = le32(payload, 3);
    s.limit = le32(payload, 7);
    s.board = le32(payload, 11);
    *status = s;
    return true;
}

// Above 4 and 10 Mbaud the divisions come out 0, which would make the waits
// look once and give up; every wait lasts at least a millisecond.
int uartReplyWaitMs(int baud)
{
    // At 115200 baud this gives 34 ms, the fraction being cut off.
    return std::max(1, 4000000 / sanitizeBaud(baud));
}

int uartDiscoveryWindowMs(int baud)
{
    // Rounds to the nearest millisecond: 9600 baud gives 520.8, so 521.
    return std::max(1, int(std::floor(5000000.0 / sanitizeBaud(baud) + 0.5)));
}

bool readDfuStatus(UARTCommunicator *handle, DfuStatus *status)
{
    if (!handle || !status)
        return false;
    handle->drop();
    const quint8 target = handle->target();
    if (!handle->sendto(target, QByteArray(1, '\x03')))
        return false;
    if (!handle->waitMessageReady(uartReplyWaitMs(handle->baud())) || !handle->pending())
        return false;
    const UARTMessage reply = handle->get();
    // A message from another address is no answer to this request; it is consumed and the call
    // fails.
    if (reply.address != target)
        return false;
    return decodeUartDfuStatus(reply.payload, status);
}
