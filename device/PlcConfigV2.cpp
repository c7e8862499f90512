/*
 * Fills, prints, packs and unpacks the short record, which has no radio words. Header, Address and
 * ASMBin sit at byte offsets 0, 2 and 4 in both serialize and parse, and the two must stay in
 * step.
 */
#include "PlcConfigV2.h"

#include "VyDeviceProtocol.h"

namespace CFG_V2 {

VYC_RFPLCCONFIG::VYC_RFPLCCONFIG(QObject *parent) : RFConfStruct(parent)
{
    setDefaults();
}

void VYC_RFPLCCONFIG::setDefaults()
{
    // Keeps bit 15 and sets id 2, mcuid 1, iface 1, lang 1 and transport 0.
    Header = quint16((Header & 0x8000) | 0x0492);
    Address = 0;
    ASMBin = 0;
}

QString VYC_RFPLCCONFIG::dump(int indent) const
{
    const QString in(qMax(0, indent), QLatin1Char(' '));
    QString text = QStringLiteral("%1Header:\n").arg(in);
    const struct
    {
        const char *name;
        unsigned value;
    } items[] = {{"id", id()}, {"mcuid", mcuid()}, {"iface", iface()}, {"lang", lang()}, {"transport", transport()}};
    // The first arg call fills both %1 places, which doubles the indent of the lines under Header.
    for (const auto &item : items)
        text += QStringLiteral("%1%1.%2\t%3\n").arg(in, QLatin1String(item.name)).arg(item.value);
    text += QStringLiteral("%1Address:\t%2\n").arg(in).arg(Address);
    text += QStringLiteral("%1ASMBin:\t%2\n").arg(in).arg(ASMBin);
    return text;
}

QByteArray VYC_RFPLCCONFIG::serialize() const
{
    QByteArray bytes;
    bytes.append(char(Header & 0xFF)).append(char(Header >> 8));
    bytes.append(char(Address & 0xFF)).append(char(Address >> 8));
    bytes.append(VyDevice::u32Bytes(ASMBin));
    return bytes;
}

bool VYC_RFPLCCONFIG::parse(const QByteArray &data)
{
    // Short data is refused before a field changes; a longer buffer is read up to its eighth byte.
    if (data.size() < Size)
        return false;
    const char *p = data.constData();
    Header = VyDevice::readU16(p);
    Address = VyDevice::readU16(p + 2);
    ASMBin = VyDevice::readU32(p + 4);
    return true;
}

} // namespace CFG_V2
