// The HID messenger exchanging device packets with simulated "ZORV-" devices.
#include "TestSupport.h"
#include "UsbSim.h"
#include "VyHalHidMessenger.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using usbsim::Bytes;

namespace {

// Drives the HID messenger against a simulated USB bus and checks both directions: what a send
// writes to the device, and what packets come out of the reports the device queues. Raw reports
// are built from hex text and packets from one fixed header. The simulated bus is shared state,
// cleared around each test and again whenever a messenger is opened through the fixture. Incoming
// data moves by polling, so the tests must let events run before they look at the packet queue or
// at the signals.
Bytes bytesOf(const QByteArray &hex, size_t size = 64)
{
    // Blanks in the text are skipped by fromHex, so the cases can set the report prefix apart from
    // the packet.
    const QByteArray raw = QByteArray::fromHex(hex);
    Bytes bytes(raw.begin(), raw.end());
    // Short reports are padded with zeros, longer ones are not cut. A case that needs a truly
    // short report passes its own size, such as 10.
    if (bytes.size() < size)
        bytes.resize(size, 0);
    return bytes;
}

// The header takes 6 bytes on the wire, so a payload of 56 gives a packet of 62. The tests rely on
// two calls with the same size giving equal packets.
VyHalPacket packetWithPayload(int size)
{
    VyHalPacket packet;
    packet.setDstPort(1);
    packet.setSrcPort(2);
    packet.setDestination(0x0005);
    packet.setSource(0xFFFF);
    packet.setPayload(QByteArray(size, '\x33'), VyHalKey{});
    return packet;
}

class HidMessengerTest : public ::testing::Test
{
protected:
    // Devices live in the simulator and not in the fixture, so one left by another test would show
    // up in the device list.
    void SetUp() override { usbsim::reset(); }
    void TearDown() override { usbsim::reset(); }

    // Opens the messenger on a fresh device (the only one), polled every 5 ms.
    usbsim::DevicePtr openOn(VyHalHidMessenger &messenger, usbsim::PacketReply reply = usbsim::PacketReply())
    {
        // Repeated here because a test may call this in a loop, and the device of the round before
        // must be gone.
        usbsim::reset();
        auto device = usbsim::addZorvDevice(L"Z100", reply);
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(messenger.open(QStringLiteral("0483:a26a:Z100")));
        messenger.setPollInterval(5);
        return device;
    }
};

TEST_F(HidMessengerTest, AvailableDevicesListsZorvDevicesOnly)
{
    usbsim::addZorvDevice(L"Z1");
    usbsim::addZorvDevice(L"");
    auto other = usbsim::addDevice();
    other->product = L"Keyboard";
    auto otherId = usbsim::addZorvDevice(L"Z3");
    // Another product id is enough to keep a device off the list.
    otherId->productId = 0x5740;

    const QList<VyHalDeviceInfo> list = VyHalHidMessenger::availableDevices();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].device, "0483:a26a:Z1");
    EXPECT_EQ(list[0].manufacturer, "Velmora");
    EXPECT_EQ(list[0].product, "ZORV-Z1");
    EXPECT_EQ(list[0].serialNumber, "Z1");
    // An empty serial number is shown as "S/N" in the device id, while the serialNumber field
    // stays empty.
    EXPECT_EQ(list[1].device, "0483:a26a:S/N");
    EXPECT_EQ(list[1].serialNumber, "");

    // The proxy looks for a device whose serial number is "S/N": none.
    VyHalHidMessenger messenger;
    EXPECT_FALSE(messenger.open(list[1].device));
}

TEST_F(HidMessengerTest, ClosedAndOpenStates)
{
    usbsim::addZorvDevice(L"Z1");
    VyHalHidMessenger messenger;
    QSignalSpy connected(&messenger, &VyHalAbstractMessenger::connected);
    EXPECT_EQ(messenger.kind(), VyHalAbstractMessenger::VY_HAL_HID);
    EXPECT_EQ(messenger.transport(), "usb");

    // An unset value, a well-formed id that matches no device, and text that is no id at all must
    // leave the same closed state.
    for (const QVariant &bad : {QVariant(), QVariant("0483:a26a:NOPE"), QVariant("garbage")}) {
        EXPECT_FALSE(messenger.open(bad));
        EXPECT_FALSE(messenger.isOpen());
        EXPECT_EQ(messenger.device(), "Not opened");
        EXPECT_EQ(messenger.error(), -1);
        EXPECT_EQ(messenger.errorString(), "Not opened");
        EXPECT_EQ(messenger.pollInterval(), -1);
        EXPECT_FALSE(messenger.send(packetWithPayload(1)));
    }
    EXPECT_EQ(connected.size(), 0);

    // The hex digits of the id match in either case; device() gives them back in lower case.
    ASSERT_TRUE(messenger.open(QStringLiteral("0483:A26A:Z1")));
    EXPECT_EQ(connected.size(), 1);
    EXPECT_TRUE(messenger.isOpen());
    EXPECT_EQ(messenger.device(), "0483:a26a:Z1");
    EXPECT_EQ(messenger.error(), 0);
    EXPECT_EQ(messenger.errorString(), QString());
    EXPECT_EQ(messenger.pollInterval(), 0); // not polled until the interval is set
    // 3 is below the shortest interval, so it is raised to 5.
    messenger.setPollInterval(3);
    EXPECT_EQ(messenger.pollInterval(), 5);

    QSignalSpy lost(&messenger, &VyHalAbstractMessenger::disconnected);
    messenger.close();
    EXPECT_FALSE(messenger.isOpen());
    EXPECT_EQ(lost.size(), 0); // close emits nothing
}

TEST_F(HidMessengerTest, SendPutsOnePacketInOneReport)
{
    VyHalHidMessenger messenger;
    auto device = openOn(messenger, [](const Bytes &) { return Bytes(); });

    ASSERT_TRUE(messenger.send(packetWithPayload(56)));
    ASSERT_EQ(device->outputReports().size(), 1u);
    const Bytes wire = device->outputReports()[0];
    ASSERT_EQ(wire.size(), 64u);
    // A report is the id 1, a length byte, then up to 62 bytes of packet, which makes 64.
    EXPECT_EQ(wire[0], 1);
    EXPECT_EQ(wire[1], 62);
    const QByteArray serialised = packetWithPayload(56).serialize();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(wire.data()) + 2, 62), serialised);

    // 57 + 6 is 63, one byte too many. The packet is refused whole, not split, and nothing is
    // written.
    EXPECT_FALSE(messenger.send(packetWithPayload(57)));
    EXPECT_EQ(device->outputReports().size(), 1u);

    ASSERT_TRUE(messenger.send(packetWithPayload(0)));
    // Index 1, because the refused packet left no report. The header fills bytes 2 to 7, so bytes
    // 8 to 63 are the 56 zeros.
    const Bytes shortOne = device->outputReports()[1];
    EXPECT_EQ(shortOne[1], 6);
    EXPECT_EQ(Bytes(shortOne.begin() + 8, shortOne.end()), Bytes(56, 0)); // zero-filled
}

TEST_F(HidMessengerTest, ExchangesPacketsWithTheDevice)
{
    VyHalHidMessenger messenger;
    openOn(messenger);
    QSignalSpy ready(&messenger, &VyHalAbstractMessenger::dataReady);

    // With no reply function given, the simulated device answers with ports and addresses swapped
    // and the payload unchanged.
    VyHalPacket request = packetWithPayload(3);
    ASSERT_TRUE(messenger.send(request));
    ASSERT_TRUE(waitUntil([&] { return messenger.pendingCount() == 1; }));
    EXPECT_GE(ready.size(), 1);
    const VyHalPacket reply = messenger.takePacket();
    EXPECT_TRUE(reply.wack());
    EXPECT_EQ(reply.srcPort(), 1);
    EXPECT_EQ(reply.dstPort(), 2);
    EXPECT_EQ(reply.source(), 0x0005);
    EXPECT_EQ(reply.destination(), 0xFFFF);
    EXPECT_EQ(reply.payload(), QByteArray(3, '\x33'));

    // waitForPacket returns once the reply is queued.
    ASSERT_TRUE(messenger.send(packetWithPayload(1)));
    EXPECT_TRUE(messenger.waitForPacket(5000));
    // A count of 1 also shows that takePacket removed the first reply.
    EXPECT_EQ(messenger.pendingCount(), 1);
}

// The length byte decides: 06 is a bare header and gives a packet with no payload, 05 can't hold a
// header and is dropped. FF claims 255 bytes, but the 10-byte report has 8 after the prefix, so
// the packet is cut to those: 6 of header and the payload AABB.
TEST_F(HidMessengerTest, InputReportsBecomePacketsOrAreIgnored)
{
    struct Case
    {
        const char *name;
        Bytes report;
        int packets;
    } cases[] = {
        {"broadcast header", bytesOf("010600 12FFFF0500"), 1},
        {"other report id", bytesOf("020600 12FFFF0500"), 0},
        {"length below a header", bytesOf("010500 12FFFF05"), 0},
        {"length beyond the report", bytesOf("01FF00 12FFFF0500AABB", 10), 1},
        {"empty report", Bytes(), 0},
        {"only the id", Bytes{1}, 0},
    };
    for (const Case &c : cases) {
        VyHalHidMessenger messenger;
        auto device = openOn(messenger, [](const Bytes &) { return Bytes(); });
        device->queueInput(c.report);
        ASSERT_TRUE(waitUntil([&] { return device->pendingInput() == 0; })) << c.name;
        // Ignored reports leave no trace to wait for, so a wrong packet gets a little time to
        // appear.
        pumpEvents(20);
        ASSERT_EQ(messenger.pendingCount(), c.packets) << c.name;
        if (c.packets == 0)
            continue;
        const VyHalPacket packet = messenger.takePacket();
        EXPECT_EQ(packet.frameControl(), 0) << c.name;
        EXPECT_EQ(packet.dstPort(), 1) << c.name;
        EXPECT_EQ(packet.srcPort(), 2) << c.name;
        EXPECT_EQ(packet.destination(), 0xFFFF) << c.name;
        EXPECT_EQ(packet.source(), 0x0005) << c.name;
        // Wrapped in a QByteArray to compare the text and not the pointers.
        if (QByteArray(c.name) == "length beyond the report")
            EXPECT_EQ(packet.payload(), QByteArray::fromHex("AABB")) << c.name;
        else
            EXPECT_TRUE(packet.payload().isEmpty()) << c.name;
    }
}

// Reports the device sent while the poll waits are read when the input that
// came is asked for, in order, and counted; the poll reads one at a time.
TEST_F(HidMessengerTest, WaitingReportsAreReadWhenTheReceivedInputIsAsked)
{
    VyHalHidMessenger messenger;
    auto device = openOn(messenger, [](const Bytes &) { return Bytes(); });
    // So long that no timed poll falls within the test; the reports can then be read only by the
    // inputReceived call.
    messenger.setPollInterval(60000);
    pumpEvents(20);
    const int reports = 10;
    // Length 07 is the header plus one payload byte, the report's number in two hex digits, which
    // makes the order checkable.
    for (int i = 0; i < reports; ++i)
        device->queueInput(bytesOf(QByteArray("010700 12FFFF0500") + QByteArray::number(i, 16).rightJustified(2, '0')));
    // Must come before inputReceived, because that call does the reading and changes the count.
    EXPECT_EQ(messenger.inputHandled(), 0);
    EXPECT_EQ(messenger.inputReceived(), reports);
    EXPECT_EQ(device->pendingInput(), 0u);
    ASSERT_EQ(messenger.pendingCount(), reports);
    for (int i = 0; i < reports; ++i)
        EXPECT_EQ(messenger.takePacket().payload(), QByteArray(1, char(i))) << i;
    // The count is a running total: taking the packets out doesn't lower it.
    EXPECT_EQ(messenger.inputReceived(), reports);
}

TEST_F(HidMessengerTest, UnplugEmitsDisconnectedOnce)
{
    VyHalHidMessenger messenger;
    auto device = openOn(messenger);
    QSignalSpy lost(&messenger, &VyHalAbstractMessenger::disconnected);
    device->unplug();
    ASSERT_TRUE(waitUntil([&] { return lost.size() == 1; }));
    // Further polls of the lost device must not report the loss again.
    pumpEvents(30);
    EXPECT_EQ(lost.size(), 1);
    EXPECT_FALSE(messenger.isOpen());
    EXPECT_EQ(messenger.device(), "Not opened");
    EXPECT_FALSE(messenger.send(packetWithPayload(1)));
    EXPECT_EQ(device->openHandles(), 0);
}

// The device gives no reply here, so no packet can end the wait.
TEST_F(HidMessengerTest, UnplugEndsAWaitForAPacket)
{
    VyHalHidMessenger messenger;
    auto device = openOn(messenger, [](const Bytes &) { return Bytes(); });
    ASSERT_TRUE(messenger.send(packetWithPayload(1)));
    device->unplug();
    EXPECT_FALSE(messenger.waitForPacket(5000)); // the loss ends the wait
    EXPECT_FALSE(messenger.isOpen());
}

// Opening again without close() must release the first device's handle, or it would stay at 1.
TEST_F(HidMessengerTest, ReopeningReplacesTheProxy)
{
    auto first = usbsim::addZorvDevice(L"A");
    auto second = usbsim::addZorvDevice(L"B");
    VyHalHidMessenger messenger;
    ASSERT_TRUE(messenger.open(QStringLiteral("0483:a26a:A")));
    ASSERT_TRUE(messenger.open(QStringLiteral("0483:a26a:B")));
    EXPECT_EQ(first->openHandles(), 0);
    EXPECT_EQ(second->openHandles(), 1);
    EXPECT_EQ(messenger.device(), "0483:a26a:B");
}

} // namespace
