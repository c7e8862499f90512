#include "hiddfu_usb_worker.h"

#include "DfuStatus.h"
#include "EventLoopDelay.h"
#include "HIDProxy.h"
#include "hiddfu_usb_geometry.h"

#include <QtEndian>

namespace {

constexpr int CommandReport = 1;
constexpr int DataReport = 2;
constexpr int StatusReport = 3;
constexpr int StatusSize = 14;
constexpr int DataHeader = 7;
constexpr int BulkInterface = 1;
constexpr int BulkTimeoutMs = 5000;

constexpr quint8 OpSetAddress = 0x01;
constexpr quint8 OpErase = 0x02;
constexpr quint8 OpEraseStorage = 0x10;

} // namespace

bool readDfuStatus(HIDProxy *handle, DfuStatus *status)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!handle || !handle->isOpen())
            return false;
        QByteArray report;
        if (handle->readReport(StatusSize, &report, StatusReport) && decodeUsbDfuStatus(report, status))
            return true;
        const int quirks = handle->quirks();
        if (quirks & HIDProxy::QUIRK_INPUT_VS_FEATURE)
            return false;
        // Some bootloaders answer with input reports only; stay with those.
        handle->setQuirks(quirks | HIDProxy::QUIRK_INPUT_VS_FEATURE);
    }
    return false;
}

hiddfu_usb_worker::hiddfu_usb_worker(QObject *parent)
    : hiddfu_worker(parent)
{
}

void hiddfu_usb_worker::fail(int code, const QVariant &param)
{
    // An abort also cuts short the wait under way; whatever failed then
    // failed because of the abort, and is reported as one.
    if (isAborted())
        emit error(CommunicationError, QStringLiteral("aborted"));
    else
        emit error(code, param);
    emit finished(false);
}

bool hiddfu_usb_worker::sendCommand(HIDProxy *handle, quint8 op, quint32 argument)
{
    QByteArray command(5, '\0');
    command[0] = char(op);
    qToLittleEndian<quint32>(argument, reinterpret_cast<uchar *>(command.data()) + 1);
    return handle->writeReport(command, CommandReport);
}

hiddfu_worker::Wait hiddfu_usb_worker::waitClear(HIDProxy *handle, DfuStatus *status, quint8 mask, int periodMs,
                                                 int limitMs, bool tick)
{
    return hiddfu_worker::waitClear([handle](DfuStatus *s) { return readDfuStatus(handle, s); }, status, mask,
                                    periodMs, limitMs, tick);
}

hiddfu_worker::Wait hiddfu_usb_worker::waitAddress(HIDProxy *handle, DfuStatus *status, quint32 address, int ms)
{
    return hiddfu_worker::waitAddress([handle](DfuStatus *s) { return readDfuStatus(handle, s); }, status, address, ms);
}

// One report per failure: a bootloader error names itself, anything else
// names the step that failed.
void hiddfu_usb_worker::reportWait(Wait wait, const DfuStatus &status, const QString &step, quint64 written,
                                   quint32 len)
{
    if (wait == Wait::Done)
        return;
    failAfterWait(wait, WriteError,
                  tr("flashing at %1. internal error %2")
                      .arg(percent(written, len))
                      .arg(dfuStatusText(status.error)),
                  step);
}

void hiddfu_usb_worker::failAfterWait(Wait wait, int deviceErrorCode, const QVariant &deviceErrorParam,
                                      const QString &timedOutStep)
{
    const Failure failure = waitFailure(wait, deviceErrorCode, deviceErrorParam, timedOutStep);
    fail(failure.code, failure.param);
}

bool hiddfu_usb_worker::erase(HIDProxy *handle, quint32 len)
{
    if (!sendCommand(handle, OpErase, len)) {
        fail(CommunicationError, QStringLiteral("erase"));
        return false;
    }
    emit error(LogLine, tr("Erasing..."));
    DfuStatus status;
    const Wait wait = waitClear(handle, &status, DfuStatus::Erasing, 100, eraseLimitMs(), true);
    if (wait == Wait::Done)
        return true;
    failAfterWait(wait, EraseError, QVariant(), QStringLiteral("erase timeout"));
    return false;
}

bool hiddfu_usb_worker::offersBulk(HIDProxy *handle)
{
    return handle->interfaceCount() == 2 && handle->interfaceInfo(BulkInterface).classCode == 0xFF;
}

bool hiddfu_usb_worker::reportsFit(HIDProxy *handle, quint32 len)
{
    DfuStatus status;
    if (!readDfuStatus(handle, &status)) {
        fail(CommunicationError, QStringLiteral("get status"));
        return false;
    }
    const quint64 span = usbReportSpan(len);
    if (span <= status.limit)
        return true;
    fail(CommunicationError,
         tr("%1: the device refused it, and in %2-byte reports the image needs %3 bytes, %4 bytes "
            "more than the space available")
             .arg(QStringLiteral("data bulk transfer"))
             .arg(UsbReportBlock)
             .arg(span)
             .arg(span - status.limit));
    return false;
}

void hiddfu_usb_worker::flash(void *vhandle, QByteArray image)
{
    auto *handle = static_cast<HIDProxy *>(vhandle);
    if (!handle) {
        fail(CommunicationError, QStringLiteral("erase"));
        return;
    }
    if (image.isEmpty()) {
        fail(FileError, tr("The firmware image is empty"));
        return;
    }
    const quint32 len = quint32(image.size());
    if (bulkFlash(handle, image))
        return;
    // The bulk interface writes an image that fits exactly; the reports it
    // falls back to write whole blocks, so they must stop here when a padded
    // last block would reach past the space.
    if (offersBulk(handle) && !reportsFit(handle, len))
        return;
    if (!erase(handle, len))
        return;

    emit error(LogLine, tr("flashing"));
    emit progress(0);

    DfuStatus status;
    quint64 written = 0;
    QByteArray report(DataHeader + UsbReportBlock, '\0');
    // Sends the block of the image at offset and waits until the bootloader
    // took all of it. False when the operation has ended.
    auto sendBlock = [&](quint32 offset) -> bool {
        if (isAborted()) {
            fail(CommunicationError, QStringLiteral("aborted"));
            return false;
        }
        const QByteArray bytes = image.mid(int(offset), UsbReportBlock);
        // A short last block is padded with the erased-flash value, so the
        // bootloader writes nothing but the image.
        report.replace(DataHeader, UsbReportBlock, QByteArray(UsbReportBlock, char(0xFF)));
        report.replace(DataHeader, bytes.size(), bytes);
        if (!handle->writeReport(report, DataReport)) {
            fail(CommunicationError, QStringLiteral("data transfer"));
            return false;
        }
        const quint32 expected = offset + UsbReportBlock;
        const Wait wait = waitAddress(handle, &status, expected, AddressWaitMs);
        if (wait == Wait::TimedOut && status.address != expected) {
            fail(CommunicationError, addressNotMoved(QStringLiteral("data transfer"), expected, status.address));
            return false;
        }
        if (wait != Wait::Done) {
            reportWait(wait, status, QStringLiteral("set address"), written, len);
            return false;
        }
        return true;
    };
    auto setAddress = [&](quint32 address) -> bool {
        if (!sendCommand(handle, OpSetAddress, address)) {
            fail(CommunicationError, QStringLiteral("set address"));
            return false;
        }
        const Wait wait = waitAddress(handle, &status, address, AddressWaitMs);
        if (wait != Wait::Done) {
            reportWait(wait, status, QStringLiteral("set address"), written, len);
            return false;
        }
        return true;
    };

    // The first block goes last, so an interrupted update never leaves a
    // start vector pointing at an incomplete image.
    if (len > UsbReportBlock) {
        if (!setAddress(UsbReportBlock))
            return;
        for (quint32 offset = UsbReportBlock; offset < len; offset += UsbReportBlock) {
            if (!sendBlock(offset))
                return;
            written += qMin<quint32>(UsbReportBlock, len - offset);
            emit progress(percent(written, len));
        }
    }
    if (!setAddress(0))
        return;
    if (!sendBlock(0))
        return;
    emit progress(100);
    emit error(Success, QVariant());
    emit finished(true);
}

bool hiddfu_usb_worker::bulkFlash(HIDProxy *handle, const QByteArray &image)
{
    if (!offersBulk(handle))
        return false;
    const quint32 len = quint32(image.size());
    if (!erase(handle, len))
        return true;

    emit error(LogLine, tr("flashing"));
    emit progress(0);
    quint64 written = 0;
    bool first = true;
    DfuStatus status;

    // Writes the raw block of the image at offset and waits until the
    // bootloader wrote it and moved its address past it. Returns 1 when
    // done, 0 to fall back, -1 ended.
    auto sendBlock = [&](quint32 offset) -> int {
        if (isAborted()) {
            fail(CommunicationError, QStringLiteral("aborted"));
            return -1;
        }
        const QByteArray bytes = image.mid(int(offset), UsbBulkBlock);
        if (!handle->bulkWrite(BulkInterface, bytes, BulkTimeoutMs)) {
            if (first) {
                emit error(LogLine, tr("Bulk interface not supported - fallback to the slower one"));
                return 0;
            }
            fail(CommunicationError, QStringLiteral("data bulk transfer"));
            return -1;
        }
        // Busy is busy: a bootloader that erases its next page after a block
        // takes no block meanwhile either.
        const Wait wait =
            waitClear(handle, &status, DfuStatus::Erasing | DfuStatus::Writing, 50, writeLimitMs(), false);
        if (wait != Wait::Done) {
            reportWait(wait, status, QStringLiteral("write timeout"), written, len);
            return -1;
        }
        // The next block goes wherever the bootloader's address points, so
        // it must have moved past this one; a lost block leaves it behind.
        const quint32 expectedAfter = offset + quint32(bytes.size());
        if (status.address != expectedAfter) {
            const Wait moved = waitAddress(handle, &status, expectedAfter, AddressWaitMs);
            if (moved == Wait::TimedOut) {
                fail(CommunicationError,
                     addressNotMoved(QStringLiteral("data bulk transfer"), expectedAfter, status.address));
                return -1;
            }
            if (moved != Wait::Done) {
                reportWait(moved, status, QString(), written, len);
                return -1;
            }
        }
        first = false;
        return 1;
    };
    auto setAddress = [&](quint32 address) -> bool {
        if (!sendCommand(handle, OpSetAddress, address)) {
            fail(CommunicationError, QStringLiteral("set address"));
            return false;
        }
        // A bootloader may take a few polls to apply the address.
        const Wait wait = waitAddress(handle, &status, address, AddressWaitMs);
        if (wait != Wait::Done) {
            reportWait(wait, status, QStringLiteral("get status / set address"), written, len);
            return false;
        }
        return true;
    };

    if (len > UsbBulkBlock) {
        if (!setAddress(UsbBulkBlock))
            return true;
        for (quint32 offset = UsbBulkBlock; offset < len; offset += UsbBulkBlock) {
            const int sent = sendBlock(offset);
            if (sent <= 0)
                return sent < 0;
            written += qMin<quint32>(UsbBulkBlock, len - offset);
            emit progress(percent(written, len));
        }
    }
    if (!setAddress(0))
        return true;
    const int sent = sendBlock(0);
    if (sent <= 0)
        return sent < 0;
    emit progress(100);
    emit error(Success, QVariant());
    emit finished(true);
    return true;
}

void hiddfu_usb_worker::eeprom_erase(void *handle)
{
    auto *proxy = static_cast<HIDProxy *>(handle);
    if (!proxy || !sendCommand(proxy, OpEraseStorage, 0)) {
        fail(CommunicationError, QStringLiteral("erase storage"));
        return;
    }
    emit error(LogLine, tr("Erasing..."));
    DfuStatus status;
    const Wait wait = waitClear(proxy, &status, DfuStatus::Erasing, 100, storageEraseLimitMs(), true);
    if (wait == Wait::Done) {
        emit error(Success, tr("SPI flash erased"));
        emit finished(true);
        return;
    }
    failAfterWait(wait, EraseError, tr("internal error %1").arg(dfuStatusText(status.error)),
                  QStringLiteral("erase timeout"));
}
