/*
 * Checks the UDP messenger over loopback, with a second socket in the role of the device, and
 * checks the scan that finds devices. A datagram carries one bare packet, so there are no frame
 * marks or sums here; what matters is who sent it and whether its size fits. Accepted packets
 * reach the same queue and dataReady signal that the tests read from. The settings store and the
 * scan destination outlive a single test, so the fixture and ScanAt put them back. The blocking
 * scan gets its answers from a separate thread with plain system sockets.
 */
#include "TestSupport.h"

#include "VyHalUDPMessenger.h"

#include <QFile>
#include <QNetworkDatagram>
#include <QSettings>
#include <QSignalSpy>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

const VyHalKey kNoKey{};

QByteArray packetBytes(quint8 ports, const QByteArray &payload)
{
    VyHalPacket packet;
    // One byte holds both ports as it stands in the packet: 0x21 is destination port 2 and source
    // port 1.
    packet.setDstPort(ports >> 4);
    packet.setSrcPort(ports & 0x0F);
    packet.setSource(0x0042);
    packet.setPayload(payload, kNoKey);
    return packet.serialize();
}

// Points the scan at a loopback peer for one test and back at the default.
struct ScanAt {
    // The destination is static state of the messenger class, not of one object. Without the reset
    // in the destructor, later scans would stay on loopback and the test of the default would
    // depend on the order of the tests.
    explicit ScanAt(const QHostAddress &address) { VyHalUDPMessenger::setScanDestination(address); }
    ~ScanAt() { VyHalUDPMessenger::setScanDestination(QHostAddress(QHostAddress::Broadcast)); }
};

class VyHalUDPMessengerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings.clear();
        settings.setValue("RemoteUDP/MeshPort", 0); // any free local port
        // The device takes a port chosen by the system, and the messenger is opened for exactly
        // this address and port.
        ASSERT_TRUE(device.bind(QHostAddress(QHostAddress::LocalHost), 0));
        deviceString = QStringLiteral("127.0.0.1:") + QString::number(device.localPort());
    }
    void TearDown() override { settings.clear(); }

    void sendToMessenger(QUdpSocket &from, const QByteArray &datagram)
    {
        // The messenger's local port is known only after open(), so this helper must not be called
        // earlier.
        ASSERT_EQ(from.writeDatagram(datagram, QHostAddress::LocalHost, messenger.localPort()), datagram.size());
    }

    QSettings settings;
    QUdpSocket device; // the peer the messenger is opened for
    QString deviceString;
    VyHalUDPMessenger messenger;
};

// Whether a UDP socket of this machine is bound to the local port: the
// kernel's own tables, so nothing else the process opens or closes counts.
bool udpPortBound(quint16 port)
{
    for (const char *table : {"/proc/net/udp", "/proc/net/udp6"}) {
        QFile file(QString::fromLatin1(table));
        // A table can be absent, for example udp6 on a system without IPv6; the other one is still
        // searched.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the heading
        while (!file.atEnd()) {
            // "  12: 0100007F:A1B2 00000000:0000 07 ..."
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            if (fields.size() < 2)
                continue;
            // The second field is the local address and port in hex: from 0100007F:A1B2 the part
            // after the colon is A1B2, which is port 41394.
            const int colon = fields[1].lastIndexOf(':');
            // toUShort() gives 0 for text it cannot read, so without this flag such a line would
            // match port 0.
            bool ok = false;
            if (colon >= 0 && fields[1].mid(colon + 1).toUShort(&ok, 16) == port && ok)
                return true;
        }
    }
    return false;
}

} // namespace

TEST_F(VyHalUDPMessengerTest, OpenBindsAndNeedsAddressColonPort)
{
    QSignalSpy connected(&messenger, &VyHalAbstractMessenger::connected);
    EXPECT_FALSE(messenger.open(QStringLiteral("127.0.0.1")));
    EXPECT_FALSE(messenger.open(QStringLiteral(":54242")));
    EXPECT_FALSE(messenger.isOpen());
    ASSERT_TRUE(messenger.open(deviceString));
    EXPECT_TRUE(messenger.isOpen());
    // The configured port is 0, so the number has to come from the system after binding.
    EXPECT_NE(messenger.localPort(), 0);
    EXPECT_EQ(messenger.device(), deviceString);
    EXPECT_EQ(messenger.kind(), 3);
    EXPECT_EQ(messenger.transport(), QStringLiteral("network"));
    pumpEvents(20);
    // Opening only binds a socket and hears nothing from the device, so isOpen() is true while no
    // connected signal is sent.
    EXPECT_EQ(connected.count(), 0);
    messenger.close();
    EXPECT_FALSE(messenger.isOpen());
}

TEST_F(VyHalUDPMessengerTest, OnePacketPerDatagramBothWays)
{
    ASSERT_TRUE(messenger.open(deviceString));
    VyHalPacket request;
    request.setDstPort(1);
    request.setSrcPort(2);
    // The length is given because the payload contains zero bytes, which would otherwise end the
    // string after 01.
    request.setPayload(QByteArray("\x01\x00\x00", 3), kNoKey);
    ASSERT_TRUE(messenger.send(request));
    ASSERT_TRUE(waitUntil([&] { return device.hasPendingDatagrams(); }));
    const QNetworkDatagram sent = device.receiveDatagram();
    EXPECT_EQ(sent.data(), hexBytes("0012FFFFFFFF010000"));
    // Requests leave from the port on which the messenger receives, so a device can simply answer
    // the sender.
    EXPECT_EQ(sent.senderPort(), messenger.localPort());

    QSignalSpy ready(&messenger, &VyHalAbstractMessenger::dataReady);
    sendToMessenger(device, packetBytes(0x21, hexBytes("0100004200")));
    sendToMessenger(device, packetBytes(0x21, hexBytes("010700 64")));
    ASSERT_TRUE(waitUntil([&] { return messenger.pendingCount() == 2; }));
    // One signal per packet, even though both datagrams may be read in the same turn.
    EXPECT_EQ(ready.count(), 2);
    EXPECT_EQ(messenger.takePacket().payload(), hexBytes("0100004200"));
    EXPECT_EQ(messenger.takePacket().payload(), hexBytes("01070064"));
}

TEST_F(VyHalUDPMessengerTest, IgnoresStrangersAndBadDatagrams)
{
    ASSERT_TRUE(messenger.open(deviceString));
    QUdpSocket strangerV4;
    ASSERT_TRUE(strangerV4.bind(QHostAddress(QHostAddress::LocalHost), 0));
    // The address is right and the packet well formed; the port alone tells this sender from the
    // device.
    sendToMessenger(strangerV4, packetBytes(0x21, "from another port"));
    QUdpSocket strangerV6;
    // Where IPv6 loopback is not available, this part is left out and the rest of the test still
    // counts.
    if (strangerV6.bind(QHostAddress(QHostAddress::LocalHostIPv6), 0))
        strangerV6.writeDatagram(packetBytes(0x21, "from ::1"), QHostAddress::LocalHostIPv6, messenger.localPort());
    // A packet header takes six bytes, so sizes 0 to 5 cannot hold a packet. The largest allowed
    // size is exceeded by one byte further down.
    for (int size = 0; size <= 5; ++size)
        sendToMessenger(device, QByteArray(size, '\x21'));
    sendToMessenger(device, QByteArray(VyHalPacket::MaxFrameSize + 1, '\x21'));
    // A good datagram sent after the bad ones marks the end: once it is queued, a count of one
    // shows that the earlier ones from the device were dropped.
    sendToMessenger(device, packetBytes(0x21, "last"));

    ASSERT_TRUE(waitUntil([&] { return messenger.pendingCount() > 0; }));
    pumpEvents(50);
    ASSERT_EQ(messenger.pendingCount(), 1);
    EXPECT_EQ(messenger.takePacket().payload(), QByteArray("last"));
}

// Datagrams the system holds count as received before they are read, and
// are then read in order, a bounded number per turn of the event loop.
TEST_F(VyHalUDPMessengerTest, WaitingDatagramsCountAsReceivedAndArriveInOrder)
{
    ASSERT_TRUE(messenger.open(deviceString));
    QSignalSpy oversized(&messenger, &VyHalAbstractMessenger::oversizedFrame);
    const int datagrams = 150;
    for (int i = 0; i < datagrams; ++i)
        sendToMessenger(device, packetBytes(0x20, QByteArray::number(i)));
    sendToMessenger(device, QByteArray(VyHalPacket::MaxFrameSize + 1, '\x20'));
    // Nothing was read yet: the event loop has not turned.
    EXPECT_EQ(messenger.inputHandled(), 0);
    // Input is counted in datagrams here, not in bytes: 150 good ones and the oversized one make
    // 151.
    ASSERT_TRUE(waitUntil([&] { return messenger.inputReceived() == datagrams + 1; }, 5000));
    ASSERT_TRUE(waitUntil([&] { return messenger.inputHandled() == datagrams + 1; }));
    EXPECT_EQ(messenger.inputReceived(), datagrams + 1);
    // The oversized datagram counts as handled but is not queued; it shows up only in the
    // oversizedFrame signal.
    ASSERT_EQ(messenger.pendingCount(), datagrams);
    for (int i = 0; i < datagrams; ++i)
        EXPECT_EQ(messenger.takePacket().payload(), QByteArray::number(i));
    EXPECT_EQ(oversized.count(), 1);
}

TEST_F(VyHalUDPMessengerTest, WaitForPacketEndsOnTheNextDatagram)
{
    ASSERT_TRUE(messenger.open(deviceString));
    // Nothing pumps events before the wait, so waitForPacket() has to fetch the datagram itself.
    sendToMessenger(device, packetBytes(0x21, "x"));
    EXPECT_TRUE(messenger.waitForPacket(5000));
    EXPECT_EQ(messenger.takePacket().payload(), QByteArray("x"));
}

TEST_F(VyHalUDPMessengerTest, ScanSwitchedOffSendsNothing)
{
    ScanAt scan(QHostAddress::LocalHost);
    // The scan asks the port stored here, so with the destination on loopback a request would land
    // in the device socket, where its absence can be checked.
    settings.setValue("RemoteUDP/MeshPort", device.localPort());
    settings.setValue("RemoteUDP/Scan", false);
    EXPECT_EQ(VyHalUDPMessenger::scanDestination(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_TRUE(VyHalUDPMessenger::availableDevices().isEmpty());
    pumpEvents(50);
    EXPECT_FALSE(device.hasPendingDatagrams());
}

TEST(VyHalUDPMessengerScanTest, BroadcastIsTheDefaultDestination)
{
    EXPECT_EQ(VyHalUDPMessenger::scanDestination(), QHostAddress(QHostAddress::Broadcast));
}

TEST(VyHalUDPMessengerScanTest, ScanListsEachAnsweringHostOnce)
{
    // The scan blocks its thread, so the answering device runs in its own.
    const int deviceSocket = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int otherHostSocket = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(deviceSocket, 0);
    ASSERT_GE(otherHostSocket, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(deviceSocket, reinterpret_cast<sockaddr *>(&local), sizeof(local)), 0);
    // The socket was bound to port 0, so the port the system chose has to be read back before the
    // scan can be pointed at it.
    socklen_t length = sizeof(local);
    ::getsockname(deviceSocket, reinterpret_cast<sockaddr *>(&local), &length);
    const quint16 meshPort = ntohs(local.sin_port);
    sockaddr_in otherHost{};
    otherHost.sin_family = AF_INET;
    otherHost.sin_addr.s_addr = htonl(0x7F000002); // 127.0.0.2, a host the scan did not ask
    const bool haveOtherHost =
        ::bind(otherHostSocket, reinterpret_cast<sockaddr *>(&otherHost), sizeof(otherHost)) == 0;

    QByteArray request;
    quint16 scanPort = 0;
    // The thread writes request and scanPort by reference. They may be read only after join(),
    // which also makes the writes visible here.
    std::thread answering([&] {
        pollfd pfd{deviceSocket, POLLIN, 0};
        // The time limit lets the thread end even if no request comes, so that join() cannot block
        // forever. The request then stays empty and the comparison below fails.
        if (::poll(&pfd, 1, 5000) <= 0)
            return;
        char buffer[512];
        sockaddr_in scanner{};
        socklen_t scannerLength = sizeof(scanner);
        const ssize_t n = ::recvfrom(deviceSocket, buffer, sizeof(buffer), 0,
                                     reinterpret_cast<sockaddr *>(&scanner), &scannerLength);
        if (n <= 0)
            return;
        request = QByteArray(buffer, int(n));
        scanPort = ntohs(scanner.sin_port);
        const auto reply = [&](int socket, const QByteArray &datagram) {
            ::sendto(socket, datagram.constData(), size_t(datagram.size()), 0,
                     reinterpret_cast<sockaddr *>(&scanner), scannerLength);
        };
        // The answers sent before DEV-A each miss one condition: source port 3 instead of 1, no
        // text after the repeated request, another command, a datagram too short for a header, and
        // a host that was not asked.
        reply(deviceSocket, packetBytes(0x23, QByteArray("\x01\x06\x00", 3) + "WRONG-PORT"));
        reply(deviceSocket, packetBytes(0x21, QByteArray("\x01\x06\x00", 3)));
        reply(deviceSocket, packetBytes(0x21, QByteArray("\x01\x04\x00", 3) + "OTHER-COMMAND"));
        reply(deviceSocket, hexBytes("0021FF"));
        if (haveOtherHost)
            reply(otherHostSocket, packetBytes(0x21, QByteArray("\x01\x06\x00", 3) + "NOT-ASKED"));
        reply(deviceSocket, packetBytes(0x21, QByteArray("\x01\x06\x00", 3) + "DEV-A"));
        // A second valid answer from the same host must not add an entry or replace the first.
        reply(deviceSocket, packetBytes(0x21, QByteArray("\x01\x06\x00", 3) + "DEV-B"));
    });

    QSettings settings;
    settings.setValue("RemoteUDP/MeshPort", meshPort);
    settings.setValue("RemoteUDP/Scan", true);
    QList<VyHalDeviceInfo> found;
    {
        // The inner block ends the redirection right after the scan, before any check can leave
        // the test.
        ScanAt scan(QHostAddress::LocalHost);
        found = VyHalUDPMessenger::availableDevices();
    }
    // No ASSERT may stand between starting the thread and this line: leaving the test with a
    // joinable thread would terminate the program.
    answering.join();
    // Looked up straight after the scan, while the port is known from the request's sender. A port
    // of 0 means that no request was received.
    const bool scanSocketOpen = scanPort != 0 && udpPortBound(scanPort);
    // Settings and sockets are cleaned up before the checks, since a failed ASSERT returns at
    // once.
    settings.clear();
    ::close(deviceSocket);
    ::close(otherHostSocket);

    EXPECT_EQ(request, hexBytes("0012FFFFFFFF010600"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].device, QStringLiteral("127.0.0.1:") + QString::number(meshPort));
    EXPECT_EQ(found[0].manufacturer, QStringLiteral("Unknown"));
    EXPECT_EQ(found[0].product, QStringLiteral("Unknown"));
    EXPECT_EQ(found[0].serialNumber, QStringLiteral("DEV-A"));
    EXPECT_FALSE(scanSocketOpen) << "the scan socket stays open on port " << scanPort;
}
