#include "hiddfu_uart_worker.h"

#include "DfuStatus.h"
#include "HIDProxyDesktop.h" // delay
#include "UARTCommunicator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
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

bool hiddfu_uart_worker::setAddress(UARTCommunicator *comm, quint32 address)
{
    QByteArray message = command(SetAddress);
    message.resize(6);
    qToLittleEndian<quint32>(address, reinterpret_cast<uchar *>(message.data()) + 2);
    return comm->sendto(comm->target(), message);
}

hiddfu_uart_worker::Wait hiddfu_uart_worker::waitIdle(UARTCommunicator *comm, DfuStatus *status,
                                                      quint8 mask, int periodMs, int limitMs,
                                                      bool tickProgress)
{
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        delay(periodMs);
        if (tickProgress)
            emit progress(-1);
        if (isAborted())
            return Wait::Aborted;
        if (!readDfuStatus(comm, status))
            return Wait::StatusFailed;
        if (status->error != 0)
            return Wait::DeviceError;
        if (!(status->state & mask))
            return Wait::Done;
        if (elapsed.elapsed() > limitMs)
            return Wait::TimedOut;
    }
}

void hiddfu_uart_worker::flash(void *vhandle, QFile *iofile)
{
    auto *comm = static_cast<UARTCommunicator *>(vhandle);
    if (!comm || !iofile) {
        end(comm, false, CommunicationError, QStringLiteral("erase"));
        return;
    }
    const qint64 start = iofile->pos();
    const quint32 len = quint32(iofile->size() - start);
    if (len == 0) {
        end(comm, false, FileError, tr("The firmware image is empty"));
        return;
    }

    if (!comm->sendto(comm->target(), command(EraseFlash))) {
        end(comm, false, CommunicationError, QStringLiteral("erase"));
        return;
    }
    emit error(LogLine, tr("Erasing..."));
    delay(500);

    DfuStatus status;
    switch (waitIdle(comm, &status, DfuStatus::Erasing, 100, eraseLimitMs(), true)) {
    case Wait::Done:
        break;
    case Wait::Aborted:
        end(comm, false, CommunicationError, QStringLiteral("aborted"));
        return;
    case Wait::StatusFailed:
        end(comm, false, CommunicationError, QStringLiteral("get status"));
        return;
    case Wait::DeviceError:
        end(comm, false, EraseError);
        return;
    case Wait::TimedOut:
        end(comm, false, CommunicationError, QStringLiteral("erase timeout"));
        return;
    }

    emit error(LogLine, tr("flashing"));
    emit progress(0);

    quint64 written = 0;
    // Writes one block at the bootloader's current address and checks that
    // the bootloader took all of it. False when the operation has ended.
    auto writeBlock = [&](quint32 expectedBefore) -> bool {
        if (isAborted()) {
            end(comm, false, CommunicationError, QStringLiteral("aborted"));
            return false;
        }
        const QByteArray bytes = iofile->read(BlockSize);
        if (bytes.isEmpty()) {
            end(comm, false, FileError, iofile->errorString());
            return false;
        }
        if (!comm->sendto(comm->target(), QByteArray(1, DataMessage) + bytes)) {
            end(comm, false, CommunicationError, QStringLiteral("data bulk transfer"));
            return false;
        }
        switch (waitIdle(comm, &status, DfuStatus::Writing, 50, writeLimitMs(), false)) {
        case Wait::Done:
            break;
        case Wait::Aborted:
            end(comm, false, CommunicationError, QStringLiteral("aborted"));
            return false;
        case Wait::StatusFailed:
            end(comm, false, CommunicationError, QStringLiteral("get status"));
            return false;
        case Wait::DeviceError:
            end(comm, false, WriteError,
                tr("flashing at %1. internal error %2")
                    .arg(percent(written, len))
                    .arg(dfuStatusText(status.error)));
            return false;
        case Wait::TimedOut:
            end(comm, false, CommunicationError, QStringLiteral("write timeout"));
            return false;
        }
        // A block the bootloader lost leaves its address behind.
        if (status.address != expectedBefore + quint32(bytes.size())) {
            end(comm, false, CommunicationError, QStringLiteral("data transfer"));
            return false;
        }
        return true;
    };

    auto setAndCheck = [&](quint32 address) -> bool {
        if (!setAddress(comm, address)) {
            end(comm, false, CommunicationError, QStringLiteral("set address"));
            return false;
        }
        if (!readDfuStatus(comm, &status) || status.address != address) {
            end(comm, false, CommunicationError, QStringLiteral("get status / set address"));
            return false;
        }
        return true;
    };

    // The first block goes last, so an interrupted update never leaves a
    // start vector pointing at an incomplete image.
    if (len > BlockSize) {
        if (!setAndCheck(BlockSize))
            return;
        iofile->seek(start + BlockSize);
        quint32 expected = BlockSize;
        while (!iofile->atEnd()) {
            if (!writeBlock(expected))
                return;
            const quint32 blockBytes = status.address - expected;
            expected = status.address;
            written += blockBytes;
            emit progress(percent(written, len));
        }
        if (expected != len) {
            end(comm, false, FileError, iofile->errorString());
            return;
        }
    }

    if (!setAndCheck(0))
        return;
    iofile->seek(start);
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
    switch (waitIdle(comm, &status, DfuStatus::Erasing, 100, eraseLimitMs(), true)) {
    case Wait::Done:
        end(comm, true, Success);
        return;
    case Wait::Aborted:
        end(comm, false, CommunicationError, QStringLiteral("aborted"));
        return;
    case Wait::StatusFailed:
        end(comm, false, CommunicationError, QStringLiteral("get status"));
        return;
    case Wait::DeviceError:
        end(comm, false, EraseError);
        return;
    case Wait::TimedOut:
        end(comm, false, CommunicationError, QStringLiteral("erase timeout"));
        return;
    }
}
