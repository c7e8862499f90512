#include "PtyPair.h"
#include "TestSupport.h"
#include "UARTCommunicator.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <functional>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A communicator open on one end of a pty pair, a raw peer on the other.
class Rs485Line : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!pair.failure().isEmpty())
            GTEST_SKIP() << pair.failure().toStdString();
        peer.reset(new PtyPeer(pair.peerPath()));
        ASSERT_TRUE(peer->isOpen());
        ASSERT_TRUE(comm.open(pair.devicePath()));
    }

    PtyPair pair;
    QScopedPointer<PtyPeer> peer;
    UARTCommunicator comm;
};

// Sees bytes arrive at the communicator's end of the line without taking
// them. Opened before the communicator's port, which keeps later openers out.
class LineWatch
{
public:
    explicit LineWatch(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK))
    {
    }
    ~LineWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LineWatch(const LineWatch &) = delete;
    LineWatch &operator=(const LineWatch &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Blocks, no events running, until the system holds bytes to read there.
    bool readable(int ms = 5000) const
    {
        pollfd line{m_fd, POLLIN, 0};
        return ::poll(&line, 1, ms) > 0 && (line.revents & POLLIN);
    }

private:
    int m_fd;
};

} // namespace

TEST_F(Rs485Line, SendFramesTable)
{
    struct Case
    {
        quint8 address;
        QByteArray payload;
        const char *wire;
    } cases[] = {
        {255, hexBytes("06"), "7E01FF0684"},
        {5, QByteArray(), "7E000583"},
        {0x21, hexBytes("7E7E"), "7E02217E7E9D"}, // no stuffing: the length decides
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(comm.sendto(c.address, c.payload));
        const QByteArray wire = hexBytes(c.wire);
        EXPECT_EQ(peer->read(wire.size()), wire);
    }
    comm.setTarget(0x21);
    ASSERT_TRUE(comm.send(hexBytes("04")));
    EXPECT_EQ(peer->read(5), UARTCommunicator::frame(0x21, hexBytes("04")));
    EXPECT_TRUE(comm.portName().endsWith(":33"));
    EXPECT_TRUE(pair.devicePath().endsWith(comm.portName().section(':', 0, 0)));
    // The length byte says at most 255: a longer payload is refused whole.
    EXPECT_FALSE(comm.sendto(1, QByteArray(256, 'x')));
    EXPECT_TRUE(comm.sendto(1, QByteArray(255, 'x')));
    EXPECT_EQ(peer->read(259).size(), 259);
}

TEST_F(Rs485Line, ReceiveParsingTable)
{
    struct Case
    {
        const char *name;
        const char *bytes;
        QList<QPair<int, QByteArray>> messages;
    } cases[] = {
        {"empty payload", "7E000583", {{5, QByteArray()}}},
        {"two frames in one read", nullptr, {}},
        {"junk before a frame", "00117E000583", {{5, QByteArray()}}},
        {"junk without a start byte", "0011223344", {}},
        {"bad sum, next frame kept", "7E000584" "7E01FF0684", {{255, hexBytes("06")}}},
        {"start byte inside the payload", "7E02217E7E9D", {{0x21, hexBytes("7E7E")}}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        comm.drop();
        QByteArray bytes;
        if (c.bytes) {
            bytes = hexBytes(c.bytes);
        } else {
            bytes = UARTCommunicator::frame(0xFF, hexBytes("06")) + UARTCommunicator::frame(7, hexBytes("0102"));
            c.messages = {{255, hexBytes("06")}, {7, hexBytes("0102")}};
        }
        QSignalSpy ready(&comm, &UARTCommunicator::readyRead);
        ASSERT_TRUE(peer->write(bytes));
        if (c.messages.isEmpty()) {
            pumpEvents(150);
        } else {
            ASSERT_TRUE(waitUntil([&] { return comm.queue() >= c.messages.size(); }));
            pumpEvents(50);
        }
        ASSERT_EQ(comm.queue(), c.messages.size());
        EXPECT_EQ(ready.count(), c.messages.size());
        for (const auto &expected : c.messages) {
            const UARTMessage m = comm.get();
            EXPECT_EQ(m.address, expected.first);
            EXPECT_EQ(m.payload, expected.second);
        }
    }
}

TEST_F(Rs485Line, FrameSplitOverReadsWaitsForTheRest)
{
    const QByteArray whole = UARTCommunicator::frame(9, QByteArray(40, 'z'));
    ASSERT_TRUE(peer->write(whole.left(10)));
    pumpEvents(100);
    EXPECT_EQ(comm.queue(), 0);
    ASSERT_TRUE(peer->write(whole.mid(10)));
    ASSERT_TRUE(comm.waitMessageReady(2000));
    EXPECT_EQ(comm.get().payload, QByteArray(40, 'z'));
}

TEST_F(Rs485Line, EmptyQueueAndBoundedWaits)
{
    const UARTMessage none = comm.get();
    EXPECT_EQ(none.address, 255);
    EXPECT_TRUE(none.payload.isEmpty());
    EXPECT_FALSE(comm.waitMessageReady(0));
    EXPECT_FALSE(comm.waitMessageReady(10)); // returns after 10 + 500 ms at most
    ASSERT_TRUE(peer->write(hexBytes("7E000583")));
    EXPECT_TRUE(comm.waitMessageReady(3000));
    EXPECT_TRUE(comm.pending());
    // The queue outlives a close and a reopen; the receive buffer does not.
    ASSERT_TRUE(peer->write(hexBytes("7E0105")));
    pumpEvents(100);
    comm.close();
    EXPECT_TRUE(comm.portName().isNull());
    ASSERT_TRUE(comm.open(pair.devicePath()));
    ASSERT_TRUE(peer->write(hexBytes("7E000583")));
    ASSERT_TRUE(waitUntil([&] { return comm.queue() == 2; }));
}

// A reply that is in when a wait ends is that wait's reply, also when no
// readyRead() brought it to the waiting loop.
TEST_F(Rs485Line, ReplyInAsTheWaitEndsIsTaken)
{
    comm.close();
    LineWatch watch(pair.devicePath());
    ASSERT_TRUE(watch.isOpen());
    ASSERT_TRUE(comm.open(pair.devicePath()));
    const QByteArray payload = hexBytes("04") + "BL 1.2";
    // Puts the reply on the line; back once the system holds it for the
    // communicator. No event runs meanwhile.
    auto land = [&] { return peer->write(UARTCommunicator::frame(0x21, payload)) && watch.readable(); };

    struct Case
    {
        const char *name;
        std::function<bool()> wait; // lands the reply, returns the wait's result
    } cases[] = {
        {"in before a zero wait", [&] { return land() && comm.waitMessageReady(0); }},
        {"in as the wait's time runs out",
         [&] {
             // The loop is held up past the wait's end; then the timers due
             // run in order: this one lands the reply, the wait's own ends
             // the loop before it looks at the line again.
             QObject busy;
             QMetaObject::invokeMethod(&busy, [] { QThread::msleep(1000); }, Qt::QueuedConnection);
             bool landed = false;
             QTimer reply;
             reply.setSingleShot(true);
             reply.setTimerType(Qt::PreciseTimer);
             QObject::connect(&reply, &QTimer::timeout, [&] { landed = land(); });
             reply.start(50);
             const bool ready = comm.waitMessageReady(1); // its timer: 501 ms
             return landed && ready;
         }},
        {"read by the port while it announces an earlier frame",
         [&] {
             // A port does not announce data from inside its own readyRead():
             // a wait there finds the reply only in the port's buffer.
             bool inHandler = false, ready = false;
             QObject scope;
             QObject::connect(&comm, &UARTCommunicator::readyRead, &scope, [&] {
                 if (inHandler)
                     return;
                 inHandler = true;
                 comm.get();
                 ready = land() && comm.waitMessageReady(1);
             });
             return peer->write(UARTCommunicator::frame(0x21, hexBytes("03"))) &&
                    waitUntil([&] { return inHandler; }) && ready;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Whatever a case before left on the line goes first.
        ASSERT_TRUE(waitUntil([&] { return !watch.readable(0); }));
        comm.readAll();
        comm.drop();
        EXPECT_TRUE(c.wait());
        const UARTMessage reply = comm.get();
        EXPECT_EQ(reply.address, 0x21);
        EXPECT_EQ(reply.payload, payload);
        EXPECT_EQ(comm.queue(), 0);
        EXPECT_TRUE(comm.isOpen());
    }
    // Nothing in: still a time-out, and the line stays open.
    EXPECT_FALSE(comm.waitMessageReady(0));
    EXPECT_FALSE(comm.waitMessageReady(1));
    EXPECT_TRUE(comm.isOpen());
}

TEST_F(Rs485Line, LineGoneEndsAWaitAndClosesThePort)
{
    QSignalSpy gone(&comm, &UARTCommunicator::disconnected);
    pair.stop();
    peer->close();
    // The wait ends when the port reports the loss, well before its time.
    comm.waitMessageReady(20000);
    ASSERT_TRUE(waitUntil([&] { return !comm.isOpen(); }, 5000));
    EXPECT_GE(gone.count(), 1);
    EXPECT_FALSE(comm.sendto(1, hexBytes("03")));
}

TEST(UARTCommunicatorStatic, ClosedPortAndBaudRates)
{
    UARTCommunicator comm;
    EXPECT_FALSE(comm.isOpen());
    EXPECT_FALSE(comm.sendto(255, hexBytes("06")));
    EXPECT_FALSE(comm.open("/nonexistent/tty"));
    EXPECT_EQ(uartBaudRate(0), 300u);
    EXPECT_EQ(uartBaudRate(11), 115200u);
    EXPECT_EQ(uartBaudRate(16), 921600u);
    EXPECT_EQ(uartBaudRate(17), 115200u);
    EXPECT_EQ(uartBaudRate(-1), 115200u);
}

TEST(UARTCommunicatorStatic, OptionsTable)
{
    struct Case
    {
        QStringList args;
        bool ok;
        QString error;
        QVariant address, parity, baud, stops;
    } cases[] = {
        {{"-a", "0X1f"}, true, "", 31, {}, {}, {}},
        {{"--address", "254"}, true, "", 254, {}, {}, {}},
        {{"-a", "256"}, false, "Invalid address 256", {}, {}, {}, {}},
        {{"-a", "zz"}, false, "Invalid address zz", {}, {}, {}, {}},
        {{"-p", "ODD"}, true, "", {}, 3, {}, {}},
        {{"-p", "event"}, true, "", {}, 2, {}, {}},
        {{"-p", "even"}, false, "Invalid parity value even", {}, {}, {}, {}},
        {{"-b", "250000"}, true, "", {}, {}, 250000u, {}},
        {{"-b", "fast"}, false, "Invalid baudrate fast", {}, {}, {}, {}},
        {{"-s", "1.5"}, true, "", {}, {}, {}, 3},
        {{"-s", "3"}, true, "Invalid stop bits value 3", {}, {}, {}, 1},
        {{"-a", "7", "-p", "bogus", "-b", "9600"}, false, "Invalid parity value bogus", 7, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QSettings().remove("RS485");
        QCommandLineParser parser;
        UARTCommunicator::addOptions(&parser);
        ASSERT_TRUE(parser.parse(QStringList{"prog"} + c.args));
        EXPECT_TRUE(UARTCommunicator::optionsSet(&parser));
        QString error;
        EXPECT_EQ(UARTCommunicator::applyOptions(&parser, &error), c.ok);
        EXPECT_EQ(error, c.error);
        QSettings s;
        EXPECT_EQ(s.value("RS485/Address"), c.address);
        EXPECT_EQ(s.value("RS485/Parity"), c.parity);
        EXPECT_EQ(s.value("RS485/Baud").isValid() ? s.value("RS485/Baud").toUInt() : QVariant(), c.baud);
        EXPECT_EQ(s.value("RS485/StopBits"), c.stops);
    }
    QCommandLineParser none;
    UARTCommunicator::addOptions(&none);
    ASSERT_TRUE(none.parse({"prog"}));
    EXPECT_FALSE(UARTCommunicator::optionsSet(&none));
}
