// The device command table and the text helpers of the device handlers.
#include "VyDeviceProtocol.h"

#include <gtest/gtest.h>

using namespace VyDevice;

// 0xFFFF is the one address here shown as a word. The others, its neighbour 0xFFFE included, give
// four upper-case hex digits, padded with zeros, and an "h".
TEST(DeviceProtocolTest, AddressText)
{
    const struct
    {
        quint16 address;
        const char *text;
    } cases[] = {{0xFFFF, "bcst"}, {0x0000, "0000h"}, {0x0005, "0005h"}, {0x12AB, "12ABh"}, {0xFFFE, "FFFEh"}};
    for (const auto &c : cases)
        EXPECT_EQ(deviceAddressText(c.address), QString::fromLatin1(c.text)) << c.text;
}

TEST(DeviceProtocolTest, CommandPayloadIsCommandArgumentData)
{
    // The argument goes out low byte first: command 34 is 0x22 and 0x0130 becomes 30 01, so 48
    // data bytes make a payload of 3 + 48 = 51.
    const QByteArray data(48, '\x5A');
    const QByteArray payload = makeCommandPayload(34, 0x0130, data);
    ASSERT_EQ(payload.size(), 51);
    EXPECT_EQ(payload.left(3), QByteArray("\x22\x30\x01", 3));
    EXPECT_EQ(payload.mid(3), data);
    // The explicit length matters: built from the bare literal, the array would stop at the zero
    // high byte and hold two bytes instead of three.
    EXPECT_EQ(makeCommandPayload(1, 7), QByteArray("\x01\x07\x00", 3));
}

TEST(DeviceProtocolTest, ReplyLengthTable)
{
    // The rule hangs on command and argument together: command 1 wants four bytes for argument 1
    // but takes any length for argument 4. A command the table does not know, such as 99, is
    // accepted.
    const struct
    {
        quint8 command;
        quint16 argument;
        int length;
        const char *error; // empty: accepted
    } cases[] = {
        {1, 1, 4, ""},
        {1, 1, 3, "'Configuration size' packet must contain exactly 4 bytes"},
        {1, 2, 5, "'Configuration maximum size' packet must contain exactly 4 bytes"},
        {1, 3, 0, "Device capabilities packet must contain exactly 4 bytes"},
        {1, 5, 2, "'Version' packet must contain exactly 4 bytes"},
        {1, 4, 200, ""}, // firmware text: any length
        {7, 1, 3, "Time synchronization failed - the device replied with an invalid packet"},
        {7, 0, 4, ""},
        {32, 1, 8, "'Script binary size' packet must contain exactly 4 bytes"},
        {32, 0, 1, ""}, // VM flags: the handler decides
        {34, 96, 0, "Communication error - invalid reply"},
        {36, 0, 15, "'ASM VM' packet must contain exactly 16 bytes"},
        {36, 0, 16, ""},
        {36, 2, 3, "'ASM ISR' expected 4 bytes, got 3. Incompatible ISR structure"},
        {99, 0, 1, ""},
    };
    // The cast prints the command as a number; a quint8 would be streamed as a character.
    for (const auto &c : cases)
        EXPECT_EQ(replyLengthError(c.command, c.argument, c.length), QString::fromLatin1(c.error))
            << int(c.command) << "/" << c.argument << " length " << c.length;
}

TEST(DeviceProtocolTest, RepliesNotAwaitedAfterReboots)
{
    // The argument decides, not the command alone: 6 with 1, 2 or 4 gets no reply, while 6 with 0
    // or 3 is waited for.
    EXPECT_FALSE(replyAwaited(6, 1));
    EXPECT_FALSE(replyAwaited(6, 2));
    EXPECT_FALSE(replyAwaited(6, 4));
    EXPECT_TRUE(replyAwaited(6, 0));
    EXPECT_TRUE(replyAwaited(6, 3));
    EXPECT_TRUE(replyAwaited(1, 0));
}

TEST(DeviceProtocolTest, CapabilityLines)
{
    // 0x0704 has bits 2, 8, 9 and 10 set and gives four lines, whose order is checked too. 0x1010
    // has two bits set but gives one line, and the upper 16 bits give none.
    EXPECT_EQ(capabilityLines(0x0704),
              QStringList({"General purpose IO pins", "Device is configurable", "Device understands HAL commands",
                           "Device can execute ZORV scripts"}));
    EXPECT_EQ(capabilityLines(0x1010), QStringList({"Device supports USB mode switching"}));
    EXPECT_TRUE(capabilityLines(0xFFFF0000u).isEmpty());
}

TEST(DeviceProtocolTest, UuidTextTurnsHexAtTheFirstBinaryByte)
{
    // Once a byte is binary, the printable ones after it turn to hex as well: the seven 'A's come
    // out as 41, not as letters.
    QByteArray uuid("ABCDEFGH");
    uuid.append('\x01').append(QByteArray(7, 'A'));
    EXPECT_EQ(uuidText(uuid), QStringLiteral("ABCDEFGH01414141414141"
                                             "41"));
    // Thirteen zero bytes become 26 digits, so padding stays visible in the text.
    QByteArray emu("EMU");
    emu.append(QByteArray(13, '\0'));
    EXPECT_EQ(uuidText(emu), QStringLiteral("EMU") + QString(26, QLatin1Char('0')));
    EXPECT_EQ(uuidText(QByteArray()), QString());
}

TEST(DeviceProtocolTest, DeviceKindFromFirmware)
{
    // The two spellings GW and Gw belong to different kinds here, and a text with neither gives
    // 254.
    EXPECT_EQ(deviceKindFromFirmware("GW PLC 1.0"), 0);
    EXPECT_EQ(deviceKindFromFirmware("Gw 2"), 1);
    EXPECT_EQ(deviceKindFromFirmware("ZOD-UDI (Dec 16 2020) 0.1o"), 254);
}

TEST(DeviceProtocolTest, RemoteAddressInput)
{
    // Digits alone are read as decimal, so "1234" is 1234 and not 0x1234; hex needs a letter
    // digit, a 0x prefix or an h suffix. What does not parse or exceeds 16 bits, like 70000, falls
    // back to 0xFFFF, the same address as "all".
    const struct
    {
        const char *text;
        quint16 address;
        bool find;
    } cases[] = {
        {"find", 0xFFFF, true}, {"FiNd", 0xFFFF, true}, {"all", 0xFFFF, false}, {"BCST", 0xFFFF, false},
        {"1234", 1234, false},  {"12AB", 0x12AB, false}, {"0x12AB", 0x12AB, false}, {"12ABh", 0x12AB, false},
        {"70000", 0xFFFF, false}, {"zz", 0xFFFF, false}, {"", 0xFFFF, false},
    };
    for (const auto &c : cases) {
        // Only this flag tells "find" from a broadcast, as both return 0xFFFF. It is declared per
        // case so that one result cannot carry over to the next.
        bool find = false;
        EXPECT_EQ(parseRemoteAddress(QString::fromLatin1(c.text), &find), c.address) << c.text;
        EXPECT_EQ(find, c.find) << c.text;
    }
}

TEST(DeviceProtocolTest, DeviceStringsAreEscapedForRichText)
{
    // The ampersand of the input is escaped once, and those of the new entities are not escaped
    // again.
    EXPECT_EQ(richEscape("<b>x</b> & \"y\""), QStringLiteral("&lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot;"));
}
