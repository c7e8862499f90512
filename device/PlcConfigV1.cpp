/*
 * Fills, prints, packs and unpacks the record that has radio settings. Its state is five raw
 * words: dump reads the packed ones through the bit field getters, while serialize and parse move
 * the words to and from bytes in the same order, so a layout change has to be made in both.
 */
#include "PlcConfigV1.h"

#include "VyDeviceProtocol.h"

namespace CFG_V1 {

namespace {

QString groupLine(const QString &indent, const char *name)
{
    return QStringLiteral("%1%2:\n").arg(indent, QLatin1String(name));
}

QString itemLine(const QString &indent, const char *name, unsigned value)
{
    // %1 stands twice, so the indent is doubled: with indent 2 the id line is four spaces, ".id",
    // a tab and the value.
    return QStringLiteral("%1%1.%2\t%3\n").arg(indent, QLatin1String(name)).arg(value);
}

QString fieldLine(const QString &indent, const char *name, unsigned value)
{
    return QStringLiteral("%1%2:\t%3\n").arg(indent, QLatin1String(name)).arg(value);
}

} // namespace

VYC_RFPLCCONFIG::VYC_RFPLCCONFIG(QObject *parent) : RFConfStruct(parent)
{
    setDefaults();
}

void VYC_RFPLCCONFIG::setDefaults()
{
    // Bit 15 is kept; the other bits become id 1, mcuid 3, iface 1, lang 1 and transport 1.
    Header = quint16((Header & 0x8000) | 0x14B1);
    Address = 0;
    RFreq = 0x216276;
    // Gives speed 5, power 4, channel 0, with init and remote set; bits 17-31 are kept.
    RFlags = (RFlags & ~0x1FFFFu) | 0x18025u;
    ASMBin = 0;
}

void VYC_RFPLCCONFIG::setRadioFlags(unsigned speed, unsigned power, unsigned channel, bool init, bool remote)
{
    // Masking before the shift keeps an oversized value out of the next field: channel 256 becomes
    // 0 and does not set the init bit.
    quint32 flags = (speed & 0x07) | (power & 0x0F) << 3 | (channel & 0xFF) << 7;
    if (init)
        flags |= 1u << 15;
    if (remote)
        flags |= 1u << 16;
    RFlags = (RFlags & ~0x1FFFFu) | flags;
}

QString VYC_RFPLCCONFIG::dump(int indent) const
{
    const QString in(qMax(0, indent), QLatin1Char(' '));
    return groupLine(in, "Header") + itemLine(in, "id", id()) + itemLine(in, "mcuid", mcuid()) +
           itemLine(in, "iface", iface()) + itemLine(in, "lang", lang()) + itemLine(in, "transport", transport()) +
           fieldLine(in, "Address", Address) + fieldLine(in, "RFreq", RFreq) + groupLine(in, "RFlags") +
           itemLine(in, "speed", speed()) + itemLine(in, "power", power()) + itemLine(in, "channel", channel()) +
           itemLine(in, "init", init()) + itemLine(in, "remote", remote()) + fieldLine(in, "ASMBin", ASMBin);
}

QByteArray VYC_RFPLCCONFIG::serialize() const
{
    QByteArray bytes;
    // Low byte first: 0x14B1 goes out as B1 14.
    bytes.append(char(Header & 0xFF)).append(char(Header >> 8));
    bytes.append(char(Address & 0xFF)).append(char(Address >> 8));
    bytes.append(VyDevice::u32Bytes(RFreq));
    bytes.append(VyDevice::u32Bytes(RFlags));
    bytes.append(VyDevice::u32Bytes(ASMBin));
    return bytes;
}

bool VYC_RFPLCCONFIG::parse(const QByteArray &data)
{
    // Checked before the first assignment, so short data leaves the record unchanged; bytes past
    // the first 16 are ignored.
    if (data.size() < Size)
        return false;
    const char *p = data.constData();
    Header = VyDevice::readU16(p);
    Address = VyDevice::readU16(p + 2);
    RFreq = VyDevice::readU32(p + 4);
    RFlags = VyDevice::readU32(p + 8);
    ASMBin = VyDevice::readU32(p + 12);
    return true;
}

} // namespace CFG_V1
