/*
 * Pins down the VyHalPacket wire format, its RC4 encryption, the text form of keys and the debug
 * dump. A packet is built through setters, turned into bytes by serialize() and read back by
 * parse(), and the tests compare exact bytes on the way. The encrypted flag steers the payload:
 * setPayload() enciphers when it is already set, encrypt() sets it and decrypt() clears it.
 * Expected values are written out as hex, so a change in layout or cipher shows up at once.
 */
#include "TestSupport.h"

#include "Rc4Cipher.h"
#include "VyHalPacket.h"

#include <QVariant>

#include <gtest/gtest.h>

namespace {

// Printable on purpose: the key tests need it as text, and the dump test searches for it both as
// text and as hex.
const VyHalKey kKey{{'1', '2', '3', '4', '5', '6', '7', '8'}};

// Takes data by value and transforms that copy in place, so the caller's bytes stay as they were.
QByteArray rc4(const QByteArray &key, QByteArray data)
{
    rc4Transform(reinterpret_cast<const quint8 *>(key.constData()), key.size(),
                 reinterpret_cast<quint8 *>(data.data()), data.size());
    return data;
}

QString dumpText(const VyHalPacket &packet)
{
    QString text;
    // nospace() stops QDebug from putting blanks between items, which matters because the dump is
    // compared character by character.
    QDebug(&text).nospace() << packet;
    return text;
}

} // namespace

TEST(VyHalPacketTest, DefaultPacketSerialisesToBroadcastHeader)
{
    VyHalPacket packet;
    EXPECT_EQ(packet.serialize(), hexBytes("0000FFFFFFFF"));
}

// Traced byte by byte: wack gives 01, ports 1 and 2 share 12, 0x1234 goes out as 34 12 and 0xABCD
// as CD AB. The encrypted flag is off, so the payload follows unchanged.
TEST(VyHalPacketTest, HeaderFieldsAreLittleEndianAndPortsShareOneByte)
{
    VyHalPacket packet;
    packet.setDstPort(1);
    packet.setSrcPort(2);
    packet.setDestination(0x1234);
    packet.setSource(0xABCD);
    packet.setWack(true);
    static const VyHalKey noKey{};
    packet.setPayload(hexBytes("010600"), noKey);
    EXPECT_EQ(packet.serialize(), hexBytes("011234 12CDAB010600"));
}

// The sequence sits in the upper four bits of the frame control and is cut to fit: 0x1F becomes F,
// and F0 with the existing 0B gives FB. Encrypted is bit 2, making FF, and clearing wack, bit 0,
// leaves FE.
TEST(VyHalPacketTest, PropertiesKeepTheirBitsApart)
{
    VyHalPacket packet;
    packet.setFrameControl(0x0B); // reserved bit 3, FF flag and wack
    packet.setSequence(0x1F);
    EXPECT_EQ(packet.frameControl(), 0xFB);
    EXPECT_EQ(packet.sequence(), 0x0F);
    packet.setEncrypted(true);
    EXPECT_EQ(packet.frameControl(), 0xFF);
    packet.setWack(false);
    EXPECT_EQ(packet.frameControl(), 0xFE);
    // Ports lose their excess upper bits as well, so 0x35 is kept as 5 and cannot spill into its
    // neighbour.
    packet.setDstPort(0x35);
    packet.setSrcPort(0xF7);
    EXPECT_EQ(packet.dstPort(), 5);
    EXPECT_EQ(packet.srcPort(), 7);

    // The same through the meta-object system, as the rest of the IDE may use it.
    EXPECT_TRUE(packet.setProperty("destination", QVariant::fromValue<quint16>(0x0102)));
    EXPECT_EQ(packet.property("destination").value<quint16>(), 0x0102);
    EXPECT_EQ(packet.property("sequence").value<uchar>(), 0x0F);
    EXPECT_TRUE(packet.property("encrypted").toBool());
}

TEST(VyHalPacketTest, CopyKeepsAllFieldsAndReservedBitsButNoParent)
{
    QObject owner;
    // Declared after its owner so that it is destroyed first and leaves the owner's child list;
    // otherwise the owner would try to delete an object on the stack.
    VyHalPacket original(&owner);
    original.setFrameControl(0x0A);
    original.setDstPort(3);
    original.setSrcPort(2);
    original.setDestination(7);
    original.setSource(9);
    original.setPayload("abc", kKey);

    const VyHalPacket copy(original);
    EXPECT_EQ(copy.serialize(), original.serialize());
    EXPECT_EQ(copy.parent(), nullptr);

    VyHalPacket assigned;
    assigned = original;
    EXPECT_EQ(assigned.serialize(), original.serialize());
}

TEST(VyHalPacketTest, ParseIsTheInverseOfSerialize)
{
    VyHalPacket packet;
    // 0x5A holds sequence 5, the reserved bit 3 and the FF flag, but not the encrypted bit, so the
    // payload stays plain. The reserved bit must survive the trip too.
    packet.setFrameControl(0x5A);
    packet.setDstPort(2);
    packet.setSrcPort(1);
    packet.setDestination(0x1234);
    packet.setSource(0x0005);
    packet.setPayload(hexBytes("01000034 12"), kKey);
    const QByteArray wire = packet.serialize();

    VyHalPacket parsed;
    ASSERT_TRUE(parsed.parse(wire.constData(), wire.size()));
    EXPECT_EQ(parsed.serialize(), wire);
    EXPECT_EQ(parsed.frameControl(), 0x5A);
    EXPECT_EQ(parsed.dstPort(), 2);
    EXPECT_EQ(parsed.srcPort(), 1);
    EXPECT_EQ(parsed.destination(), 0x1234);
    EXPECT_EQ(parsed.source(), 0x0005);
}

TEST(VyHalPacketTest, ParseRejectsShortAndOversizedFramesAndKeepsThePacket)
{
    const QByteArray big(VyHalPacket::MaxFrameSize + 1, '\x11');
    const QByteArray biggest(VyHalPacket::MaxFrameSize, '\x22');
    struct Case {
        QByteArray frame;
        bool accepted;
        int payloadSize;
    };
    // Six bytes are the smallest valid frame, a header with no payload; an accepted frame's
    // payload is its size minus 6.
    const Case cases[] = {
        {QByteArray(), false, 0},
        {hexBytes("00"), false, 0},
        {hexBytes("0012FFFF05"), false, 0},
        {hexBytes("0012FFFF0500"), true, 0},
        {biggest, true, VyHalPacket::MaxFrameSize - 6},
        // Never read as its low length byte (which would be 0).
        {QByteArray(256, '\x33'), false, 0},
        {big, false, 0},
    };
    for (const Case &c : cases) {
        VyHalPacket packet;
        // A marker unlike the default FFFF: if it is still there after a refusal, parse() did not
        // write a partial header.
        packet.setDestination(0x4242);
        EXPECT_EQ(packet.parse(c.frame.constData(), c.frame.size()), c.accepted) << c.frame.size();
        if (c.accepted)
            EXPECT_EQ(packet.payload().size(), c.payloadSize);
        else
            EXPECT_EQ(packet.destination(), 0x4242);
    }
    VyHalPacket packet;
    EXPECT_FALSE(packet.parse(nullptr, 10));
}

TEST(VyHalPacketTest, Rc4MatchesPublishedVectors)
{
    EXPECT_EQ(rc4("Key", "Plaintext"), hexBytes("BBF316E8D940AF0AD3"));
    EXPECT_EQ(rc4("Wiki", "pedia"), hexBytes("1021BF0420"));
    EXPECT_EQ(rc4("Secret", "Attack at dawn"), hexBytes("459448701A190F4FA514250A38D4"));

    // The 8-byte key form used on the wire.
    const VyHalKey key{{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    QByteArray data = hexBytes("0123456789ABCDEF");
    rc4Crypt(key, data);
    EXPECT_EQ(data, hexBytes("75B7878099E0C596"));
    // RC4 XORs the data with a key stream, so a second pass with the same key brings back the
    // plain bytes. That also shows that both functions produce the same stream.
    rc4CryptBuffer(reinterpret_cast<quint8 *>(data.data()), data.size(), key);
    EXPECT_EQ(data, hexBytes("0123456789ABCDEF"));

    QByteArray empty;
    rc4Crypt(key, empty);
    EXPECT_TRUE(empty.isEmpty());
    // A null pointer is allowed as long as the length is 0.
    rc4CryptBuffer(nullptr, 0, key);
}

// The 58-byte limit applies only while the encrypted flag is set, so the clear packet at the end
// takes 200 bytes.
TEST(VyHalPacketTest, SetPayloadEnciphersUpTo58BytesOnly)
{
    const QByteArray plain58(58, 'p');
    VyHalPacket packet;
    packet.setEncrypted(true);
    ASSERT_TRUE(packet.setPayload(plain58, kKey));
    EXPECT_NE(packet.payload(), plain58);
    EXPECT_TRUE(packet.encrypted());

    // The same payload and key give the same ciphertext every time.
    VyHalPacket other;
    other.setEncrypted(true);
    other.setPayload(plain58, kKey);
    EXPECT_EQ(other.payload(), packet.payload());

    ASSERT_TRUE(packet.decrypt(kKey));
    EXPECT_EQ(packet.payload(), plain58);
    EXPECT_FALSE(packet.encrypted());

    VyHalPacket tooBig;
    tooBig.setEncrypted(true);
    // False does not mean that nothing changed: the packet now holds the 59 bytes as plain text,
    // so callers have to look at the result.
    EXPECT_FALSE(tooBig.setPayload(QByteArray(59, 'p'), kKey));
    EXPECT_EQ(tooBig.payload(), QByteArray(59, 'p'));

    VyHalPacket empty;
    empty.setEncrypted(true);
    // With nothing to encipher the call still succeeds and the flag stays on.
    EXPECT_TRUE(empty.setPayload(QByteArray(), kKey));
    EXPECT_TRUE(empty.payload().isEmpty());
    EXPECT_TRUE(empty.encrypted());

    VyHalPacket clear;
    EXPECT_TRUE(clear.setPayload(QByteArray(200, 'c'), kKey));
    EXPECT_EQ(clear.payload(), QByteArray(200, 'c'));
}

TEST(VyHalPacketTest, EncryptAndDecryptFollowTheFlag)
{
    VyHalPacket packet;
    packet.setPayload("hello", kKey);
    ASSERT_TRUE(packet.encrypt(kKey));
    EXPECT_TRUE(packet.encrypted());
    EXPECT_NE(packet.payload(), QByteArray("hello"));
    // Refusing is needed because a second RC4 pass with the same key would turn the payload back
    // into plain text while the flag said otherwise.
    EXPECT_FALSE(packet.encrypt(kKey)) << "already enciphered";

    VyHalPacket viaSetPayload;
    viaSetPayload.setEncrypted(true);
    viaSetPayload.setPayload("hello", kKey);
    // Setting the flag before setPayload() and calling encrypt() after it are two routes to the
    // same ciphertext.
    EXPECT_EQ(viaSetPayload.payload(), packet.payload());

    EXPECT_TRUE(packet.decrypt(kKey));
    EXPECT_EQ(packet.payload(), QByteArray("hello"));
    // True here means that the payload is plain afterwards, not that work was done, so decrypt()
    // can be called on packets of either kind.
    EXPECT_TRUE(packet.decrypt(kKey)) << "without the flag nothing changes";
    EXPECT_EQ(packet.payload(), QByteArray("hello"));

    VyHalPacket big;
    big.setPayload(QByteArray(59, 'b'), kKey);
    // Over the limit encrypt() leaves the flag off, so it still matches the plain payload.
    EXPECT_FALSE(big.encrypt(kKey));
    EXPECT_FALSE(big.encrypted());
}

TEST(VyHalPacketTest, KeyFromTextTakesPrintableTextOrHex)
{
    struct Case {
        QString text;
        bool accepted;
        QByteArray bytes;
    };
    // Eight printable characters are the key bytes themselves; otherwise 16 hex digits, in either
    // case and with spaces between, give 8 bytes. So "abcdefab" is text, though each character is
    // also a hex digit.
    const Case cases[] = {
        {"12345678", true, "12345678"},
        {"0123456789abcdef", true, hexBytes("0123456789ABCDEF")},
        {"01 23 45 67 89 AB CD EF", true, hexBytes("0123456789ABCDEF")},
        {"abcdefab", true, "abcdefab"}, // 8 printable characters win over hex
        {"abcdefg", false, {}},
        {"ghijklmnopqrstuv", false, {}},
        {QString(), false, {}},
        {QString::fromLatin1("1234567\x0b"), false, {}},
    };
    for (const Case &c : cases) {
        VyHalKey key;
        // The filler shows that a refused text leaves the caller's key untouched, with no
        // half-converted bytes in it.
        key.fill(0xEE);
        EXPECT_EQ(keyFromText(c.text, key), c.accepted) << c.text.toStdString();
        const QByteArray got(reinterpret_cast<const char *>(key.data()), int(key.size()));
        EXPECT_EQ(got, c.accepted ? c.bytes : QByteArray(8, '\xEE')) << c.text.toStdString();
    }
}

// One unprintable byte, such as 00, switches the whole key to upper-case hex. A vertical tab still
// counts as text here, while keyFromText() turns it down, so such a key does not survive the way
// there and back.
TEST(VyHalPacketTest, KeyToTextShowsPrintableKeysAsText)
{
    EXPECT_EQ(keyToText(kKey), QStringLiteral("12345678"));
    const VyHalKey withZero{{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x6F, 0x70}};
    EXPECT_EQ(keyToText(withZero), QStringLiteral("001A2B3C4D5E6F70"));
    const VyHalKey withVerticalTab{{'a', 'b', 'c', 'd', 'e', 'f', 'g', 0x0B}};
    EXPECT_EQ(keyToText(withVerticalTab), QString::fromLatin1("abcdefg\x0b"));
}

TEST(VyHalPacketTest, DumpShowsHeaderAndWirePayloadButNeverTheKey)
{
    VyHalPacket packet;
    packet.setSequence(0xA);
    // The flags are added to the current value so that the sequence set before is kept; with the
    // encrypted bit the byte becomes A7.
    packet.setFrameControl(packet.frameControl() | VyHalPacket::FcfFF | VyHalPacket::FcfWack);
    packet.setEncrypted(true);
    packet.setDstPort(1);
    packet.setSrcPort(2);
    packet.setDestination(0x12AB);
    // Comes after setEncrypted(), so the packet stores ciphertext, and those two bytes are what
    // the dump must show. The source is never set and keeps FFFF, printed as "bcst".
    packet.setPayload("hi", kKey);
    const QByteArray wirePayload = packet.payload();

    const QString expected = QStringLiteral("VY Packet:\n"
                                            "  FCF:\n"
                                            "    SEQ   ---a----\n"
                                            "    CRYPT -----1--\n"
                                            "    FF    ------1-\n"
                                            "    ACK   -------1\n"
                                            "  DPT: 1\n"
                                            "  SPT: 2\n"
                                            "  DST:   12ABh\n"
                                            "  SRC:   bcst\n"
                                            "  DAT: ") +
                             QString::fromLatin1(wirePayload.toHex().toUpper()) + QStringLiteral(" (2 bytes;)");
    const QString text = dumpText(packet);
    EXPECT_EQ(text, expected);
    EXPECT_FALSE(text.contains(QStringLiteral("12345678")));
    EXPECT_FALSE(text.contains(QStringLiteral("3132333435363738")));
}
