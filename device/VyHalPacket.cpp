/*
 * Holds one device packet, converts it to and from wire bytes and runs the cipher over its
 * payload. The encrypted flag in the frame control byte ties these together: setPayload enciphers
 * only when the flag is already set, encrypt sets it and decrypt clears it. RC4 is its own
 * inverse, so one routine serves both directions. Further helpers turn keys into text and back and
 * dump a packet for debugging.
 */
#include "VyHalPacket.h"

#include "Rc4Cipher.h"

#include <QDebugStateSaver>

namespace {

QString addressText(quint16 address)
{
    if (address == VyHalPacket::Broadcast)
        return QStringLiteral("bcst");
    return QStringLiteral("%1").arg(address, 4, 16, QLatin1Char('0')).toUpper() + QLatin1Char('h');
}

bool acceptedAsKeyText(QChar c)
{
    const ushort u = c.unicode();
    return u == 9 || u == 10 || u == 13 || (u >= 32 && u <= 126);
}

bool shownAsKeyText(quint8 b)
{
    return (b >= 9 && b <= 13) || (b >= 32 && b <= 126);
}

} // namespace

VyHalPacket::VyHalPacket(QObject *parent)
    : QObject(parent)
{
}

VyHalPacket::VyHalPacket(const VyHalPacket &other)
    : QObject(nullptr)
    , m_fcf(other.m_fcf)
    , m_destination(other.m_destination)
    , m_source(other.m_source)
    , m_dstPort(other.m_dstPort)
    , m_srcPort(other.m_srcPort)
    , m_payload(other.m_payload)
{
}

VyHalPacket &VyHalPacket::operator=(const VyHalPacket &other)
{
    if (this != &other) {
        m_fcf = other.m_fcf;
        m_destination = other.m_destination;
        m_source = other.m_source;
        m_dstPort = other.m_dstPort;
        m_srcPort = other.m_srcPort;
        m_payload = other.m_payload;
    }
    return *this;
}

void VyHalPacket::setSequence(uchar value)
{
    // Only the low four bits of value count, and the flags in the low nibble stay: 0x05 with
    // sequence 3 becomes 0x35.
    m_fcf = quint8((m_fcf & 0x0F) | ((value & 0x0F) << 4));
}

void VyHalPacket::setEncrypted(bool on)
{
    // Changes the flag alone and leaves the payload bytes as they are; encrypt() and decrypt()
    // keep the two in step.
    m_fcf = on ? quint8(m_fcf | FcfEncrypted) : quint8(m_fcf & ~FcfEncrypted);
}

void VyHalPacket::setWack(bool on)
{
    m_fcf = on ? quint8(m_fcf | FcfWack) : quint8(m_fcf & ~FcfWack);
}

QByteArray VyHalPacket::serialize() const
{
    QByteArray out(HeaderSize + m_payload.size(), '\0');
    out[0] = char(m_fcf);
    // Destination port 3 and source port 2 give 0x32.
    out[1] = char(quint8((m_dstPort << 4) | (m_srcPort & 0x0F)));
    out[2] = char(m_destination & 0xFF);
    out[3] = char(m_destination >> 8);
    out[4] = char(m_source & 0xFF);
    out[5] = char(m_source >> 8);
    if (!m_payload.isEmpty())
        memcpy(out.data() + HeaderSize, m_payload.constData(), size_t(m_payload.size()));
    return out;
}

bool VyHalPacket::parse(const char *data, int length)
{
    // Checked before any field is written, so a refused frame leaves the packet as it was. A frame
    // of exactly 6 bytes is valid and has an empty payload.
    if (!data || length < HeaderSize || length > MaxFrameSize)
        return false;
    const auto *bytes = reinterpret_cast<const quint8 *>(data);
    m_fcf = bytes[0];
    m_dstPort = bytes[1] >> 4;
    m_srcPort = bytes[1] & 0x0F;
    m_destination = quint16(bytes[2] | (bytes[3] << 8));
    m_source = quint16(bytes[4] | (bytes[5] << 8));
    // Copies the bytes, so the caller may reuse its buffer afterwards.
    m_payload = QByteArray(data + HeaderSize, length - HeaderSize);
    return true;
}

bool VyHalPacket::setPayload(const QByteArray &payload, const VyHalKey &key)
{
    m_payload = payload;
    // The flag must be set before this call for the payload to be enciphered; an empty payload
    // succeeds either way.
    if (!encrypted() || m_payload.isEmpty())
        return true;
    if (m_payload.size() > MaxEncryptedPayload)
        return false;
    rc4Crypt(key, m_payload);
    return true;
}

bool VyHalPacket::encrypt(const VyHalKey &key)
{
    if (m_payload.isEmpty())
        return true;
    // A second RC4 pass with the same key would bring the plain text back, so an enciphered packet
    // is refused. 58 bytes still pass, 59 do not.
    if (m_payload.size() > MaxEncryptedPayload || encrypted())
        return false;
    setEncrypted(true);
    rc4Crypt(key, m_payload);
    return true;
}

bool VyHalPacket::decrypt(const VyHalKey &key)
{
    // A packet without the flag passes unchanged. Clearing the flag keeps a repeated call from
    // enciphering the payload again.
    if (encrypted()) {
        setEncrypted(false);
        rc4Crypt(key, m_payload);
    }
    return true;
}

void rc4Crypt(const VyHalKey &key, QByteArray &data)
{
    if (data.isEmpty())
        return;
    // The non-const data() detaches the array first, so a caller's QByteArray that shares its
    // bytes with the payload keeps the plain text.
    rc4Transform(key.data(), int(key.size()), reinterpret_cast<quint8 *>(data.data()), data.size());
}

void rc4CryptBuffer(quint8 *buffer, int length, const VyHalKey &key)
{
    rc4Transform(key.data(), int(key.size()), buffer, length);
}

bool keyFromText(const QString &text, VyHalKey &key)
{
    const QByteArray latin = text.toLatin1();
    bool printable = true;
    // Looks at the original characters, because toLatin1() replaces those outside Latin-1 and the
    // replacement could pass as printable.
    for (const QChar c : text) {
        if (!acceptedAsKeyText(c)) {
            printable = false;
            break;
        }
    }
    // The text reading wins: "12345678" gives the bytes 0x31 to 0x38. Sixteen hex digits have the
    // wrong size here and go on to the hex reading.
    if (printable && latin.size() == int(key.size())) {
        memcpy(key.data(), latin.constData(), key.size());
        return true;
    }
    const QByteArray decoded = QByteArray::fromHex(latin);
    if (decoded.size() == int(key.size())) {
        memcpy(key.data(), decoded.constData(), key.size());
        return true;
    }
    return false;
}

QString keyToText(const VyHalKey &key)
{
    const QByteArray bytes(reinterpret_cast<const char *>(key.data()), int(key.size()));
    for (const quint8 b : key) {
        // A single byte outside the shown range turns the whole key into 16 upper-case hex digits,
        // never a mix.
        if (!shownAsKeyText(b))
            return QString::fromLatin1(bytes.toHex().toUpper());
    }
    return QString::fromLatin1(bytes);
}

QDebug operator<<(QDebug debug, const VyHalPacket &packet)
{
    // Restores the caller's spacing and quoting settings on return.
    const QDebugStateSaver saver(debug);
    const quint8 fcf = packet.frameControl();
    const QByteArray payload = packet.payload();
    // The dashes mark bit positions in the frame control byte, highest bit on the left; the
    // sequence digit stands for the upper four bits.
    debug.nospace().noquote()
        << "VY Packet:\n"
        << "  FCF:\n"
        << "    SEQ   ---" << QString::number(packet.sequence(), 16) << "----\n"
        << "    CRYPT -----" << ((fcf >> 2) & 1) << "--\n"
        << "    FF    ------" << ((fcf >> 1) & 1) << "-\n"
        << "    ACK   -------" << (fcf & 1) << "\n"
        << "  DPT: " << int(packet.dstPort()) << "\n"
        << "  SPT: " << int(packet.srcPort()) << "\n"
        << "  DST:   " << addressText(packet.destination()) << "\n"
        << "  SRC:   " << addressText(packet.source()) << "\n"
        << "  DAT: " << QString::fromLatin1(payload.toHex().toUpper())
        << " (" << payload.size() << " bytes;" << ")";
    return debug;
}
