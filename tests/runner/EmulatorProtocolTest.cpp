// velmora-zdb in emulator mode against real loopback clients.
#include "LoopbackClient.h"
#include "NetTestImage.h"
#include "Slip.h"
#include "ZdbProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int WAIT_MS = 3000;

Bytes frameOf(const Bytes &packet)
{
    Bytes out(slip_encoded_max(packet.size()));
    out.resize(slip_encode_to(packet.data(), packet.size(), true, out.data()));
    return out;
}

Bytes packetTo(uint8_t ports, const Bytes &payload)
{
    Bytes packet{0x00, ports, 0xFF, 0xFF, 0xFF, 0xFF};
    packet.insert(packet.end(), payload.begin(), payload.end());
    return packet;
}

Bytes control(uint8_t command, uint16_t argument, const Bytes &data = {})
{
    Bytes payload{command, uint8_t(argument), uint8_t(argument >> 8)};
    payload.insert(payload.end(), data.begin(), data.end());
    return frameOf(packetTo(0x12, payload));
}

Bytes hal(uint8_t operation, uint32_t address, const Bytes &data = {})
{
    Bytes payload{operation, uint8_t(address), uint8_t(address >> 8), uint8_t(address >> 16),
                  uint8_t(address >> 24)};
    payload.insert(payload.end(), data.begin(), data.end());
    return frameOf(packetTo(0x32, payload));
}

Bytes u32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

Bytes cat(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes text(const char *s) { return Bytes(s, s + std::strlen(s)); }

uint32_t readU32(const Bytes &b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

Bytes g_decoded;
void keepFrame(const uint8_t *frame, size_t length) { g_decoded.assign(frame, frame + length); }

// The packet inside a reply frame, its sum checked.
bool unframe(const Bytes &frame, Bytes &packet)
{
    g_decoded.clear();
    slip_decoder_t decoder;
    slip_decode(decoder, frame.data(), frame.size(), keepFrame);
    if (g_decoded.size() < 7 || slip_checksum(g_decoded.data(), g_decoded.size() - 1) != g_decoded.back())
        return false;
    packet.assign(g_decoded.begin(), g_decoded.end() - 1);
    return true;
}

class EmulatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_port = LoopbackClient::freePort();
        std::vector<std::string> args{"-e", "-l", "info", "--log-emu", "-p", std::to_string(m_port)};
        if (m_logNet)
            args.insert(args.begin() + 4, "--log-net");
        if (!m_image.empty())
            args.push_back(ZdbProcess::writeTempFile("emu-image", m_image));
        ASSERT_TRUE(m_zdb.start(args));
        ASSERT_TRUE(m_client.connectTo(m_port)) << m_zdb.errorOutput();
        setAddress(0x1234);
    }
    void TearDown() override
    {
        m_client.close();
        EXPECT_EQ(m_zdb.stop(SIGQUIT), 0);
    }

    // Sends one request and returns the reply packet (header included):
    // control replies come from port 1 (0x21), HAL replies from port 3 (0x23).
    Bytes request(const Bytes &frame, uint8_t replyPorts = 0x21)
    {
        EXPECT_TRUE(m_client.send(frame));
        Bytes reply, packet;
        for (;;) {
            if (!m_client.readFrame(reply, WAIT_MS)) {
                ADD_FAILURE() << "no reply\n" << m_zdb.errorOutput();
                return {};
            }
            EXPECT_TRUE(unframe(reply, packet));
            if (packet.size() > 1 && packet[1] == replyPorts)
                return packet;
        }
    }
    // The reply's data after the echoed command and argument.
    Bytes controlData(uint8_t command, uint16_t argument, const Bytes &data = {})
    {
        const Bytes packet = request(control(command, argument, data));
        if (packet.size() < 9)
            return {0xEE};
        return Bytes(packet.begin() + 9, packet.end());
    }
    Bytes halData(uint8_t operation, uint32_t address, const Bytes &data = {})
    {
        const Bytes packet = request(hal(operation, address, data), 0x23);
        if (packet.size() < 11)
            return {0xEE};
        return Bytes(packet.begin() + 11, packet.end());
    }
    void setAddress(uint16_t address)
    {
        const Bytes record = cat({0x92, 0x04, uint8_t(address), uint8_t(address >> 8)}, u32(0));
        controlData(4, 0, record);
    }
    void upload(const Bytes &image)
    {
        controlData(6, 3);
        for (size_t at = 0; at < image.size(); at += 48) {
            const Bytes chunk(image.begin() + long(at), image.begin() + long(std::min(at + 48, image.size())));
            ASSERT_EQ(controlData(34, uint16_t(at), chunk), u32(0));
        }
        ASSERT_EQ(controlData(32, 1), u32(uint32_t(image.size())));
    }
    // Waits for the next text packet of the script.
    Bytes textPacket()
    {
        Bytes frame, packet;
        while (m_client.readFrame(frame, WAIT_MS)) {
            if (unframe(frame, packet) && packet[1] == 0x20)
                return Bytes(packet.begin() + 6, packet.end());
        }
        ADD_FAILURE() << "no text packet\n" << m_zdb.errorOutput();
        return {};
    }
    uint32_t reg(unsigned index)
    {
        const Bytes regs = controlData(37, 0);
        return regs.size() == 28 ? readU32(regs, 4 * index) : 0xDEADBEEF;
    }

    Bytes m_image;
    // Net notes are a line per frame sent; a flood of text leaves them out.
    bool m_logNet = true;
    int m_port = 0;
    ZdbProcess m_zdb;
    LoopbackClient m_client;
};

} // namespace

TEST_F(EmulatorTest, GoldenInformationRequest)
{
    ASSERT_TRUE(m_client.send(Bytes{0xC0, 0x00, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x0F, 0xC0}));
    Bytes reply;
    ASSERT_TRUE(m_client.readFrame(reply, WAIT_MS));
    EXPECT_EQ(reply, (Bytes{0xC0, 0x00, 0x21, 0x34, 0x12, 0x34, 0x12, 0x01, 0x00, 0x00, 0x34, 0x12, 0xF4, 0xC0}));
}

TEST_F(EmulatorTest, ControlCommandReplies)
{
    struct Case {
        uint8_t command;
        uint16_t argument;
        Bytes data;
        Bytes reply;
    };
    const Bytes none;
    const Case cases[] = {
        {1, 0, none, {0x34, 0x12}},
        {1, 1, none, u32(8)},
        {1, 2, none, u32(0x20000)},
        {1, 3, none, u32(0x704)},
        {1, 4, none, text("ZOD-UDI (Dec 16 2020) 0.1o")},
        {1, 5, none, u32(0x50492)},
        {1, 6, none, cat(text("EMU"), Bytes(13, 0))},
        {1, 7, none, {100}},
        {1, 8, none, none},
        {2, 0, none, text("PA0/IO1;PA1/IO2;PA2/IO3;PA3/IO4;PA4/IO5")},
        {2, 38, none, text("5")},
        {2, 39, none, none},
        {3, 0, none, cat({0x92, 0x04, 0x34, 0x12}, u32(0))},
        {4, 0, Bytes(7, 0x55), none},
        {4, 1, Bytes(8, 0x55), none},
        {3, 7, none, cat({0x92, 0x04, 0x34, 0x12}, u32(0))},
        {5, 9, none, u32(0)},
        {7, 2, none, none},
        {16, 0, none, none},
        {0, 0, none, none},
        {8, 0, none, none},
        {31, 0, none, none},
        {39, 0, none, none},
        {255, 0xFFFF, none, none},
        {32, 1, none, u32(0)},
        {32, 2, none, none},
        {33, 0, none, none},
        {36, 0, none, cat(cat(u32(0x800), u32(128)), cat(u32(256), u32(7)))},
        {36, 2, none, u32(0)},
        {36, 3, none, none},
        {38, 767, none, {0}},
        {38, 768, none, none},
        {38, 0xFFFF, none, none},
        {38, 0, none, Bytes(55, 0)},
        {35, 5, none, none},
        {6, 1, none, none},
    };
    for (const Case &c : cases) {
        const Bytes packet = request(control(c.command, c.argument, c.data));
        ASSERT_GE(packet.size(), 9u);
        EXPECT_EQ(Bytes(packet.begin(), packet.begin() + 9),
                  (Bytes{0, 0x21, 0x34, 0x12, 0x34, 0x12, c.command, uint8_t(c.argument), uint8_t(c.argument >> 8)}));
        EXPECT_EQ(Bytes(packet.begin() + 9, packet.end()), c.reply)
            << "command " << int(c.command) << " argument " << c.argument;
    }
    EXPECT_EQ(controlData(7, 0).size(), 4u);
    EXPECT_EQ(controlData(7, 1, Bytes(20, 1)).size(), 4u);
    EXPECT_EQ(controlData(36, 1).size(), 24u);
}

TEST_F(EmulatorTest, SystemResetRenewsAddressAfterItsReply)
{
    const Bytes first = request(control(6, 0));
    ASSERT_GE(first.size(), 6u);
    EXPECT_EQ(Bytes(first.begin() + 2, first.begin() + 6), (Bytes{0x34, 0x12, 0x34, 0x12}));
    const Bytes next = controlData(1, 0);
    ASSERT_EQ(next.size(), 2u);
    const Bytes again = request(control(1, 0));
    EXPECT_EQ(Bytes(again.begin() + 2, again.begin() + 4), next);
    EXPECT_NE(next, (Bytes{0xFF, 0xFF}));
}

TEST_F(EmulatorTest, HalOperationReplies)
{
    EXPECT_EQ(halData(0, 0x41100014), u32(4));                    // SYS ABI
    EXPECT_EQ(halData(0, 0x41100000), u32(1024));                 // SYS FLASH
    EXPECT_EQ(halData(1, 0x40130000, Bytes{5, 0, 0}), Bytes{});   // 3 bytes: nothing written
    EXPECT_EQ(halData(0, 0x40130000), u32(0));
    EXPECT_EQ(halData(1, 0x40130000, u32(5)), u32(1));            // PB3 VALUE
    EXPECT_EQ(halData(0, 0x40130000), u32(1));
    EXPECT_EQ(halData(1, 0x40130004, u32(1)), u32(0));            // toggle
    EXPECT_EQ(halData(3, 0x41110010, text("abc")), u32(0));       // ring not allocated
    EXPECT_EQ(halData(5, 0x40000000), Bytes{});
    EXPECT_EQ(halData(255, 0xFFFFFFFF, Bytes(40, 1)), Bytes{});
    EXPECT_EQ(halData(0, 0x41999999), u32(0));                    // unknown block: logged, 0

    // A ROM write longer than a reply: written in full, echoed as far as it fits.
    Bytes rom(100);
    for (size_t i = 0; i < rom.size(); ++i)
        rom[i] = uint8_t(i + 1);
    EXPECT_EQ(halData(4, 0x41400004, rom), Bytes(rom.begin(), rom.begin() + 53));
    EXPECT_EQ(halData(2, 0x41400004), Bytes(rom.begin(), rom.begin() + 53));
    const Bytes tail = halData(2, 0x41400004 + 60);
    ASSERT_EQ(tail.size(), 53u);
    EXPECT_EQ(Bytes(tail.begin(), tail.begin() + 40), Bytes(rom.begin() + 60, rom.end()));
    EXPECT_EQ(halData(3, 0x41400004 + 1020, Bytes(10, 7)), u32(4));
}

TEST_F(EmulatorTest, MalformedFramesGetNoReply)
{
    const Bytes good = control(1, 0);
    Bytes badSum = good;
    badSum[badSum.size() - 2] ^= 0x01;
    const Bytes tooShort = frameOf(Bytes{0, 0x12, 0xFF, 0xFF, 0xFF, 0xFF});
    const Bytes shortControl = frameOf(packetTo(0x12, {0x01, 0x00}));
    const Bytes shortHal = frameOf(packetTo(0x32, {0x00, 0x00, 0x00, 0x00}));
    const Bytes otherPort = frameOf(packetTo(0x22, {0x01, 0x00, 0x00}));
    const Bytes longMessage = frameOf(packetTo(0x02, Bytes(59, 'x')));
    Bytes huge{0xC0};
    huge.insert(huge.end(), 1100, 0x11);
    huge.push_back(0xC0);
    const Bytes escapeThenOther{0xC0, 0x00, 0x12, 0xDB, 0x41, 0x00, 0xC0};
    Bytes garbage;
    for (int i = 0; i < 3000; ++i)
        garbage.push_back(uint8_t(i * 37 + 11));
    garbage.push_back(0xC0);

    for (const Bytes &frame : {badSum, tooShort, shortControl, shortHal, otherPort, longMessage, huge,
                               escapeThenOther, Bytes{0xC0, 0xC0}, Bytes{0xC0, 0x05, 0xC0}, garbage})
        ASSERT_TRUE(m_client.send(frame));
    // The first reply is the one to the good request.
    EXPECT_EQ(controlData(1, 0), (Bytes{0x34, 0x12}));
}

TEST_F(EmulatorTest, SplitAndCoalescedFrames)
{
    Bytes both = cat(cat(Bytes{0x0C, 0x0C}, control(1, 7)), control(2, 38));
    for (size_t i = 0; i < both.size(); ++i)
        ASSERT_TRUE(m_client.send(Bytes{both[i]}));
    Bytes frame, packet;
    ASSERT_TRUE(m_client.readFrame(frame, WAIT_MS));
    ASSERT_TRUE(unframe(frame, packet));
    EXPECT_EQ(packet.back(), 100);
    ASSERT_TRUE(m_client.readFrame(frame, WAIT_MS));
    ASSERT_TRUE(unframe(frame, packet));
    EXPECT_EQ(packet.back(), '5');

    ASSERT_TRUE(m_client.send(cat(cat(control(1, 0), control(1, 7)), control(2, 38))));
    for (uint8_t last : {uint8_t(0x12), uint8_t(100), uint8_t('5')}) {
        ASSERT_TRUE(m_client.readFrame(frame, WAIT_MS));
        ASSERT_TRUE(unframe(frame, packet));
        EXPECT_EQ(packet.back(), last);
    }
}

TEST_F(EmulatorTest, UploadRunAndReceiveText)
{
    const Bytes image = NetTestImage::hello("hello, host", 42);
    upload(image);
    EXPECT_EQ(controlData(33, 0), Bytes(image.begin(), image.begin() + 55));
    EXPECT_EQ(controlData(33, uint16_t(image.size() - 3)), Bytes(image.end() - 3, image.end()));
    EXPECT_EQ(controlData(33, uint16_t(image.size())), Bytes{});
    EXPECT_EQ(controlData(35, 1), Bytes{});
    EXPECT_EQ(textPacket(), text("hello, host"));
    // The script halts by itself.
    uint32_t flags = 0;
    for (int i = 0; i < 100 && !(flags & 0x800); ++i)
        flags = readU32(controlData(32, 0), 0);
    EXPECT_EQ(flags & 0x900, 0x800u);
    EXPECT_EQ(reg(0), 42u);
    EXPECT_EQ(controlData(36, 1), cat(cat(cat(u32(36), u32(0)), cat(u32(0), u32(0))), cat(u32(0), u32(0))));
}

TEST_F(EmulatorTest, SteppingRunningAndHalting)
{
    upload(NetTestImage::counter());
    EXPECT_EQ(controlData(35, 0), Bytes{});  // loaded and halted
    EXPECT_EQ(readU32(controlData(32, 0), 0), 0x800u);
    for (int i = 0; i < 3; ++i)
        controlData(35, 4);
    EXPECT_EQ(reg(1), 2u);   // addv, sto, addv
    EXPECT_EQ(reg(4), 42u);  // after the addv at 36
    controlData(35, 3);
    // A running script goes at full speed while commands are still answered.
    uint32_t count = 0;
    for (int i = 0; i < 500 && count < 1000000; ++i)
        count = reg(1);
    EXPECT_GE(count, 1000000u);
    controlData(35, 2);
    const uint32_t stopped = reg(1);
    EXPECT_EQ(reg(1), stopped);
    EXPECT_EQ(readU32(controlData(32, 0), 0), 0x800u);
}

TEST_F(EmulatorTest, HaltingAnEmptyStoreIsNoFault)
{
    // The IDE halts a fresh emulator, which holds no script, before its
    // first upload or debug start; the same after an erase. Halted, nothing
    // faulted: neither the flags nor the log say so.
    EXPECT_EQ(controlData(35, 0), Bytes{});
    EXPECT_EQ(readU32(controlData(32, 0), 0), 0x800u);
    controlData(6, 3);
    EXPECT_EQ(controlData(35, 0), Bytes{});
    EXPECT_EQ(readU32(controlData(32, 0), 0), 0x800u);
    EXPECT_EQ(m_zdb.errorOutput().find("segmentation fault"), std::string::npos) << m_zdb.errorOutput();

    // Once an image is loaded, "continue" runs the script.
    upload(NetTestImage::counter());
    controlData(35, 0);
    EXPECT_EQ(readU32(controlData(32, 0), 0), 0x800u);
    controlData(35, 3);
    uint32_t count = 0;
    for (int i = 0; i < 500 && count < 1000; ++i)
        count = reg(1);
    EXPECT_GE(count, 1000u);
}

TEST_F(EmulatorTest, AScriptThatFaultsIsReported)
{
    // An unknown opcode at main: the machine faults with EIP past it (0x25),
    // flags the fault and logs it, whatever the log level.
    NetTestImage faulting;
    faulting.op(55);
    upload(faulting.build());
    controlData(35, 0);
    controlData(35, 1);
    uint32_t flags = 0;
    for (int i = 0; i < 100 && !(flags & 0x100); ++i)
        flags = readU32(controlData(32, 0), 0);
    EXPECT_EQ(flags & 0x100, 0x100u);
    EXPECT_NE(m_zdb.errorOutput().find("asm error: segmentation fault at 0x00000025\n"), std::string::npos)
        << m_zdb.errorOutput();
}

TEST_F(EmulatorTest, MessagesReachTheScript)
{
    upload(NetTestImage::echo());
    controlData(35, 1);
    ASSERT_TRUE(m_client.send(frameOf(packetTo(0x02, text("ping")))));
    EXPECT_EQ(textPacket(), text("ping"));
    const Bytes longest(58, 'm');
    ASSERT_TRUE(m_client.send(frameOf(packetTo(0x02, longest))));
    EXPECT_EQ(textPacket(), longest);
}

TEST_F(EmulatorTest, NextClientStartsCleanAndFindsMachineHalted)
{
    upload(NetTestImage::counter());
    controlData(35, 1);
    // Leave in the middle of a frame.
    ASSERT_TRUE(m_client.send(Bytes{0xC0, 0x00, 0x12, 0xFF, 0xFF}));
    m_client.close();
    ASSERT_TRUE(m_client.connectTo(m_port));
    EXPECT_EQ(controlData(1, 0), (Bytes{0x34, 0x12}));
    EXPECT_EQ(readU32(controlData(32, 0), 0) & 0x800, 0x800u);
    // Device record and image survive the client.
    EXPECT_EQ(controlData(32, 1), u32(uint32_t(NetTestImage::counter().size())));
}

class EmulatorFloodTest : public EmulatorTest
{
protected:
    EmulatorFloodTest() { m_logNet = false; }
};

// A script that prints without end to a client that stops reading for a
// while: its output waits for the client instead of dropping it, a halt
// sent meanwhile is read and answered, and once the client reads again
// every line arrives, whole and in order, up to the halt.
TEST_F(EmulatorFloodTest, ASlowReaderIsWaitedForNotDropped)
{
    upload(NetTestImage::printsForever());
    ASSERT_TRUE(m_client.send(control(35, 1)));
    // Far longer than the script takes to fill every buffer on the way.
    usleep(1500 * 1000);
    ASSERT_TRUE(m_client.send(control(35, 2)));
    usleep(300 * 1000);

    uint32_t lines = 0;
    bool halted = false;
    Bytes frame, packet;
    while (!halted) {
        ASSERT_TRUE(m_client.readFrame(frame, WAIT_MS)) << lines << " lines, then nothing\n" << m_zdb.errorOutput();
        ASSERT_TRUE(unframe(frame, packet)) << "a damaged frame after " << lines << " lines";
        if (packet[1] == 0x21) {
            // The start's reply comes first, then the halt's.
            ASSERT_GE(packet.size(), 9u);
            ASSERT_EQ(packet[6], 35);
            halted = packet[7] == 2;
            continue;
        }
        ASSERT_EQ(packet[1], 0x20);
        const std::string said(packet.begin() + 6, packet.end());
        ASSERT_EQ(said, std::to_string(lines) + "\n") << "after " << lines << " lines";
        ++lines;
    }
    // The script printed all through the pause.
    EXPECT_GT(lines, 20000u);
    // Halted where it stopped: nothing more is printed, and the client that
    // read late is still served.
    EXPECT_EQ(readU32(controlData(32, 0), 0) & 0x800, 0x800u);
    // The count goes up after its line: the halt may come in between.
    const uint32_t count = reg(1);
    EXPECT_TRUE(count == lines || count + 1 == lines) << count << " " << lines;
    EXPECT_EQ(m_zdb.errorOutput().find("dropped"), std::string::npos) << m_zdb.errorOutput();
}

TEST(EmulatorProcess, ListenFailureIsReportedWithNonZeroExit)
{
    const int port = LoopbackClient::freePort();
    ZdbProcess holder;
    ASSERT_TRUE(holder.start({"-e", "-p", std::to_string(port)}));
    LoopbackClient probe;
    ASSERT_TRUE(probe.connectTo(port));
    ZdbProcess second;
    ASSERT_TRUE(second.start({"-e", "-p", std::to_string(port)}));
    const int code = second.waitExit(5000);
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1);
    EXPECT_NE(second.errorOutput().find("cannot listen"), std::string::npos) << second.errorOutput();
    probe.close();
    EXPECT_EQ(holder.stop(SIGINT), 0);
}

TEST_F(EmulatorTest, RandomRequestsAreAllAnswered)
{
    // Every well-formed control or HAL request gets exactly one reply,
    // whatever its command, argument, address and data. (No uploads and
    // runs here: a random script could sleep for a long time.)
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    int expected = 0;
    Bytes burst;
    for (int i = 0; i < 400; ++i) {
        Bytes data(next() % 120);
        for (uint8_t &b : data)
            b = uint8_t(next());
        if (i % 2 == 0) {
            uint8_t command = uint8_t(next());
            if (command == 34 || command == 35)
                command = 36;
            burst = cat(burst, control(command, uint16_t(next()), data));
        } else {
            static const uint32_t bases[] = {0x40000000, 0x41000000, 0x41100000, 0x41110000,
                                             0x41200000, 0x41300000, 0x41400000, 0x41400004};
            const uint32_t address = bases[next() % 8] + (next() % 3 == 0 ? next() : next() % 0x40);
            burst = cat(burst, hal(uint8_t(next() % 7), address, data));
        }
        ++expected;
    }
    ASSERT_TRUE(m_client.send(burst));
    Bytes frame, packet;
    int replies = 0;
    while (replies < expected && m_client.readFrame(frame, WAIT_MS)) {
        ASSERT_TRUE(unframe(frame, packet));
        ASSERT_LE(packet.size(), 64u);
        replies += packet[1] == 0x21 || packet[1] == 0x23;
    }
    EXPECT_EQ(replies, expected) << m_zdb.errorOutput().substr(0, 2000);
    EXPECT_EQ(controlData(1, 0).size(), 2u);
}
