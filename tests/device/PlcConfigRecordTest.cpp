// Configuration records of both versions: defaults, bytes, parsing, dumps.
#include "PlcConfigNames.h"
#include "PlcConfigV1.h"
#include "PlcConfigV2.h"

#include <gtest/gtest.h>

namespace {
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}
} // namespace

TEST(PlcConfigRecordTest, DefaultsSerialise)
{
    // Fields are stored low byte first: b114 is the header 0x14B1, then come a 2-byte address, the
    // frequency 0x00216276, the flags 0x00018025 and a 4-byte ASMBin, 16 bytes in all. Version 2
    // has no radio fields and takes 8.
    EXPECT_EQ(CFG_V1::VYC_RFPLCCONFIG().serialize(), hex("b1140000766221002580010000000000"));
    EXPECT_EQ(CFG_V2::VYC_RFPLCCONFIG().serialize(), hex("9204000000000000"));
}

TEST(PlcConfigRecordTest, ParseTable)
{
    // A record needs its full size and ignores bytes beyond it. The header's version is not
    // checked, so a version 1 record accepts a version 2 header, and choosing the record type is
    // up to the caller.
    const struct
    {
        int version;
        const char *bytes;
        bool ok;
        const char *reserialised; // what the record holds afterwards
    } cases[] = {
        {1, "b1140000766221002580010000000000", true, "b1140000766221002580010000000000"},
        {1, "b11400007662210025800100000000", false, "b1140000766221002580010000000000"}, // 15 bytes
        {1, "b11434127856340001020304650000009999999999", true, "b1143412785634000102030465000000"},
        {1, "9204aa5500000000000000000000000000", true, "9204aa55000000000000000000000000"}, // v2 header
        {2, "92043412e8030000", true, "92043412e8030000"},
        {2, "92043412e80300", false, "9204000000000000"}, // 7 bytes
        {2, "92043412e8030000ffff", true, "92043412e8030000"},
    };
    for (const auto &c : cases) {
        if (c.version == 1) {
            CFG_V1::VYC_RFPLCCONFIG record;
            EXPECT_EQ(record.parse(hex(c.bytes)), c.ok) << c.bytes;
            // Compared after a refused parse too: the record is new in each case, so it must still
            // hold its defaults.
            EXPECT_EQ(record.serialize(), hex(c.reserialised)) << c.bytes;
        } else {
            CFG_V2::VYC_RFPLCCONFIG record;
            EXPECT_EQ(record.parse(hex(c.bytes)), c.ok) << c.bytes;
            EXPECT_EQ(record.serialize(), hex(c.reserialised)) << c.bytes;
        }
    }
}

TEST(PlcConfigRecordTest, DefaultsKeepReservedBits)
{
    // Defaults replace only the bits that have a meaning. Header bit 15 survives, 0x14B1 becoming
    // 0x94B1, and so do flag bits 17 to 31 above the default 0x18025.
    CFG_V1::VYC_RFPLCCONFIG v1;
    v1.Header = 0xFFFF;
    v1.RFlags = 0xFFFFFFFF;
    v1.setDefaults();
    EXPECT_EQ(v1.Header, 0x94B1);
    EXPECT_EQ(v1.RFlags, 0xFFFE0000u | 0x18025u);
    CFG_V2::VYC_RFPLCCONFIG v2;
    v2.Header = 0x8000;
    v2.setDefaults();
    EXPECT_EQ(v2.Header, 0x8492);
}

TEST(PlcConfigRecordTest, RadioFlagsKeepHighBits)
{
    CFG_V1::VYC_RFPLCCONFIG v1;
    v1.RFlags = 0xFFFE0000u;
    // Values too wide for their field are cut, so they cannot spill into the next one: power 20 is
    // 10100 in binary and leaves 4, channel 300 leaves 44.
    v1.setRadioFlags(7, 20, 300, false, true);
    EXPECT_EQ(v1.speed(), 7u);
    EXPECT_EQ(v1.power(), 4u); // low 4 bits of 20
    EXPECT_EQ(v1.channel(), 300u & 0xFF);
    EXPECT_FALSE(v1.init());
    EXPECT_TRUE(v1.remote());
    EXPECT_EQ(v1.RFlags & 0xFFFE0000u, 0xFFFE0000u);
}

TEST(PlcConfigRecordTest, Dumps)
{
    // The argument is the indent in spaces, and the parts of a field get it twice: two for Header,
    // four for .id. With 0 both start at the margin.
    EXPECT_EQ(CFG_V2::VYC_RFPLCCONFIG().dump(2),
              QStringLiteral("  Header:\n    .id\t2\n    .mcuid\t1\n    .iface\t1\n    .lang\t1\n    .transport\t0\n"
                             "  Address:\t0\n  ASMBin:\t0\n"));
    EXPECT_EQ(CFG_V1::VYC_RFPLCCONFIG().dump(0),
              QStringLiteral("Header:\n.id\t1\n.mcuid\t3\n.iface\t1\n.lang\t1\n.transport\t1\nAddress:\t0\n"
                             "RFreq:\t2187894\nRFlags:\n.speed\t5\n.power\t4\n.channel\t0\n.init\t1\n.remote\t1\n"
                             "ASMBin:\t0\n"));
    CFG_V1::VYC_RFPLCCONFIG odd;
    // The dump prints the number itself, so an mcuid beyond the six family names still shows as 7.
    odd.Header = 0x0071; // mcuid 7
    EXPECT_TRUE(odd.dump(0).contains(QStringLiteral(".mcuid\t7\n")));
}

TEST(PlcConfigRecordTest, NamesAndVersions)
{
    // Both ends of the table are guarded: 5 is the last valid index, and -1 and 6 give "Unknown"
    // instead of reading outside it.
    EXPECT_EQ(nameOrUnknown(mcuFamilyNames, -1), QStringLiteral("Unknown"));
    EXPECT_EQ(nameOrUnknown(mcuFamilyNames, 6), QStringLiteral("Unknown"));
    EXPECT_EQ(nameOrUnknown(mcuFamilyNames, 5), QStringLiteral("WB"));
    EXPECT_EQ(configRecordVersion(0x14B1), 1u);
    EXPECT_EQ(configRecordVersion(0x0492), 2u);
    // The version is the low four bits of the header, returned even when no record type matches,
    // as with 15 here.
    EXPECT_EQ(configRecordVersion(0xFFFF), 15u);
}
