#pragma once

#include <QByteArray>
#include <QObject>
#include <QVariant>

#include <atomic>
#include <functional>

struct DfuStatus;

// One bootloader dialogue at a time, run in the update runner's thread.
// Results travel as error(code, param) with the codes of Result, progress as
// -1 (one wait tick) or 0..100 (percent of the image written), and the end of
// every operation as finished(status). Each operation reports exactly one
// result (code 0 to 4); code 5 lines are log lines only.
class hiddfu_worker : public QObject
{
    Q_OBJECT

public:
    enum Result {
        Success = 0,
        EraseError = 1,
        CommunicationError = 2,
        FileError = 3,
        WriteError = 4,
        LogLine = 5,
    };

    // How a wait for the bootloader ended. EraseTimedOut, EraseFailed: an
    // erase that showed itself only in an address wait outlasted the erase
    // limit, or ended in a bootloader error.
    enum class Wait { Done, Aborted, StatusFailed, DeviceError, TimedOut, EraseTimedOut, EraseFailed };

    // Defaults for how long a busy bootloader is waited for. An external
    // flash chip takes far longer to erase than the controller's own flash:
    // the largest serial flash parts are rated for many minutes.
    static constexpr int DefaultEraseLimitMs = 120000;
    static constexpr int DefaultWriteLimitMs = 10000;
    static constexpr int DefaultStorageEraseLimitMs = 30 * 60 * 1000;
    // Longest wait for the bootloader to settle at an address, after a block
    // or after the address was set.
    static constexpr int AddressWaitMs = 1000;

    explicit hiddfu_worker(QObject *parent = nullptr);

    // Safe from any thread: the running operation stops at its next check.
    void requestAbort() { aborted.store(true); }
    void clearAbort() { aborted.store(false); }
    bool isAborted() const { return aborted.load(); }

    // Longest wait for an erase, and for one block to be written.
    void setBusyLimits(int eraseMs, int writeMs);
    int eraseLimitMs() const { return m_eraseLimitMs.load(); }
    int writeLimitMs() const { return m_writeLimitMs.load(); }
    // Longest wait for the external storage to be erased.
    void setStorageEraseLimit(int ms) { m_storageEraseLimitMs.store(ms); }
    int storageEraseLimitMs() const { return m_storageEraseLimitMs.load(); }

    // Percentage of len that written is, rounded half up.
    static int percent(quint64 written, quint64 len);

signals:
    void progress(int val);
    void error(int code, QVariant param);
    void finished(bool status);

public slots:
    // Writes the image, the bytes the window checked: the worker never reads
    // the package file, so a file changed on disk meanwhile changes nothing.
    virtual void flash(void *handle, QByteArray image) = 0;
    virtual void eeprom_erase(void *handle) = 0;
    virtual void abort();

protected:
    // Polls the status every periodMs until the state bits in mask are
    // clear, at most limitMs; tick sends a wait tick per poll.
    Wait waitClear(const std::function<bool(DfuStatus *)> &readStatus, DfuStatus *status, quint8 mask,
                   int periodMs, int limitMs, bool tick);
    // Reads the status at once and then every 50 ms, at most ms long, until
    // the bootloader is idle at the given write address. A bootloader may
    // show a moved address a few reads after it shows itself idle. An erase
    // still under way is waited out, with a wait tick per read, within the
    // erase limit rather than ms: some bootloaders show their erasing bit
    // only from their second status read, after the erase wait took them
    // for done. A bootloader error met while the erase runs is the erase's.
    Wait waitAddress(const std::function<bool(DfuStatus *)> &readStatus, DfuStatus *status, quint32 address, int ms);
    // The communication error of a bootloader that wrote a block but did not
    // move its write address past it within the address wait.
    static QString addressNotMoved(const QString &step, quint32 expected, quint32 shown);

    // The result that ends an operation after a wait that did not end in
    // Done. An abort and a failed status read name themselves; the caller
    // names a bootloader error and a wait that ran out.
    struct Failure
    {
        int code;
        QVariant param;
    };
    static Failure waitFailure(Wait wait, int deviceErrorCode, const QVariant &deviceErrorParam,
                               const QString &timedOutStep);

    std::atomic<bool> aborted{false};

private:
    std::atomic<int> m_eraseLimitMs{DefaultEraseLimitMs};
    std::atomic<int> m_writeLimitMs{DefaultWriteLimitMs};
    std::atomic<int> m_storageEraseLimitMs{DefaultStorageEraseLimitMs};
};
