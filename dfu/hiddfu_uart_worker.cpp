#include "hiddfu_uart_worker.h"

#include "DfuStatus.h"
#include "EventLoopDelay.h"
#include "UARTCommunicator.h"

#include <QCoreApplication>
#include <QtEndian>

namespace {

const char CommandMessage = 0x01;
const char DataMessage = 0x02;
const char EraseFlash = 0x02;
const char SetAddress = 0x01;
const char EraseStorage = 0x10;

QByteArray command(char op)
{
    return QByteArray() + CommandMessage + op;
}

} // namespace

hiddfu_uart_worker::hiddfu_uart_worker(QObject *parent)
    : hiddfu_worker(parent)
{
}

void hiddfu_uart_worker::end(UARTCommunicator *comm, bool ok, int code, const QVariant &param)
{
    // Hand the line back first: once the window hears the result it may use
    // the communicator again.
    if (comm && QCoreApplication::instance())
        comm->moveToThread(QCoreApplication::instance()->thread());
    // An abort also cuts short the wait under way; whatever failed then
    // failed because of the abort, and is reported as one.
    if (!ok && isAborted())
        emit error(CommunicationError, QStringLiteral("aborted"));
    else
        emit error(code, param);
    emit finished(ok);
}

void hiddfu_uart_worker::endAfterWait(UARTCommunicator *comm, Wait wait, int deviceErrorCode,
                                      const QVariant &deviceErrorParam, const QString &timedOutStep)
{
    const Failure failure = waitFailure(wait, deviceErrorCode, deviceErrorParam, timedOutStep);
    end(comm, false, failure.code, failure.param);
}

bool hiddfu_uart_worker::setAddress(UARTCommunicator *comm, quint32 address)
{
    QByteArray message = command(SetAddress);
    message.resize(6);
    qToLittleEndian<quint32>(address, reinterpret_cast<uchar *>(message.data()) + 2);
    return comm->sendto(comm->target(), message);
}

hiddfu_worker::Wait hiddfu_uart_worker::waitAddress(UARTCommunicator *comm, DfuStatus *status, quint32 address)
{
    return hiddfu_worker::waitAddress([comm](DfuStatus *s) { return readDfuStatus(comm, s); }, status, address,
                                      AddressWaitMs);
}

hiddfu_worker::Wait hiddfu_uart_worker::waitIdle(UARTCommunicator *comm, DfuStatus *status, quint8 mask,
                                                 int periodMs, int limitMs, bool tickProgress)
{
    return waitClear([comm](DfuStatus *s) { return readDfuStatus(comm, s); }, status, mask, periodMs, limitMs,
                     tickProgress);
}

void hiddfu_uart_worker::flash(void *vhandle, QByteArray image)
{
    auto *comm = static_cast<UARTCommunicator *>(vhandle);
    if (!comm) {
        end(comm, false, CommunicationError, QStringLiteral("erase"));
        return;
    }
    if (image.isEmpty()) {
        end(comm, false, FileError, tr("The firmware image is empty"));
        return;
    }
    const quint32 len = quint32(image.size());

    if (!comm->sendto(comm->target(), command(EraseFlash))) {
        end(comm, false, CommunicationError, QStringLiteral("erase"));
        return;
    }
    emit error(LogLine, tr("Erasing..."));
    delay(500);

    DfuStatus status;
    const Wait erased = waitIdle(comm, &status, DfuStatus::Erasing, 100, eraseLimitMs(), true);
    if (erased != Wait::Done) {
        endAfterWait(comm, erased, EraseError, QVariant(), QStringLiteral("erase timeout"));
        return;
    }

    emit error(LogLine, tr("flashing"));
    emit progress(0);

    quint64 written = 0;
    auto writeErrorText = [&] {
        return tr("flashing at %1. internal error %2").arg(percent(written, len)).arg(dfuStatusText(status.error));
    };
    // Writes the block of the image at offset at the bootloader's current
    // address and checks that the bootloader took all of it. False when the
    // operation has ended.
    auto writeBlock = [&](quint32 offset) -> bool {
        if (isAborted()) {
            end(comm, false, CommunicationError, QStringLiteral("aborted"));
            return false;
        }
        const QByteArray bytes = image.mid(int(offset), BlockSize);
        if (!comm->sendto(comm->target(), QByteArray(1, DataMessage) + bytes)) {
            end(comm, false, CommunicationError, QStringLiteral("data bulk transfer"));
            return false;
        }
        // Busy is busy: a bootloader that erases its next page after a block
        // takes no block meanwhile either.
        const Wait wait = waitIdle(comm, &status, DfuStatus::Erasing | DfuStatus::Writing, 50, writeLimitMs(), false);
        if (wait != Wait::Done) {
            endAfterWait(comm, wait, WriteError, writeErrorText(), QStringLiteral("write timeout"));
            return false;
        }
        // The next block goes wherever the bootloader's address points, so
        // it must have moved past this one; a lost block leaves it behind.
        const quint32 expectedAfter = offset + quint32(bytes.size());
        if (status.address != expectedAfter) {
            const Wait moved = waitAddress(comm, &status, expectedAfter);
            if (moved == Wait::TimedOut) {
                end(comm, false, CommunicationError,
                    addressNotMoved(QStringLiteral("data transfer"), expectedAfter, status.address));
                return false;
            }
            if (moved != Wait::Done) {
                endAfterWait(comm, moved, WriteError, writeErrorText(), QString());
                return false;
            }
        }
        return true;
    };

    auto setAndCheck = [&](quint32 address) -> bool {
        if (!setAddress(comm, address)) {
            end(comm, false, CommunicationError, QStringLiteral("set address"));
            return false;
        }
        // The same wait as after a block: a bootloader that shows a moved
        // address late shows a set one late too.
        const Wait wait = waitAddress(comm, &status, address);
        if (wait == Wait::Done)
            return true;
        if (wait == Wait::EraseTimedOut || wait == Wait::EraseFailed)
            endAfterWait(comm, wait, EraseError, QVariant(), QString());
        else
            end(comm, false, CommunicationError, QStringLiteral("get status / set address"));
        return false;
    };

    // The first block goes last, so an interrupted update never leaves a
    // start vector pointing at an incomplete image.
    if (len > BlockSize) {
        if (!setAndCheck(BlockSize))
            return;
        for (quint32 offset = BlockSize; offset < len; offset += BlockSize) {
            if (!writeBlock(offset))
                return;
            written += qMin<quint32>(BlockSize, len - offset);
            emit progress(percent(written, len));
        }
    }

    if (!setAndCheck(0))
        return;
    if (!writeBlock(0))
        return;

    emit progress(100);
    end(comm, true, Success);
}

void hiddfu_uart_worker::eeprom_erase(void *handle)
{
    auto *comm = static_cast<UARTCommunicator *>(handle);
    if (!comm || !comm->sendto(comm->target(), command(EraseStorage))) {
        end(comm, false, CommunicationError, QStringLiteral("eeprom_erase"));
        return;
    }
    emit error(LogLine, tr("Erasing eeprom..."));
    delay(500);
    DfuStatus status;
    const Wait wait = waitIdle(comm, &status, DfuStatus::Erasing, 100, storageEraseLimitMs(), true);
    if (wait == Wait::Done)
        end(comm, true, Success);
    else
        endAfterWait(comm, wait, EraseError, QVariant(), QStringLiteral("erase timeout"));
}
