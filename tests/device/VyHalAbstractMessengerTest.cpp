/*
 * Tests the receive queue that VyHalAbstractMessenger gives its subclasses, without a real
 * transport. Frames go straight into receivePacket(), which checks their size, queues them as
 * packets and signals dataReady or oversizedFrame. The tests then take the packets out and compare
 * their fields, or leave them in place to check the destructor.
 */
#include "TestSupport.h"

#include "VyHalAbstractMessenger.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The smallest messenger: frames are handed in by the test.
class FrameFedMessenger : public VyHalAbstractMessenger
{
public:
    using VyHalAbstractMessenger::receivePacket;

    bool open(const QVariant &) override { return false; }
    bool isOpen() const override { return false; }
    void close() override {}
    QString device() const override { return {}; }
    int kind() const override { return VY_HAL_OTHER; }
    QString transport() const override { return {}; }
    int error() const override { return 0; }
    QString errorString() const override { return {}; }
    int pollInterval() const override { return 0; }
    void setPollInterval(int) override {}
    // The same signal fills both places, as this messenger has no second one to end the wait.
    bool waitForPacket(int ms) override { return waitForSignals(ms, this, SIGNAL(dataReady()), this, SIGNAL(dataReady())); }
    bool send(const VyHalPacket &) override { return false; }
};

} // namespace

TEST(VyHalAbstractMessengerTest, QueuesFramesAsPacketsInArrivalOrder)
{
    FrameFedMessenger messenger;
    QSignalSpy ready(&messenger, &VyHalAbstractMessenger::dataReady);

    // The header takes 6 bytes: frame control, one byte for both ports, then destination and
    // source with the low byte first. So 12 gives ports 1 and 2, and 0500 gives source 0x0005.
    messenger.receivePacket(hexBytes("0012FFFF0500"));
    messenger.receivePacket(hexBytes("0021341234120100003412"));
    EXPECT_EQ(ready.count(), 2);
    ASSERT_EQ(messenger.pendingCount(), 2);

    const VyHalPacket first = messenger.takePacket();
    EXPECT_EQ(first.dstPort(), 1);
    EXPECT_EQ(first.srcPort(), 2);
    EXPECT_EQ(first.destination(), 0xFFFF);
    EXPECT_EQ(first.source(), 0x0005);
    EXPECT_TRUE(first.payload().isEmpty());

    const VyHalPacket second = messenger.takePacket();
    EXPECT_EQ(second.source(), 0x1234);
    EXPECT_EQ(second.payload(), hexBytes("0100003412"));
    EXPECT_EQ(messenger.pendingCount(), 0);
}

TEST(VyHalAbstractMessengerTest, DropsShortAndOversizedFrames)
{
    FrameFedMessenger messenger;
    QSignalSpy ready(&messenger, &VyHalAbstractMessenger::dataReady);
    QSignalSpy oversized(&messenger, &VyHalAbstractMessenger::oversizedFrame);
    // Frames too short for the 6-byte header vanish without any signal, unlike the oversized ones
    // below.
    for (int size = 0; size <= 5; ++size)
        messenger.receivePacket(QByteArray(size, '\x01'));
    EXPECT_EQ(oversized.count(), 0);
    messenger.receivePacket(QByteArray(VyHalPacket::MaxFrameSize + 1, '\x01'));
    messenger.receivePacket(QByteArray(256 + 6, '\x01')); // low length byte would read as 6
    EXPECT_EQ(ready.count(), 0);
    EXPECT_EQ(messenger.pendingCount(), 0);
    // The oversized ones are told, one signal each; the longest valid is kept.
    EXPECT_EQ(oversized.count(), 2);
    messenger.receivePacket(QByteArray(VyHalPacket::MaxFrameSize, '\x01'));
    EXPECT_EQ(messenger.pendingCount(), 1);
    EXPECT_EQ(oversized.count(), 2);
}

// An empty queue gives a valid packet rather than an error. A received frame of these same six
// bytes would look alike, so pendingCount() is what tells them apart.
TEST(VyHalAbstractMessengerTest, TakeFromEmptyQueueGivesDefaultPacket)
{
    FrameFedMessenger messenger;
    const VyHalPacket packet = messenger.takePacket();
    EXPECT_EQ(packet.serialize(), hexBytes("0000FFFFFFFF"));
}

TEST(VyHalAbstractMessengerTest, WaitOnClosedMessengerReturnsAtOnce)
{
    // No frame is handed in and isOpen() stays false, so the wait has nothing to deliver.
    FrameFedMessenger messenger;
    EXPECT_FALSE(messenger.waitForPacket(0));
}

TEST(VyHalAbstractMessengerTest, DestructionFreesQueuedPackets)
{
    // Run under the sanitizer build, a leak here fails the suite.
    auto *messenger = new FrameFedMessenger;
    messenger->receivePacket(hexBytes("0012FFFF0500AA"));
    messenger->receivePacket(hexBytes("0012FFFF0500BB"));
    EXPECT_EQ(messenger->pendingCount(), 2);
    // Both packets are still untaken here, so releasing them falls to the messenger's destructor.
    delete messenger;
}
