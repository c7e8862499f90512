/*
 * Waits for a bootloader and turns the outcome into a result. The caller passes in a function that
 * reads the status; waitClear polls it until state bits clear, waitAddress until the write address
 * is reached. Both end in a Wait value, which waitFailure maps to an error code and parameter. The
 * abort flag and the time limits are atomics, so another thread can change them while a wait runs.
 */
#include "hiddfu_worker.h"

#include "DfuStatus.h"
#include "EventLoopDelay.h"

#include <QElapsedTimer>

#include <cmath>

hiddfu_worker::hiddfu_worker(QObject *parent)
    : QObject(parent)
{
    aborted.store(false);
}

void hiddfu_worker::setBusyLimits(int eraseMs, int writeMs)
{
    m_eraseLimitMs.store(eraseMs);
    m_writeLimitMs.store(writeMs);
}

int hiddfu_worker::percent(quint64 written, quint64 len)
{
    if (len == 0)
        return 100;
    // Adding 0.5 before floor rounds half up: 1 of 200 is 0.5 and gives 1, while 199 of 200 is
    // 99.5 and already gives 100.
    return int(std::floor(double(written) * 100.0 / double(len) + 0.5));
}

void hiddfu_worker::abort()
{
    aborted.store(true);
}

hiddfu_worker::Wait hiddfu_worker::waitClear(const std::function<bool(DfuStatus *)> &readStatus,
                                             DfuStatus *status, quint8 mask, int periodMs, int limitMs,
                                             bool tick)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // The pause comes first, so the first status read happens one period after the call.
        delay(periodMs);
        if (tick)
            emit progress(-1);
        if (isAborted())
            return Wait::Aborted;
        if (!readStatus(status))
            return Wait::StatusFailed;
        if (status->error != 0)
            return Wait::DeviceError;
        if (!(status->state & mask))
            return Wait::Done;
        // Tested only after a read that still shows the bits, so a device that finishes late but
        // before that read counts as Done.
        if (clock.elapsed() > limitMs)
            return Wait::TimedOut;
    }
}

hiddfu_worker::Wait hiddfu_worker::waitAddress(const std::function<bool(DfuStatus *)> &readStatus, DfuStatus *status,
                                               quint32 address, int ms)
{
    // Rounded up to whole 50 ms steps: 1000 gives 20 polls, 1020 gives 21, and 0 gives none, which
    // times out without a read.
    const int polls = (ms + 49) / 50;
    QElapsedTimer erasing;
    for (int i = 0; i < polls;) {
        if (isAborted())
            return Wait::Aborted;
        if (!readStatus(status))
            return Wait::StatusFailed;
        // A started clock means an earlier read showed the erase, so the error is put down to it
        // even if the erasing bit is now clear.
        if (status->error != 0)
            return erasing.isValid() || (status->state & DfuStatus::Erasing) ? Wait::EraseFailed : Wait::DeviceError;
        if (status->state & DfuStatus::Erasing) {
            // Not the address's time: the erase's, polled as the erase wait does.
            if (!erasing.isValid())
                erasing.start();
            else if (erasing.elapsed() > eraseLimitMs())
                return Wait::EraseTimedOut;
            emit progress(-1);
            delay(100);
            // Skips ++i, so the time spent erasing uses up none of the address polls.
            continue;
        }
        if (!status->busy() && status->address == address)
            return Wait::Done;
        delay(50);
        ++i;
    }
    return Wait::TimedOut;
}

QString hiddfu_worker::addressNotMoved(const QString &step, quint32 expected, quint32 shown)
{
    return tr("%1: the device did not move its write address to %2 (it shows %3)").arg(step).arg(expected).arg(shown);
}

hiddfu_worker::Failure hiddfu_worker::waitFailure(Wait wait, int deviceErrorCode,
                                                  const QVariant &deviceErrorParam, const QString &timedOutStep)
{
    switch (wait) {
    case Wait::Aborted:
        return {CommunicationError, QStringLiteral("aborted")};
    case Wait::StatusFailed:
        return {CommunicationError, QStringLiteral("get status")};
    case Wait::DeviceError:
        return {deviceErrorCode, deviceErrorParam};
    case Wait::TimedOut:
        return {CommunicationError, timedOutStep};
    case Wait::EraseTimedOut:
        return {CommunicationError, QStringLiteral("erase timeout")};
    case Wait::EraseFailed:
        return {EraseError, QVariant()};
    case Wait::Done:
        break;
    }
    return {Success, QVariant()};
}
