#pragma once

// The bookkeeping of the exchange with a device: which sequence of requests
// runs, the one request in flight and the reply that ends its wait, the
// reply timer, and the moves allowed between the sequences' states. The
// main window builds and sends the requests and handles the replies; it
// asks this class whether a reply is the one awaited and where a sequence
// may go. Free of windows and transports, so it is tested with bytes.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// The sequences of requests, one at a time.
struct DeviceOperations
{
    enum OperationState {
        Idle = 0,
        RelayQuery = 1,
        RemoteScan = 2,
        AddressQuery = 3,
        InfoQuery = 4,
        ConfigRead = 5,
        ScriptInfo = 6,
        Upload = 7,
        FactoryReset = 8,
        ConfigWrite = 9,
        ScriptWrite = 10,
        VmStart = 11,
        VmHalt = 12,
        DebugStart = 13,
        DebugCommand = 14,
        RamSync = 15
    };
    static constexpr int StateCount = 16;

    // The state's name as log lines and test failures show it.
    static QString stateName(OperationState state);
    // The sequence writes to the device (an upload, from its halt to the
    // last script chunk's settle, or a factory reset): cut off, it can leave
    // the device with an erased or half-written configuration or script.
    static bool writesToDevice(OperationState state);
};

class DeviceExchange : public QObject, public DeviceOperations
{
    Q_OBJECT

public:
    static constexpr int ReplyTimeoutMs = 5000;
    // How long a sequence that has taken its last reply still listens for a
    // contradicting copy of one (settle). Longer than a few polls of a
    // polled transport (50 ms while a sequence runs).
    static constexpr int SettleMs = 250;
    // While catching up (below), how often the handled input is looked at,
    // and how long it may stand still before the time-out is acted on anyway.
    static constexpr int CatchUpCheckMs = 10;
    static constexpr int CatchUpStallMs = 2000;

    explicit DeviceExchange(QObject *parent = nullptr);

    // The transport's input, in its own units (bytes of a stream, datagrams,
    // reports): how far everything the system has received for it reaches
    // now, and how far the window has handled it. When the reply timer or
    // the settle time runs out while received input is still unhandled (the
    // window fell behind a flood of device text), the exchange first catches
    // up: it acts only once everything received by then has been handled, so
    // a reply or a contradicting copy that came in time is never missed.
    // Unset, nothing lags.
    using InputPosition = std::function<qint64()>;
    void setInput(InputPosition received, InputPosition handled);

    OperationState state() const { return m_state; }
    // A sequence runs, or a request waits for its reply.
    bool busy() const { return m_state != Idle || m_awaiting; }

    // Whether the table allows the move from `from` to `to`. Every state may
    // return to idle; a sequence starts from idle.
    static bool moveAllowed(OperationState from, OperationState to);
    // Moves to `next` when the table allows it and, for a sequence that
    // starts, nothing else waits for a reply. A refused move leaves
    // everything as it was and is told (moveRefused): it is a fault of the
    // caller, whose sequence would otherwise go on in the old state unseen.
    bool moveTo(OperationState next);
    // The sequence is over: idle, nothing awaited, the reply timer stopped,
    // the replies it took forgotten.
    void finish();

    // The messenger accepted a request. When the device answers it, its
    // reply is awaited and the reply timer starts; otherwise nothing waits.
    void requestSent(quint8 command, quint16 argument, bool answered);
    bool awaiting() const { return m_awaiting; }
    quint8 awaitedCommand() const { return m_command; }
    quint16 awaitedArgument() const { return m_argument; }

    // Whether a packet from the device's `sourcePort` with `payload` is the
    // reply the request in flight awaits: a control reply that echoes its
    // command and argument. Taking it ends the wait (nothing is awaited any
    // more and the reply timer stops), so a copy of it is not taken again.
    // Anything else, text, HAL and peer packets included, leaves the wait
    // and its timer as they are. The sequence keeps what it took.
    bool takeReply(quint8 sourcePort, const QByteArray &payload);

    // Whether a control reply that was not taken answers a request of this
    // sequence already answered (the same command and argument) with other
    // bytes than the reply taken for it: the device contradicts itself. A
    // copy with the same bytes does not, nor does anything else.
    bool contradictsTaken(quint8 sourcePort, const QByteArray &payload) const;

    // Gives up the request in flight and a settle: nothing awaited, the
    // timers stopped.
    void stopWaiting();

    // The sequence has taken its last reply, but a contradicting copy of one
    // may still be on its way: it stays (busy, not stalled) for SettleMs and
    // until what was received by then has been handled, then `settled` is
    // emitted. finish() or stopWaiting() end it earlier.
    void settle();
    bool settling() const { return m_settleTimer.isActive() || m_catchingUp == CatchUpSettle; }
    // A time-out waits for the handled input to reach the received.
    bool catchingUp() const { return m_catchingUp != CatchUpNone; }

    // A sequence that waits for nothing: not idle, no request in flight, not
    // settling and not the remote scan (which has a timer of its own).
    // Nothing would ever end it.
    bool stalled() const;

    QTimer &replyTimer() { return m_timer; }
    QTimer &settleTimer() { return m_settleTimer; }

signals:
    // The reply timer ran out; the request in flight has been given up.
    void replyTimeout();
    // The settle time ran out without the sequence being ended.
    void settled();
    // moveTo refused the move from `from` to `to`; the state stays `from`.
    void moveRefused(DeviceOperations::OperationState from, DeviceOperations::OperationState to);

private:
    enum CatchUp { CatchUpNone, CatchUpReply, CatchUpSettle };
    void timeUp(CatchUp what);
    void checkCaughtUp();

    OperationState m_state = Idle;
    bool m_awaiting = false;
    quint8 m_command = 0;
    quint16 m_argument = 0;
    QTimer m_timer;
    QTimer m_settleTimer;
    InputPosition m_received;
    InputPosition m_handled;
    CatchUp m_catchingUp = CatchUpNone;
    qint64 m_catchUpMark = 0;
    qint64 m_lastHandled = 0;
    QElapsedTimer m_sinceProgress;
    QTimer m_catchUpTimer;
    // The replies taken since the sequence started, by command and argument.
    QHash<quint32, QByteArray> m_taken;

    friend struct DeviceExchangeTestAccess;
};
