/*
 * Drives the TCP messenger against a loopback server inside the test, and at the end against the
 * real emulator started as a child process. The fixture owns both ends: the messenger connects,
 * the accepted socket plays the device, and raw bytes are compared or fed in on that side.
 * Reception follows one path through the tests: bytes written by the peer are decoded into frames,
 * good packets are queued and dataReady is emitted, and the test takes them off the queue. Nothing
 * moves without the event loop, so the tests wait on conditions with waitUntil or pumpEvents,
 * except where waitForPacket does the waiting itself.
 */
#include "TestSupport.h"

#include "SlipBuffer.h"
#include "VyHalTCPMessenger.h"

#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

// The argument goes out low byte first, so controlRequest(1, 4) carries the payload 01 04 00.
VyHalPacket controlRequest(quint8 command, quint16 argument)
{
    VyHalPacket packet;
    packet.setDstPort(1);
    packet.setSrcPort(2);
    static const VyHalKey noKey{};
    packet.setPayload(QByteArray(1, char(command)) + char(argument & 0xFF) + char(argument >> 8), noKey);
    return packet;
}

quint16 freeLoopbackPort()
{
    // Port 0 lets the system choose a free port. The probe stops listening when it goes out of
    // scope, so the returned number has no listener: a connection to it is refused, and another
    // process can bind it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A stand-in for the emulator: one loopback server and its one client.
class TcpPeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        address = QStringLiteral("127.0.0.1:") + QString::number(server.serverPort());
    }

    // Connects the messenger and takes the greeting off the peer's side.
    void connectMessenger()
    {
        QSignalSpy connected(&messenger, &VyHalAbstractMessenger::connected);
        ASSERT_TRUE(messenger.open(address));
        // Both sides are waited for, because the messenger's connected signal and the server's
        // pending connection arrive as separate events. Taking the peer after the signal alone
        // could yield a null socket.
        ASSERT_TRUE(waitUntil([&] { return connected.count() == 1 && server.hasPendingConnections(); }));
        // A second call in the same test replaces the socket of the earlier connection, which is
        // how the reconnect test reuses this helper.
        peer.reset(server.nextPendingConnection());
        EXPECT_EQ(readFromMessenger(2), hexBytes("0C0C"));
    }

    QByteArray readFromMessenger(int count)
    {
        QByteArray got;
        // The result of the wait is ignored on purpose: after a timeout the caller's comparison
        // fails and shows the bytes that did arrive. The answer is not cut to count, so surplus
        // bytes read along with the expected ones fail the comparison too.
        waitUntil([&] {
            got += peer->readAll();
            return got.size() >= count;
        });
        return got;
    }

    void writeToMessenger(const QByteArray &bytes)
    {
        peer->write(bytes);
        // Hands the bytes to the system at once instead of at the next turn of the event loop, so
        // separate calls can reach the messenger as separate reads.
        peer->flush();
    }

    QTcpServer server;
    QString address;
    // The server is the QObject parent of this socket. Members are destroyed in reverse order, so
    // the socket goes first and takes itself off the server's child list; declared before the
    // server, it would be deleted twice.
    std::unique_ptr<QTcpSocket> peer;
    VyHalTCPMessenger messenger;
};

} // namespace

TEST(VyHalTCPMessengerOpenTest, DeviceStringNeedsHostColonPort)
{
    VyHalTCPMessenger messenger;
    EXPECT_EQ(messenger.kind(), 2);
    EXPECT_EQ(messenger.transport(), QStringLiteral("network"));
    EXPECT_FALSE(messenger.open(QStringLiteral("127.0.0.1")));
    // An empty host is refused even though the port is valid.
    EXPECT_FALSE(messenger.open(QStringLiteral(":5542")));
    EXPECT_FALSE(messenger.open(QVariant()));
    // Only starts connecting: true before any connection exists.
    EXPECT_TRUE(messenger.open(QStringLiteral("127.0.0.1:") + QString::number(freeLoopbackPort())));
    EXPECT_FALSE(messenger.isOpen());
    EXPECT_FALSE(messenger.send(VyHalPacket()));
}

TEST(VyHalTCPMessengerOpenTest, RefusedConnectionAnnouncesNothing)
{
    VyHalTCPMessenger messenger;
    QSignalSpy connected(&messenger, &VyHalAbstractMessenger::connected);
    QSignalSpy disconnected(&messenger, &VyHalAbstractMessenger::disconnected);
    ASSERT_TRUE(messenger.open(QStringLiteral("127.0.0.1:") + QString::number(freeLoopbackPort())));
    // Since open() already returned true, the refusal shows up later and is read from error(),
    // there being no signal to wait for.
    ASSERT_TRUE(waitUntil([&] { return messenger.error() == QAbstractSocket::ConnectionRefusedError; }));
    // Gives a late signal the time to appear before the counts are checked for zero.
    pumpEvents(50);
    EXPECT_EQ(connected.count(), 0);
    EXPECT_EQ(disconnected.count(), 0);
    EXPECT_FALSE(messenger.isOpen());
    // A limit of 0 means no time limit, so on a closed messenger the call has to return false by
    // itself or the test would hang.
    EXPECT_FALSE(messenger.waitForPacket(0));
}

TEST(VyHalTCPMessengerListTest, ListsTheLocalEmulatorFromSettings)
{
    // The messenger reads the same settings store, so leftovers of an earlier run must go before
    // the defaults can be checked.
    QSettings settings;
    settings.clear();
    auto list = VyHalTCPMessenger::availableDevices();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].device, QStringLiteral("127.0.0.1:5542"));
    EXPECT_EQ(list[0].manufacturer, QStringLiteral("ZORV-Platform"));
    EXPECT_EQ(list[0].product, QStringLiteral("Emulator"));
    EXPECT_EQ(list[0].serialNumber, QStringLiteral("EMU-0000000000"));

    settings.setValue("RemoteTCP/EMUPort", 6000);
    list = VyHalTCPMessenger::availableDevices();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].device, QStringLiteral("127.0.0.1:6000"));

    settings.setValue("RemoteTCP/EMUEnabled", false);
    EXPECT_TRUE(VyHalTCPMessenger::availableDevices().isEmpty());
    settings.clear();
}

TEST_F(TcpPeerTest, GreetsThenSendsFramesWithSum)
{
    connectMessenger();
    EXPECT_TRUE(messenger.isOpen());
    EXPECT_EQ(messenger.device(), address);
    EXPECT_TRUE(messenger.send(controlRequest(1, 0)));
    // Between the C0 marks stand frame control 00, ports 12, two FFFF addresses, the payload 01 00
    // 00 and the sum of these bytes modulo 256: 12 + 4 * FF + 01 = 40F, so 0F.
    EXPECT_EQ(readFromMessenger(12), hexBytes("C00012FFFFFFFF0100000FC0"));
    EXPECT_TRUE(messenger.send(VyHalPacket()));
    // The smallest frame: six header bytes and no payload. Four times FF is 3FC, which leaves FC
    // as the sum.
    EXPECT_EQ(readFromMessenger(9), hexBytes("C00000FFFFFFFFFCC0"));
}

TEST_F(TcpPeerTest, ReceivesEveryGoodFrameAndOnlyThose)
{
    connectMessenger();
    QSignalSpy ready(&messenger, &VyHalAbstractMessenger::dataReady);
    // The sum covers the eleven packet bytes: 21 + 34 + 12 + 34 + 12 + 01 + 34 + 12 = F4 in hex.
    const QByteArray reply = hexBytes("C0002134123412010000 3412F4C0");
    QByteArray stream = hexBytes("FFFF0C");                           // garbage before any frame
    stream += hexBytes("C0002134123412010000341200C0");               // wrong sum
    stream += hexBytes("C0C0C0");                                     // END run
    stream += hexBytes("C00021DB41C0");                               // bad escape
    stream += hexBytes("C0002134123468C0");                           // 5-byte packet
    stream += reply + reply;                                          // two good frames
    for (int i = 0; i < stream.size(); i += 5) {                      // split reads
        // Pieces of five bytes ignore the frame borders: the first is FF FF 0C C0 00 and ends
        // inside a frame. The decoder has to keep its state from one read to the next.
        writeToMessenger(stream.mid(i, 5));
        pumpEvents(2);
    }
    ASSERT_TRUE(waitUntil([&] { return messenger.pendingCount() >= 2; }));
    // The wait above ends as soon as two packets are there; this pause would reveal a third one
    // made from the damaged frames.
    pumpEvents(50);
    EXPECT_EQ(messenger.pendingCount(), 2);
    EXPECT_EQ(ready.count(), 2);
    const VyHalPacket packet = messenger.takePacket();
    // The queued packet holds the frame's content without the C0 marks and without the sum.
    EXPECT_EQ(packet.serialize(), hexBytes("00213412341201000034 12"));
}

TEST_F(TcpPeerTest, PeerClosingMidFrameDisconnectsAndReconnectStartsClean)
{
    connectMessenger();
    QSignalSpy disconnected(&messenger, &VyHalAbstractMessenger::disconnected);
    // The half frame ends in the escape byte DB, so the decoder is left waiting for the second
    // half of an escape.
    writeToMessenger(hexBytes("C0002134DB"));
    // Lets the messenger read the half frame first, so that the close finds the decoder in the
    // middle of it.
    pumpEvents(20);
    peer->close();
    ASSERT_TRUE(waitUntil([&] { return disconnected.count() == 1; }));
    EXPECT_FALSE(messenger.isOpen());
    EXPECT_EQ(messenger.pendingCount(), 0);

    // The stale half frame must not swallow the first frame of the next connection.
    connectMessenger();
    writeToMessenger(hexBytes("C0002134123412010000 3412F4C0"));
    ASSERT_TRUE(waitUntil([&] { return messenger.pendingCount() == 1; }));
    // Addresses travel low byte first: 34 12 reads as 0x1234.
    EXPECT_EQ(messenger.takePacket().source(), 0x1234);
}

// The text frames a device sends, numbered, as the window's dispatcher would
// count them.
QByteArray textFrames(int from, int count)
{
    SlipBuffer slip;
    // The messenger checks the last byte of each frame, so the encoder must append one; otherwise
    // a payload byte would be taken for the sum.
    slip.setCrc8(true);
    QByteArray stream;
    for (int i = from; i < from + count; ++i) {
        VyHalPacket packet;
        packet.setDstPort(2);
        packet.setSrcPort(0);
        packet.setPayload(QByteArray("line ") + QByteArray::number(i), VyHalKey{});
        stream += slip.encode(packet.serialize());
    }
    return stream;
}

// Takes every packet as it is handed on and checks the numbering.
struct PacketCounter
{
    // The lambda holds this, and the connection has no context object, so it lasts as long as the
    // messenger. The counter must stay in place and outlive the arrival of frames.
    explicit PacketCounter(VyHalAbstractMessenger &messenger)
    {
        QObject::connect(&messenger, &VyHalAbstractMessenger::dataReady, [this, &messenger]() {
            while (messenger.pendingCount() > 0) {
                // The packet is taken before the comparison, so the queue still empties after a
                // mismatch. Once false, inOrder stays false.
                const QByteArray payload = messenger.takePacket().payload();
                inOrder = inOrder && payload == QByteArray("line ") + QByteArray::number(count);
                ++count;
            }
        });
    }
    int count = 0;
    bool inOrder = true;
};

// A flood of frames is read a step at a time, one step per turn of the event
// loop (a repeating zero timer fires between any two), and every frame
// arrives in order.
TEST_F(TcpPeerTest, AFloodIsReadAStepPerTurnOfTheEventLoop)
{
    connectMessenger();
    PacketCounter packets(messenger);
    const int frames = 200000;
    const QByteArray flood = textFrames(0, frames);
    // Makes sure the flood needs many steps. A six-digit frame is 1 + 6 + 11 + 1 + 1 = 20 bytes,
    // one more if its sum needs escaping, so the whole is close to four million bytes.
    ASSERT_GT(flood.size(), 40 * VyHalAbstractMessenger::ReadStep);
    qint64 lastSeen = 0;
    qint64 mostPerTurn = 0;
    int turns = 0;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&]() {
        ++turns;
        // The growth of inputHandled between two timer shots is what one turn of the loop has
        // read; the largest growth is kept.
        mostPerTurn = qMax(mostPerTurn, messenger.inputHandled() - lastSeen);
        lastSeen = messenger.inputHandled();
        EXPECT_GE(messenger.inputReceived(), messenger.inputHandled());
        // The peer writes as fast as its socket takes it.
        peer->flush();
    });
    // Started before the write, so the first step is measured as well.
    turn.start(0);
    peer->write(flood);
    peer->flush();
    ASSERT_TRUE(waitUntil([&] { return packets.count == frames; }, 60000)) << packets.count;
    turn.stop();
    EXPECT_TRUE(packets.inOrder);
    // Input is counted in bytes on the wire, including frame marks, escapes and sums.
    EXPECT_EQ(messenger.inputHandled(), flood.size());
    EXPECT_EQ(messenger.inputReceived(), flood.size());
    EXPECT_LE(mostPerTurn, VyHalAbstractMessenger::ReadStep);
    // Follows from the limit per turn: with at most ReadStep bytes in each, fewer turns could not
    // have read the flood. The division rounds down, which leaves out a last partial step.
    EXPECT_GE(turns, flood.size() / VyHalAbstractMessenger::ReadStep);
}

// Everything the peer sent before it closed is handed on before the
// disconnection is told, however much it is.
TEST_F(TcpPeerTest, WhatCameBeforeTheCloseIsReadBeforeTheDisconnection)
{
    connectMessenger();
    PacketCounter packets(messenger);
    int countAtDisconnection = -1;
    // The count is copied at the moment of the signal. A packet handed on afterwards would leave
    // the copy below the number of frames sent.
    QObject::connect(&messenger, &VyHalAbstractMessenger::disconnected,
                     [&]() { countAtDisconnection = packets.count; });
    const int frames = 20000;
    peer->write(textFrames(0, frames));
    // Unlike an abort, this sends what is still in the socket's write buffer before it closes the
    // connection.
    peer->disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return countAtDisconnection >= 0; }, 30000));
    EXPECT_EQ(countAtDisconnection, frames);
    EXPECT_TRUE(packets.inOrder);
    EXPECT_FALSE(messenger.isOpen());
}

// Frames longer than any packet are dropped, each told once; the frames
// around them arrive.
TEST_F(TcpPeerTest, OversizedFramesAreToldOneByOne)
{
    connectMessenger();
    QSignalSpy oversized(&messenger, &VyHalAbstractMessenger::oversizedFrame);
    PacketCounter packets(messenger);
    SlipBuffer slip;
    slip.setCrc8(true);
    const QByteArray tooLong = slip.encode(QByteArray(300, '\x41'));
    // Two long frames in a row and one alone must give three signals; one signal per run would
    // give two. The last text frame follows the last long one, so once it has arrived all three
    // were dealt with.
    writeToMessenger(textFrames(0, 1) + tooLong + tooLong + textFrames(1, 1) + tooLong + textFrames(2, 1));
    ASSERT_TRUE(waitUntil([&] { return packets.count == 3; }));
    EXPECT_TRUE(packets.inOrder);
    EXPECT_EQ(oversized.count(), 3);
}

TEST_F(TcpPeerTest, WaitForPacketHoldsBackDataReady)
{
    connectMessenger();
    QSignalSpy ready(&messenger, &VyHalAbstractMessenger::dataReady);
    writeToMessenger(hexBytes("C0002134123412010000 3412F4C0"));
    // No events are processed between the write and this call, so the wait itself has to read the
    // socket. The packet stays queued for takePacket().
    EXPECT_TRUE(messenger.waitForPacket(5000));
    EXPECT_EQ(ready.count(), 0);
    EXPECT_EQ(messenger.pendingCount(), 1);
}

TEST_F(TcpPeerTest, WaitForPacketEndsWhenThePeerGoesAway)
{
    connectMessenger();
    writeToMessenger(hexBytes("C00021"));
    pumpEvents(20);
    peer->close();
    EXPECT_FALSE(messenger.waitForPacket(0)) << "ends on the socket error, without a time limit";
}

// The real emulator of velmora-zdb, built in the same tree.
TEST(VyHalTCPMessengerEmulatorTest, AnswersInformationRequests)
{
    const QString program = QStringLiteral(ZORV_BIN_DIR "/velmora-zdb");
    // A missing emulator fails the test instead of skipping it.
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "velmora-zdb is not built (" << program.toStdString() << ")";

    const quint16 port = freeLoopbackPort();
    QProcess emulator;
    emulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    emulator.start(program, {"-e", "-l", "info", "--no-core", "-p", QString::number(port)});
    ASSERT_TRUE(emulator.waitForStarted(5000));
    // The emulator sees the end of its standard input instead of waiting for console input.
    emulator.closeWriteChannel();
    struct Stopper {
        QProcess &process;
        // Runs on each way out of the test, including a failed ASSERT, and before the QProcess is
        // destroyed. It asks with SIGINT first and kills the process after five seconds without an
        // exit.
        ~Stopper()
        {
            // A process that is not running has the id 0, and kill(0, ...) would signal the whole
            // process group, the test program included.
            if (process.state() == QProcess::NotRunning)
                return;
            ::kill(pid_t(process.processId()), SIGINT); // the console break
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
    } stopper{emulator};

    // Connect as soon as it listens.
    const QString device = QStringLiteral("127.0.0.1:") + QString::number(port);
    std::unique_ptr<VyHalTCPMessenger> attempt;
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        // Stops at once if the emulator has died, instead of retrying until the deadline.
        ASSERT_NE(emulator.state(), QProcess::NotRunning)
            << "velmora-zdb ended before listening (exit code " << emulator.exitCode() << ")";
        // Each try gets a new messenger, whose error() starts as UnknownSocketError; the wait
        // below reads any other value as a failed connection.
        attempt = std::make_unique<VyHalTCPMessenger>();
        QSignalSpy connected(attempt.get(), &VyHalAbstractMessenger::connected);
        attempt->open(device);
        waitUntil([&] { return !connected.isEmpty() || attempt->error() != QAbstractSocket::UnknownSocketError; },
                  1000);
        if (!connected.isEmpty())
            break;
        // Leaves the pointer null after a failed try, which is how the check after the loop
        // recognises that the deadline passed.
        attempt.reset();
        pumpEvents(100);
    }
    ASSERT_TRUE(attempt) << "the emulator did not accept a connection";
    VyHalTCPMessenger &messenger = *attempt;

    ASSERT_TRUE(messenger.send(controlRequest(1, 0)));
    ASSERT_TRUE(waitUntil([&] { return messenger.pendingCount() > 0; }, 10000));
    const VyHalPacket address = messenger.takePacket();
    EXPECT_EQ(address.frameControl(), 0);
    // The answer swaps the ports of the request, which went from 2 to 1.
    EXPECT_EQ(address.dstPort(), 2);
    EXPECT_EQ(address.srcPort(), 1);
    EXPECT_EQ(address.destination(), address.source());
    const QByteArray addressPayload = address.payload();
    ASSERT_EQ(addressPayload.size(), 5);
    EXPECT_EQ(addressPayload.left(3), hexBytes("010000"));
    // The payload repeats the three request bytes and then gives the address, low byte first. The
    // casts to quint8 keep a byte of 80 or more from being sign-extended and setting the high
    // bits.
    EXPECT_EQ(quint16(quint8(addressPayload[3]) | quint8(addressPayload[4]) << 8), address.source());

    ASSERT_TRUE(messenger.send(controlRequest(1, 4)));
    ASSERT_TRUE(waitUntil([&] { return messenger.pendingCount() > 0; }, 10000));
    const VyHalPacket firmware = messenger.takePacket();
    // Six header bytes, three repeated request bytes and 26 characters of text make 35.
    EXPECT_EQ(firmware.serialize().size(), 35);
    EXPECT_EQ(firmware.dstPort(), 2);
    EXPECT_EQ(firmware.srcPort(), 1);
    EXPECT_EQ(firmware.source(), address.source());
    EXPECT_EQ(firmware.payload(), hexBytes("010400") + QByteArray("ZOD-UDI (Dec 16 2020) 0.1o"));

    messenger.close();
}
