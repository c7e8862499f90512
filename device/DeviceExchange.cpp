/*
 * Keeps track of one request at a time to a device: which sequence is running, which reply is
 * awaited and when to give up. moveTo() checks each step against kMoves, requestSent() notes the
 * expected command and argument, and takeReply() ends the wait when they match. A timer that runs
 * out does not report at once: timeUp() marks how much input has been received, and
 * checkCaughtUp() holds the signal back until that much is handled or handling stalls. finish()
 * ends a sequence and its waits.
 */
#include "DeviceExchange.h"

#include "VyDeviceProtocol.h"

namespace {

using S = DeviceOperations;

// Where each state may go besides idle, which every state may return to.
// Idle's row lists the sequences the window starts.
struct MoveRow
{
    S::OperationState from;
    std::initializer_list<S::OperationState> to;
};

const MoveRow kMoves[] = {
    {S::Idle,
     {S::RelayQuery, S::AddressQuery, S::InfoQuery, S::Upload, S::FactoryReset, S::VmStart, S::VmHalt,
      S::DebugStart, S::DebugCommand, S::RamSync}},
    {S::RelayQuery, {S::RemoteScan, S::InfoQuery}},
    {S::AddressQuery, {S::InfoQuery}},
    {S::InfoQuery, {S::ConfigRead, S::ScriptInfo}},
    {S::ConfigRead, {S::ScriptInfo}},
    {S::Upload, {S::ConfigWrite, S::ScriptWrite}},
    {S::ConfigWrite, {S::ScriptWrite}},
    // The halt before a debug upload is answered by the upload.
    {S::DebugStart, {S::Upload}},
    // Run to main and Next step again from inside the stop sequence.
    {S::DebugCommand, {S::DebugCommand}},
};

quint32 replyKey(quint8 command, quint16 argument)
{
    // The command sits above the 16 argument bits, so no two pairs share a key: command 0x12 with
    // argument 0x0034 gives 0x120034.
    return quint32(command) << 16 | argument;
}

} // namespace

DeviceExchange::DeviceExchange(QObject *parent)
    : QObject(parent)
    , m_timer(this)
    , m_settleTimer(this)
    , m_catchUpTimer(this)
{
    m_timer.setObjectName(QStringLiteral("replyTimer"));
    m_timer.setSingleShot(true);
    m_timer.setInterval(ReplyTimeoutMs);
    connect(&m_timer, &QTimer::timeout, this, [this]() { timeUp(CatchUpReply); });
    m_settleTimer.setObjectName(QStringLiteral("settleTimer"));
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setInterval(SettleMs);
    connect(&m_settleTimer, &QTimer::timeout, this, [this]() { timeUp(CatchUpSettle); });
    m_catchUpTimer.setSingleShot(true);
    m_catchUpTimer.setInterval(CatchUpCheckMs);
    connect(&m_catchUpTimer, &QTimer::timeout, this, &DeviceExchange::checkCaughtUp);
}

void DeviceExchange::setInput(InputPosition received, InputPosition handled)
{
    // Both functions must count in the same unit, since their results are compared. Without
    // m_handled a time-out is reported without any catching up.
    m_received = std::move(received);
    m_handled = std::move(handled);
}

QString DeviceOperations::stateName(OperationState state)
{
    // Indexed by the state's value, so the names must follow the order of the enum.
    static const char *const names[StateCount] = {
        "Idle",       "RelayQuery",  "RemoteScan",   "AddressQuery", "InfoQuery",   "ConfigRead",
        "ScriptInfo", "Upload",      "FactoryReset", "ConfigWrite",  "ScriptWrite", "VmStart",
        "VmHalt",     "DebugStart",  "DebugCommand", "RamSync"};
    if (state < 0 || state >= StateCount)
        return QString::number(int(state));
    return QString::fromLatin1(names[state]);
}

bool DeviceOperations::writesToDevice(OperationState state)
{
    return state == Upload || state == ConfigWrite || state == ScriptWrite || state == FactoryReset;
}

bool DeviceExchange::moveAllowed(OperationState from, OperationState to)
{
    if (to == Idle)
        return true;
    for (const MoveRow &row : kMoves) {
        if (row.from != from)
            continue;
        for (OperationState next : row.to) {
            if (next == to)
                return true;
        }
    }
    return false;
}

bool DeviceExchange::moveTo(OperationState next)
{
    // A sequence starts only when nothing else waits for a reply.
    if (!moveAllowed(m_state, next) || (m_state == Idle && next != Idle && m_awaiting)) {
        emit moveRefused(m_state, next);
        return false;
    }
    // A return to idle through moveTo() keeps the taken replies, unlike finish(). They are dropped
    // here so that a new sequence is not compared with an old one.
    if (m_state == Idle)
        m_taken.clear();
    m_state = next;
    return true;
}

void DeviceExchange::finish()
{
    m_state = Idle;
    m_taken.clear();
    stopWaiting();
}

void DeviceExchange::requestSent(quint8 command, quint16 argument, bool answered)
{
    // A time-out still held back for the previous wait is dropped, or it would strike the new
    // request.
    m_catchingUp = CatchUpNone;
    m_catchUpTimer.stop();
    m_command = command;
    m_argument = argument;
    m_awaiting = answered;
    if (answered)
        m_timer.start();
    else
        m_timer.stop();
}

bool DeviceExchange::takeReply(quint8 sourcePort, const QByteArray &payload)
{
    // Three bytes are the least a reply can have: the command at offset 0 and the 16-bit argument
    // at offsets 1 and 2.
    if (!m_awaiting || sourcePort != VyDevice::ControlPort || payload.size() < 3)
        return false;
    const quint8 command = quint8(payload.at(0));
    const quint16 argument = VyDevice::readU16(payload.constData() + 1);
    if (command != m_command || argument != m_argument)
        return false;
    // This also cancels a held-back time-out, so a reply that was received in time but handled
    // late still counts.
    stopWaiting();
    m_taken.insert(replyKey(command, argument), payload);
    return true;
}

bool DeviceExchange::contradictsTaken(quint8 sourcePort, const QByteArray &payload) const
{
    if (sourcePort != VyDevice::ControlPort || payload.size() < 3)
        return false;
    const auto taken = m_taken.constFind(replyKey(quint8(payload.at(0)), VyDevice::readU16(payload.constData() + 1)));
    // An identical repeat is no contradiction, nor is a reply whose command and argument were not
    // taken in this sequence.
    return taken != m_taken.constEnd() && *taken != payload;
}

void DeviceExchange::stopWaiting()
{
    m_awaiting = false;
    m_timer.stop();
    m_settleTimer.stop();
    m_catchingUp = CatchUpNone;
    m_catchUpTimer.stop();
}

void DeviceExchange::settle()
{
    m_catchingUp = CatchUpNone;
    m_catchUpTimer.stop();
    m_settleTimer.start();
}

bool DeviceExchange::stalled() const
{
    // True when a sequence is under way but neither an awaited reply nor the settling time will
    // move it on. Idle and RemoteScan may rest without either.
    return m_state != Idle && m_state != RemoteScan && !m_awaiting && !settling();
}

// Shared end of the reply and settle timers. If 500 units are received and 300 handled at this
// moment, the signal waits until 500 are handled, even if 900 have arrived by then.
void DeviceExchange::timeUp(CatchUp what)
{
    m_catchingUp = what;
    // Everything received up to now counts; what comes later does not hold
    // the time-out back, so a device that never stops sending cannot.
    m_catchUpMark = m_received ? m_received() : 0;
    m_lastHandled = m_handled ? m_handled() : 0;
    m_sinceProgress.start();
    checkCaughtUp();
}

void DeviceExchange::checkCaughtUp()
{
    if (m_catchingUp == CatchUpNone)
        return;
    const qint64 handled = m_handled ? m_handled() : 0;
    // Any change restarts the stall clock, so slow but steady handling may take longer than
    // CatchUpStallMs in total.
    if (handled != m_lastHandled) {
        m_lastHandled = handled;
        m_sinceProgress.start();
    }
    // Input that stops being handled (a transport that lost it) does not
    // hold the time-out back for ever.
    if (m_handled && handled < m_catchUpMark && m_sinceProgress.elapsed() < CatchUpStallMs) {
        m_catchUpTimer.start();
        return;
    }
    // The state is cleared before the signal goes out, so a receiver can send the next request or
    // call settle() from its slot without having that undone here.
    const CatchUp what = m_catchingUp;
    m_catchingUp = CatchUpNone;
    if (what == CatchUpReply) {
        m_awaiting = false;
        emit replyTimeout();
    } else {
        emit settled();
    }
}
