#include "PtyPair.h"
#include "TestSupport.h"
#include "UARTCommunicator.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>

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
