/*
 * Runs the serial messenger over a pseudo-terminal pair, with the test writing and reading raw
 * bytes at the far end. The tests follow a line through its life: opening and greeting, frames in
 * both directions, noise and split reads, closing, reopening, and the line vanishing. Received
 * bytes pass through a SlipBuffer owned by the messenger into the packet queue, and its state must
 * not survive a reopen. The port listing is tested apart from the hardware, by giving the filter
 * made-up records.
 */
#include "PtyPair.h"
#include "TestSupport.h"

#include "SerialPortListing.h"
#include "SlipBuffer.h"
#include "VyHalUartMessenger.h"

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class VyHalUartMessengerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Where no pseudo-terminal pair can be set up, the test is skipped before the peer is
        // created.
        if (!pty.failure().isEmpty())
            GTEST_SKIP() << pty.failure().toStdString();
        QSettings settings;
        // The messenger member already exists at this point, so the serial defaults a test finds
        // later were written after this clearing.
        settings.clear();
        peer = std::make_unique<PtyPeer>(pty.peerPath());
        ASSERT_TRUE(peer->isOpen());
    }

    // Opens the messenger on the line and takes the greeting off the peer.
    void openLine()
    {
        ASSERT_TRUE(messenger.open(pty.devicePath())) << messenger.errorString().toStdString();
        // Taking the greeting away lets later reads begin at the first byte of a frame.
        EXPECT_EQ(peer->read(2), hexBytes("C0C0"));
    }

    // Declared first and so destroyed last: the peer and the messenger let go of the line before
    // the pair itself goes away.
    PtyPair pty;
    std::unique_ptr<PtyPeer> peer;
    VyHalUartMessenger messenger;
};

VyHalPacket controlRequest(quint8 command, quint16 argument)
{
    VyHalPacket packet;
    packet.setDstPort(1);
    packet.setSrcPort(2);
    static const VyHalKey noKey{};
    // Command first, then the argument with its low byte before its high byte.
    packet.setPayload(QByteArray(1, char(command)) + char(argument & 0xFF) + char(argument >> 8), noKey);
    return packet;
}

} // namespace

TEST_F(VyHalUartMessengerTest, OpensWithTheSerialGroupAndGreetsWithTwoEnds)
{
    QSignalSpy connected(&messenger, &VyHalAbstractMessenger::connected);
    openLine();
    EXPECT_EQ(connected.count(), 1);
    EXPECT_TRUE(messenger.isOpen());
    EXPECT_EQ(messenger.kind(), 1);
    EXPECT_EQ(messenger.transport(), QStringLiteral("usb"));
    EXPECT_EQ(messenger.device(), pty.devicePath());
    EXPECT_EQ(messenger.pollInterval(), 0);
    QSettings settings;
    // A missing key would read as 0, so this value shows that it was really stored.
    EXPECT_EQ(settings.value("Serial/Baud").toInt(), 115200) << "the group got its defaults";
}

TEST_F(VyHalUartMessengerTest, SendsOneFramePerPacket)
{
    openLine();
    EXPECT_TRUE(messenger.send(VyHalPacket()));
    EXPECT_EQ(peer->read(9), hexBytes("C00000FFFFFFFFFCC0"));
    EXPECT_TRUE(messenger.send(controlRequest(1, 0)));
    // The last byte before the closing C0 is the sum modulo 256: 12 + 4 * FF + 01 is 40F, so 0F.
    EXPECT_EQ(peer->read(12), hexBytes("C00012FFFFFFFF0100000FC0"));
}

TEST_F(VyHalUartMessengerTest, ReceivesFramesThroughNoiseAndSplitReads)
{
    openLine();
    QSignalSpy ready(&messenger, &VyHalAbstractMessenger::dataReady);
    // This frame ends in the right sum, F4. The damaged copy sent first has 00 in its place, while
    // the short one, 01 02 03 04 05, has its right sum 0F and is dropped for lacking the six
    // header bytes.
    const QByteArray reply = hexBytes("C000213412341201000034 12F4C0");
    // Garbage, a frame with a wrong sum, a bad escape, a too-short packet,
    // then the reply split in three writes.
    ASSERT_TRUE(peer->write(hexBytes("0C0CFF C0002134123412010000341200C0 C00021DB01C0 C00102030405 0FC0")));
    ASSERT_TRUE(peer->write(reply.left(4)));
    // Lets the first four bytes be read alone, so the decoder has to carry the open frame over to
    // the next read.
    pumpEvents(20);
    ASSERT_TRUE(peer->write(reply.mid(4, 5)));
    ASSERT_TRUE(peer->write(reply.mid(9)));
    ASSERT_TRUE(waitUntil([&] { return messenger.pendingCount() >= 1; }));
    pumpEvents(100); // anything further would show up now
    ASSERT_EQ(messenger.pendingCount(), 1);
    // The dropped frames cause no signal of their own.
    EXPECT_EQ(ready.count(), 1);
    const VyHalPacket packet = messenger.takePacket();
    EXPECT_EQ(packet.dstPort(), 2);
    EXPECT_EQ(packet.srcPort(), 1);
    EXPECT_EQ(packet.source(), 0x1234);
    EXPECT_EQ(packet.payload(), hexBytes("0100003412"));
}

// Many frames in a row arrive whole and in order, read in steps, and the
// input the messenger counts is what the line carried.
TEST_F(VyHalUartMessengerTest, AStreamOfFramesArrivesInOrderAndIsCounted)
{
    openLine();
    int received = 0;
    bool inOrder = true;
    QObject::connect(&messenger, &VyHalAbstractMessenger::dataReady, [&]() {
        // Empties the queue at each signal, so the count is right even if several packets are
        // waiting.
        while (messenger.pendingCount() > 0) {
            inOrder = inOrder && messenger.takePacket().payload() == QByteArray::number(received);
            ++received;
        }
    });
    SlipBuffer slip;
    // Adds the sum byte that the messenger checks in each frame.
    slip.setCrc8(true);
    QByteArray stream;
    const int frames = 3000;
    for (int i = 0; i < frames; ++i) {
        VyHalPacket packet;
        packet.setDstPort(2);
        packet.setPayload(QByteArray::number(i), VyHalKey{});
        stream += slip.encode(packet.serialize());
    }
    ASSERT_TRUE(peer->write(stream));
    ASSERT_TRUE(waitUntil([&] { return received == frames; }, 20000)) << received;
    EXPECT_TRUE(inOrder);
    // Both counters are in bytes of the line, so frame marks, sums and escapes are included, while
    // the greeting, sent the other way, is not.
    EXPECT_EQ(messenger.inputHandled(), stream.size());
    EXPECT_EQ(messenger.inputReceived(), stream.size());
}

TEST_F(VyHalUartMessengerTest, WaitForPacketReturnsOnceAFrameArrived)
{
    openLine();
    QSignalSpy ready(&messenger, &VyHalAbstractMessenger::dataReady);
    // The sum is 21 + 4 * FF + 01 + 07 + 3E = 463, so 63.
    ASSERT_TRUE(peer->write(hexBytes("C00021FFFFFFFF0107003E63C0")));
    EXPECT_TRUE(messenger.waitForPacket(5000));
    EXPECT_EQ(ready.count(), 0) << "dataReady is held back during the wait";
    EXPECT_EQ(messenger.takePacket().payload(), hexBytes("0107003E"));
}

TEST_F(VyHalUartMessengerTest, CloseAnnouncesDisconnectedOnce)
{
    openLine();
    QSignalSpy disconnected(&messenger, &VyHalAbstractMessenger::disconnected);
    messenger.close();
    EXPECT_FALSE(messenger.isOpen());
    // The signal may come after close() has returned, so it is waited for; the pause that follows
    // would reveal a second one.
    ASSERT_TRUE(waitUntil([&] { return disconnected.count() > 0; }));
    pumpEvents(50);
    EXPECT_EQ(disconnected.count(), 1);
}

TEST_F(VyHalUartMessengerTest, ReopenedLineForgetsAHalfFrame)
{
    // The decoder is a QObject child of the messenger, so the test can watch its state directly.
    auto *decoder = messenger.findChild<SlipBuffer *>();
    ASSERT_NE(decoder, nullptr);
    // The two states a broken-off frame can leave behind: inside a packet, and just after the
    // escape byte DB, where the next byte would be read as the second half of the escape.
    const struct {
        const char *halfFrame;
        SlipBuffer::SLIP_STATE leftIn;
    } cases[] = {
        {"C0002134", SlipBuffer::SLIP_INPKT},
        {"C0002134DB", SlipBuffer::SLIP_INESC},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.halfFrame);
        openLine();
        ASSERT_TRUE(peer->write(hexBytes(c.halfFrame)));
        // Closing earlier could drop the bytes unread, and the reopening would then have nothing
        // to forget.
        ASSERT_TRUE(waitUntil([&] { return decoder->state() == c.leftIn; }));
        messenger.close();
        // The same messenger, and with it the same decoder, is used again; a new object would not
        // test the reset.
        openLine();
        QSignalSpy ready(&messenger, &VyHalAbstractMessenger::dataReady);
        ASSERT_TRUE(peer->write(hexBytes("C00021FFFFFFFF0107003E63C0")));
        ASSERT_TRUE(waitUntil([&] { return messenger.pendingCount() >= 1; }));
        EXPECT_EQ(ready.count(), 1);
        EXPECT_EQ(messenger.takePacket().payload(), hexBytes("0107003E"));
        messenger.close();
    }
}

TEST_F(VyHalUartMessengerTest, UnknownPortFailsWithoutSignals)
{
    QSignalSpy connected(&messenger, &VyHalAbstractMessenger::connected);
    QSignalSpy disconnected(&messenger, &VyHalAbstractMessenger::disconnected);
    // An unknown name and an empty value both fail inside open() itself, so there is no later
    // error to wait for.
    EXPECT_FALSE(messenger.open(QStringLiteral("no-such-port-xyz")));
    EXPECT_FALSE(messenger.open(QVariant()));
    pumpEvents(50);
    EXPECT_FALSE(messenger.isOpen());
    EXPECT_EQ(connected.count(), 0);
    EXPECT_EQ(disconnected.count(), 0);
    EXPECT_FALSE(messenger.send(VyHalPacket()));
}

TEST_F(VyHalUartMessengerTest, LineGoingAwayMidFrameEndsTheConnection)
{
    openLine();
    QSignalSpy disconnected(&messenger, &VyHalAbstractMessenger::disconnected);
    ASSERT_TRUE(peer->write(hexBytes("C0002134")));
    peer->close();
    // Closing the peer is followed by stopping the pair, which takes away the device under the
    // messenger while it still holds half a frame.
    pty.stop();
    ASSERT_TRUE(waitUntil([&] { return disconnected.count() > 0; }, 10000));
    EXPECT_FALSE(messenger.isOpen());
    // The unfinished frame must not turn up as a packet.
    EXPECT_EQ(messenger.pendingCount(), 0);
}

TEST(VyHalUartMessengerListTest, ListingPortsDoesNotFail)
{
    // Which ports exist depends on the machine; every entry must be complete.
    for (const VyHalDeviceInfo &info : VyHalUartMessenger::availableDevices()) {
        EXPECT_FALSE(info.device.isEmpty());
        EXPECT_FALSE(info.manufacturer.isEmpty());
        EXPECT_FALSE(info.product.isEmpty());
    }
}

TEST(SerialPortListingTest, FiltersByProductAndNamesByUsbSerialNumber)
{
    // USB ports stay in the list only with product number A26A, so ttyUSB0 falls out although its
    // serial number has a text. ttyS0, which is not marked as having a product number, stays, so
    // four of the five records remain, in their order.
    const QList<SerialPortRecord> ports = {
        {"ttyACM0", true, 0xA26A, "SN-1"},
        {"ttyACM1", true, 0xA26A, "SN-2"},
        {"ttyUSB0", true, 0x0001, "SN-1"},
        {"ttyS0", false, 0, ""},
        {"ttyACM2", true, 0xA26A, "SN-unknown"},
    };
    // Keyed by serial number, which joins a port to the maker and product names of its USB device.
    const QHash<QString, UsbDeviceText> texts = {{"SN-1", {"Maker One", "ZORV-Alpha"}},
                                                 {"SN-2", {"Maker Two", "ZORV-Beta"}}};
    const QList<VyHalDeviceInfo> list = serialDeviceList(ports, texts);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0].device, QStringLiteral("ttyACM0"));
    EXPECT_EQ(list[0].manufacturer, QStringLiteral("Maker One"));
    EXPECT_EQ(list[0].product, QStringLiteral("ZORV-Alpha"));
    EXPECT_EQ(list[0].serialNumber, QStringLiteral("SN-1"));
    EXPECT_EQ(list[1].product, QStringLiteral("ZORV-Beta"));
    EXPECT_EQ(list[2].device, QStringLiteral("ttyS0"));
    // No text exists for an empty serial number, so a placeholder is filled in.
    EXPECT_EQ(list[2].manufacturer, QStringLiteral("Unknown Manufacturer"));
    EXPECT_EQ(list[3].device, QStringLiteral("ttyACM2"));
    // This port passes the filter, but its serial number is not in the table; the entry is kept
    // with a placeholder as product.
    EXPECT_EQ(list[3].product, QStringLiteral("----"));
}
