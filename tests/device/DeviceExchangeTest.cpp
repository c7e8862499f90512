// The exchange's bookkeeping driven with bytes: which packet ends the wait
// of the request in flight, what a copy, a stray packet or a wrong echoed
// argument does, the reply timer, and the moves between the states.
#include "DeviceExchange.h"
#include "ExchangeAccess.h"
#include "TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using S = DeviceOperations;

// Text, control, peer and HAL ports as the device sends from them.
constexpr quint8 Text = 0, Control = 1, Peer = 2, Hal = 3;

// The moves an exchange refused, as it told them.
struct RefusedMoves
{
    using Move = QPair<S::OperationState, S::OperationState>;
    explicit RefusedMoves(DeviceExchange &exchange)
    {
        QObject::connect(&exchange, &DeviceExchange::moveRefused,
                         [this](S::OperationState from, S::OperationState to) { moves.append({from, to}); });
    }
    QList<Move> moves;
};

} // namespace

TEST(DeviceExchangeTest, OnlyTheAwaitedReplyEndsTheWait)
{
    const struct
    {
        const char *name;
        quint8 command;
        quint16 argument;
        quint8 port;
        const char *payload;
        bool taken;
    } cases[] = {
        {"the reply", 1, 3, Control, "010300" "04070000", true},
        {"the reply without data", 35, 4, Control, "230400", true},
        {"another argument echoed", 2, 39, Control, "020000" "41", false},
        {"an offset echoed little-endian", 38, 0x0037, Control, "263700" "01", true},
        {"the high byte of the argument differs", 38, 0x0137, Control, "263700" "01", false},
        {"another command", 1, 3, Control, "010400" "504c43", false},
        {"command and argument swapped", 3, 1, Control, "010300", false},
        {"too short to echo", 1, 3, Control, "0103", false},
        {"empty", 1, 3, Control, "", false},
        {"the same bytes as device text", 1, 3, Text, "010300" "04070000", false},
        {"the same bytes as a HAL reply", 1, 3, Hal, "010300" "04070000", false},
        {"the same bytes as a peer message", 1, 3, Peer, "010300" "04070000", false},
        {"the same bytes from another port", 1, 3, 5, "010300" "04070000", false},
    };
    for (const auto &c : cases) {
        DeviceExchange exchange;
        exchange.requestSent(c.command, c.argument, true);
        EXPECT_EQ(exchange.takeReply(c.port, hexBytes(c.payload)), c.taken) << c.name;
        EXPECT_EQ(exchange.awaiting(), !c.taken) << c.name;
        EXPECT_EQ(exchange.replyTimer().isActive(), !c.taken) << c.name;
        if (!c.taken) {
            EXPECT_EQ(exchange.awaitedCommand(), c.command) << c.name;
            EXPECT_EQ(exchange.awaitedArgument(), c.argument) << c.name;
        }
    }
}

TEST(DeviceExchangeTest, AReplyIsTakenOnce)
{
    // A chunk's reply arrives twice: the copy answers nothing, neither the
    // chunk (already answered) nor the next one (another offset).
    DeviceExchange exchange;
    exchange.requestSent(34, 0, true);
    const QByteArray reply = hexBytes("220000" "00000000");
    EXPECT_TRUE(exchange.takeReply(Control, reply));
    EXPECT_FALSE(exchange.takeReply(Control, reply));
    exchange.requestSent(34, 48, true);
    EXPECT_FALSE(exchange.takeReply(Control, reply));
    EXPECT_TRUE(exchange.awaiting());
    EXPECT_TRUE(exchange.takeReply(Control, hexBytes("223000" "05000000")));
    EXPECT_FALSE(exchange.takeReply(Control, hexBytes("223000" "05000000")));
}

TEST(DeviceExchangeTest, AReplyThatContradictsOneTakenIsTold)
{
    // Chunk 0 confirmed (status 0), chunk 48 awaited; then one packet: is it
    // the awaited reply, and does it contradict a reply taken before?
    const struct
    {
        const char *name;
        quint8 port;
        const char *payload;
        bool taken;
        bool contradicts;
    } cases[] = {
        {"an identical copy of chunk 0's confirmation", Control, "220000" "00000000", false, false},
        {"chunk 0 again, with a flash error", Control, "220000" "05000000", false, true},
        {"chunk 0 again, with the error in a higher byte", Control, "220000" "00000100", false, true},
        {"chunk 0 again, cut short", Control, "220000" "0000", false, true},
        {"chunk 0 again, a byte longer", Control, "220000" "0000000000", false, true},
        {"chunk 0 again, without data", Control, "220000", false, true},
        {"chunk 48's confirmation", Control, "223000" "00000000", true, false},
        {"chunk 48's flash error: the reply, for its handler", Control, "223000" "05000000", true, false},
        {"a chunk never written", Control, "226000" "05000000", false, false},
        {"chunk 0's offset with the high byte set", Control, "220001" "05000000", false, false},
        {"another command echoing offset 0", Control, "230000", false, false},
        {"too short to echo", Control, "2200", false, false},
        {"chunk 0's error as device text", Text, "220000" "05000000", false, false},
        {"chunk 0's error as a HAL reply", Hal, "220000" "05000000", false, false},
        {"chunk 0's error as a peer message", Peer, "220000" "05000000", false, false},
    };
    for (const auto &c : cases) {
        DeviceExchange exchange;
        ASSERT_TRUE(exchange.moveTo(S::Upload));
        ASSERT_TRUE(exchange.moveTo(S::ScriptWrite));
        exchange.requestSent(34, 0, true);
        ASSERT_TRUE(exchange.takeReply(Control, hexBytes("220000" "00000000")));
        exchange.requestSent(34, 48, true);
        const QByteArray packet = hexBytes(c.payload);
        EXPECT_EQ(exchange.takeReply(c.port, packet), c.taken) << c.name;
        EXPECT_EQ(exchange.contradictsTaken(c.port, packet), c.contradicts) << c.name;
        EXPECT_EQ(exchange.awaiting(), !c.taken) << c.name;
    }
}

TEST(DeviceExchangeTest, TakenRepliesLastTheirSequence)
{
    const QByteArray confirmed = hexBytes("220000" "00000000");
    const QByteArray failed = hexBytes("220000" "05000000");
    DeviceExchange exchange;
    ASSERT_TRUE(exchange.moveTo(S::Upload));
    exchange.requestSent(34, 0, true);
    ASSERT_TRUE(exchange.takeReply(Control, confirmed));
    // Kept through the sequence's moves, forgotten when it ends.
    ASSERT_TRUE(exchange.moveTo(S::ScriptWrite));
    EXPECT_TRUE(exchange.contradictsTaken(Control, failed));
    exchange.finish();
    EXPECT_FALSE(exchange.contradictsTaken(Control, failed));
    // A reply taken while idle is not one of the next sequence's.
    exchange.requestSent(34, 0, true);
    ASSERT_TRUE(exchange.takeReply(Control, confirmed));
    EXPECT_TRUE(exchange.contradictsTaken(Control, failed));
    ASSERT_TRUE(exchange.moveTo(S::Upload));
    EXPECT_FALSE(exchange.contradictsTaken(Control, failed));
    // The last reply taken for a request is the one that counts.
    exchange.requestSent(35, 4, true);
    ASSERT_TRUE(exchange.takeReply(Control, hexBytes("230400")));
    exchange.requestSent(35, 4, true);
    ASSERT_TRUE(exchange.takeReply(Control, hexBytes("230400" "01")));
    EXPECT_FALSE(exchange.contradictsTaken(Control, hexBytes("230400" "01")));
    EXPECT_TRUE(exchange.contradictsTaken(Control, hexBytes("230400")));
}

TEST(DeviceExchangeTest, ASequenceSettlesAfterItsLastReply)
{
    EXPECT_EQ(DeviceExchange().settleTimer().interval(), DeviceExchange::SettleMs);
    EXPECT_TRUE(DeviceExchange().settleTimer().isSingleShot());
    DeviceExchange exchange;
    QSignalSpy settled(&exchange, &DeviceExchange::settled);
    ASSERT_TRUE(exchange.moveTo(S::Upload));
    ASSERT_TRUE(exchange.moveTo(S::ScriptWrite));
    exchange.requestSent(34, 0, true);
    ASSERT_TRUE(exchange.takeReply(Control, hexBytes("220000" "00000000")));
    // Settling: nothing awaited, yet busy and not stalled; a contradicting
    // copy is still told.
    exchange.settleTimer().setInterval(1);
    exchange.settle();
    EXPECT_TRUE(exchange.settling());
    EXPECT_TRUE(exchange.busy());
    EXPECT_FALSE(exchange.stalled());
    EXPECT_FALSE(exchange.awaiting());
    EXPECT_TRUE(exchange.contradictsTaken(Control, hexBytes("220000" "05000000")));
    ASSERT_TRUE(settled.wait(5000));
    EXPECT_EQ(settled.count(), 1);
    EXPECT_FALSE(exchange.settling());
    EXPECT_EQ(exchange.state(), S::ScriptWrite); // the window ends the sequence
    EXPECT_TRUE(exchange.stalled());

    // Ended before its time, by the window or by a lost connection: no
    // `settled` follows.
    for (bool finish : {true, false}) {
        exchange.settle();
        if (finish)
            exchange.finish();
        else
            exchange.stopWaiting();
        EXPECT_FALSE(exchange.settling());
        pumpEvents(30);
        EXPECT_EQ(settled.count(), 1) << finish;
    }
}

TEST(DeviceExchangeTest, StrayPacketsNeverStopTheReplyTimer)
{
    // In every state a sequence can be in, with a request in flight.
    const QByteArray strays[][2] = {
        {QByteArray(1, char(Text)), "Hello"},
        {QByteArray(1, char(Text)), hexBytes("0141")},
        {QByteArray(1, char(Hal)), hexBytes("0000000000" "01000000")},
        {QByteArray(1, char(Peer)), "chat"},
        {QByteArray(1, char(Peer)), hexBytes("fffe1234")},
        {QByteArray(1, char(9)), "advanced chat"},
        {QByteArray(1, char(Control)), hexBytes("010700" "32")}, // a battery answer nobody asked for
        {QByteArray(1, char(Control)), hexBytes("0501")},
    };
    for (int state = 0; state < S::StateCount; ++state) {
        DeviceExchange exchange;
        DeviceExchangeTestAccess::setState(exchange, S::OperationState(state));
        exchange.requestSent(36, 0, true);
        for (const auto &stray : strays)
            EXPECT_FALSE(exchange.takeReply(quint8(stray[0].at(0)), stray[1])) << state;
        EXPECT_TRUE(exchange.awaiting()) << state;
        EXPECT_TRUE(exchange.replyTimer().isActive()) << state;
        EXPECT_EQ(exchange.state(), state);
        EXPECT_TRUE(exchange.takeReply(Control, hexBytes("240000") + QByteArray(16, '\0'))) << state;
        EXPECT_FALSE(exchange.replyTimer().isActive()) << state;
    }
}

TEST(DeviceExchangeTest, UnansweredRequestsWaitForNothing)
{
    DeviceExchange exchange;
    exchange.requestSent(1, 0, true);
    // A reboot is not answered: nothing waits, so nothing times out.
    exchange.requestSent(6, 2, false);
    EXPECT_FALSE(exchange.awaiting());
    EXPECT_FALSE(exchange.replyTimer().isActive());
    EXPECT_FALSE(exchange.takeReply(Control, hexBytes("060200")));
    EXPECT_FALSE(exchange.busy());
}

TEST(DeviceExchangeTest, TheTimerGivesUpTheRequest)
{
    DeviceExchange exchange;
    EXPECT_EQ(exchange.replyTimer().interval(), 5000);
    EXPECT_TRUE(exchange.replyTimer().isSingleShot());
    QSignalSpy timeouts(&exchange, &DeviceExchange::replyTimeout);
    exchange.replyTimer().setInterval(1);
    exchange.moveTo(S::Upload);
    exchange.requestSent(35, 0, true);
    ASSERT_TRUE(timeouts.wait(5000));
    EXPECT_EQ(timeouts.count(), 1);
    EXPECT_FALSE(exchange.awaiting());
    // The late reply is no longer awaited; the state is the window's to end.
    EXPECT_FALSE(exchange.takeReply(Control, hexBytes("230000")));
    EXPECT_EQ(exchange.state(), S::Upload);
    // A reply in time stops the timer: no expiry follows.
    exchange.requestSent(1, 5, true);
    EXPECT_TRUE(exchange.takeReply(Control, hexBytes("010500" "92040000")));
    pumpEvents(30);
    EXPECT_EQ(timeouts.count(), 1);
}

TEST(DeviceExchangeTest, FinishEndsSequenceAndWait)
{
    DeviceExchange exchange;
    ASSERT_TRUE(exchange.moveTo(S::AddressQuery));
    exchange.requestSent(1, 0, true);
    EXPECT_TRUE(exchange.busy());
    exchange.finish();
    EXPECT_EQ(exchange.state(), S::Idle);
    EXPECT_FALSE(exchange.awaiting());
    EXPECT_FALSE(exchange.replyTimer().isActive());
    EXPECT_FALSE(exchange.busy());
}

TEST(DeviceExchangeTest, Moves)
{
    const struct
    {
        S::OperationState from;
        S::OperationState to;
        bool allowed;
    } cases[] = {
        // The connection sequence.
        {S::Idle, S::AddressQuery, true},
        {S::Idle, S::RelayQuery, true},
        {S::AddressQuery, S::InfoQuery, true},
        {S::RelayQuery, S::RemoteScan, true},
        {S::RelayQuery, S::InfoQuery, true},
        {S::InfoQuery, S::ConfigRead, true},
        {S::InfoQuery, S::ScriptInfo, true},
        {S::ConfigRead, S::ScriptInfo, true},
        {S::Idle, S::ConfigRead, false},
        {S::ScriptInfo, S::ConfigRead, false},
        {S::AddressQuery, S::Upload, false},
        // Upload and debugging.
        {S::Idle, S::Upload, true},
        {S::Upload, S::ConfigWrite, true},
        {S::Upload, S::ScriptWrite, true},
        {S::ConfigWrite, S::ScriptWrite, true},
        {S::ScriptWrite, S::ConfigWrite, false},
        {S::Idle, S::ScriptWrite, false},
        {S::DebugStart, S::Upload, true},
        {S::DebugCommand, S::DebugCommand, true},
        {S::Upload, S::Upload, false},
        // Nothing starts while another sequence runs.
        {S::VmHalt, S::Upload, false},
        {S::DebugCommand, S::VmStart, false},
        {S::ScriptInfo, S::FactoryReset, false},
        {S::RamSync, S::DebugCommand, false},
        {S::Upload, S::DebugStart, false},
    };
    for (const auto &c : cases) {
        const std::string move = (S::stateName(c.from) + " -> " + S::stateName(c.to)).toStdString();
        EXPECT_EQ(DeviceExchange::moveAllowed(c.from, c.to), c.allowed) << move;
        DeviceExchange exchange;
        DeviceExchangeTestAccess::setState(exchange, c.from);
        const RefusedMoves refused(exchange);
        EXPECT_EQ(exchange.moveTo(c.to), c.allowed) << move;
        EXPECT_EQ(exchange.state(), c.allowed ? c.to : c.from) << move;
        // A refused move is told, with both states; an allowed one is not.
        const QList<RefusedMoves::Move> told =
            c.allowed ? QList<RefusedMoves::Move>{} : QList<RefusedMoves::Move>{{c.from, c.to}};
        EXPECT_EQ(refused.moves, told) << move;
    }
    // Every state may end.
    for (int state = 0; state < S::StateCount; ++state)
        EXPECT_TRUE(DeviceExchange::moveAllowed(S::OperationState(state), S::Idle)) << state;
}

TEST(DeviceExchangeTest, NoSequenceStartsWhileAReplyIsAwaited)
{
    // Idle, but the clock request of Time Sync waits for its reply.
    DeviceExchange exchange;
    const RefusedMoves refused(exchange);
    exchange.requestSent(7, 1, true);
    EXPECT_TRUE(exchange.busy());
    EXPECT_FALSE(exchange.moveTo(S::VmStart));
    EXPECT_EQ(exchange.state(), S::Idle);
    EXPECT_EQ(refused.moves, (QList<RefusedMoves::Move>{{S::Idle, S::VmStart}}));
    EXPECT_TRUE(exchange.takeReply(Control, hexBytes("070100" "00000000")));
    EXPECT_TRUE(exchange.moveTo(S::VmStart));
}

TEST(DeviceExchangeTest, AStalledSequenceIsOneWaitingForNothing)
{
    DeviceExchange exchange;
    EXPECT_FALSE(exchange.stalled());
    ASSERT_TRUE(exchange.moveTo(S::VmHalt));
    EXPECT_TRUE(exchange.stalled());
    exchange.requestSent(35, 0, true);
    EXPECT_FALSE(exchange.stalled());
    exchange.finish();
    // The remote scan waits on a timer of its own.
    DeviceExchangeTestAccess::setState(exchange, S::RemoteScan);
    EXPECT_FALSE(exchange.stalled());
}

namespace {

// A transport's input as the exchange sees it: how far the received input
// reaches and how far it has been handled.
struct InputLag
{
    qint64 received = 0;
    qint64 handled = 0;
    void attach(DeviceExchange &exchange)
    {
        exchange.setInput([this]() { return received; }, [this]() { return handled; });
    }
};

} // namespace

TEST(DeviceExchangeTest, ATimeOutFirstCatchesUpWithWhatWasReceived)
{
    // The reply timer and the settle both run out while the window is behind
    // the device's input: the exchange waits until everything received by
    // then has been handled, not for what comes later.
    for (bool settle : {false, true}) {
        DeviceExchange exchange;
        InputLag input;
        input.attach(exchange);
        QSignalSpy timedOut(&exchange, &DeviceExchange::replyTimeout);
        QSignalSpy settled(&exchange, &DeviceExchange::settled);
        QSignalSpy &ended = settle ? settled : timedOut;
        ASSERT_TRUE(exchange.moveTo(S::VmHalt));
        exchange.requestSent(35, 2, true);
        input.received = 1000;
        input.handled = 100;
        if (settle) {
            ASSERT_TRUE(exchange.takeReply(Control, hexBytes("230200")));
            exchange.settleTimer().setInterval(1);
            exchange.settle();
        } else {
            exchange.replyTimer().setInterval(1);
            exchange.replyTimer().start();
        }
        ASSERT_TRUE(waitUntil([&] { return exchange.catchingUp(); })) << settle;
        EXPECT_EQ(exchange.settling(), settle);
        EXPECT_EQ(exchange.awaiting(), !settle);
        EXPECT_TRUE(exchange.busy());
        EXPECT_FALSE(exchange.stalled());
        // Handled in steps, while more keeps coming in.
        for (qint64 step : {400, 999}) {
            input.handled = step;
            input.received += 5000;
            pumpEvents(5 * DeviceExchange::CatchUpCheckMs);
            EXPECT_EQ(ended.count(), 0) << settle << " at " << step;
        }
        input.handled = 1000;
        ASSERT_TRUE(ended.wait(5000)) << settle;
        EXPECT_EQ(ended.count(), 1);
        EXPECT_EQ(timedOut.count() + settled.count(), 1);
        EXPECT_FALSE(exchange.catchingUp());
        EXPECT_FALSE(exchange.settling());
        EXPECT_FALSE(exchange.awaiting());
    }
}

TEST(DeviceExchangeTest, TheReplyFoundWhileCatchingUpEndsTheWait)
{
    DeviceExchange exchange;
    InputLag input;
    input.attach(exchange);
    QSignalSpy timedOut(&exchange, &DeviceExchange::replyTimeout);
    exchange.requestSent(35, 2, true);
    input.received = 500;
    exchange.replyTimer().setInterval(1);
    exchange.replyTimer().start();
    ASSERT_TRUE(waitUntil([&] { return exchange.catchingUp(); }));
    // The reply was in the backlog.
    EXPECT_TRUE(exchange.takeReply(Control, hexBytes("230200")));
    input.handled = 500;
    pumpEvents(5 * DeviceExchange::CatchUpCheckMs);
    EXPECT_EQ(timedOut.count(), 0);
    EXPECT_FALSE(exchange.catchingUp());
    EXPECT_FALSE(exchange.busy());

    // Stopped by a lost connection, a settle tells nothing either.
    QSignalSpy settled(&exchange, &DeviceExchange::settled);
    ASSERT_TRUE(exchange.moveTo(S::Upload));
    exchange.settleTimer().setInterval(1);
    input.received = 900;
    exchange.settle();
    ASSERT_TRUE(waitUntil([&] { return exchange.catchingUp(); }));
    EXPECT_TRUE(exchange.settling());
    exchange.stopWaiting();
    input.handled = 900;
    pumpEvents(5 * DeviceExchange::CatchUpCheckMs);
    EXPECT_EQ(settled.count(), 0);
    EXPECT_FALSE(exchange.settling());
}

TEST(DeviceExchangeTest, InputThatIsNeverHandledDoesNotHoldATimeOutForEver)
{
    DeviceExchange exchange;
    InputLag input;
    input.attach(exchange);
    QSignalSpy timedOut(&exchange, &DeviceExchange::replyTimeout);
    exchange.requestSent(35, 2, true);
    input.received = 10;
    exchange.replyTimer().setInterval(1);
    exchange.replyTimer().start();
    ASSERT_TRUE(waitUntil([&] { return exchange.catchingUp(); }));
    ASSERT_TRUE(timedOut.wait(DeviceExchange::CatchUpStallMs + 5000));
    EXPECT_EQ(timedOut.count(), 1);
    EXPECT_FALSE(exchange.awaiting());
}
