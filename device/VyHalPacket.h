#pragma once

#include <QByteArray>
#include <QDebug>
#include <QObject>
#include <QString>

#include <array>

// The 8-byte payload cipher key. The caller owns it; it is never stored in a
// packet, logged or dumped.
using VyHalKey = std::array<quint8, 8>;

// One device packet: a 6-byte header (frame control, ports, destination and
// source address, little-endian) followed by the payload. Only the payload is
// ever enciphered.
class VyHalPacket : public QObject
{
    Q_OBJECT
    Q_PROPERTY(uchar sequence READ sequence WRITE setSequence)
    Q_PROPERTY(bool encrypted READ encrypted WRITE setEncrypted)
    Q_PROPERTY(bool wack READ wack WRITE setWack)
    Q_PROPERTY(quint16 destination READ destination WRITE setDestination)
    Q_PROPERTY(quint16 source READ source WRITE setSource)
    Q_PROPERTY(uchar srcPort READ srcPort WRITE setSrcPort)
    Q_PROPERTY(uchar dstPort READ dstPort WRITE setDstPort)

public:
    static constexpr int HeaderSize = 6;
    // Largest payload that may be enciphered (64 bytes minus the header).
    static constexpr int MaxEncryptedPayload = 58;
    // Receivers count frame lengths in one byte: no valid frame is longer.
    static constexpr int MaxFrameSize = 255;
    static constexpr quint16 Broadcast = 0xFFFF;

    static constexpr quint8 FcfWack = 0x01;
    static constexpr quint8 FcfFF = 0x02;
    static constexpr quint8 FcfEncrypted = 0x04;

    explicit VyHalPacket(QObject *parent = nullptr);
    // A copy takes the six fields but no QObject parent: a packet value must
    // never be deleted by somebody else's parent.
    VyHalPacket(const VyHalPacket &other);
    VyHalPacket &operator=(const VyHalPacket &other);

    uchar sequence() const { return m_fcf >> 4; }
    void setSequence(uchar value);
    bool encrypted() const { return m_fcf & FcfEncrypted; }
    void setEncrypted(bool on);
    bool wack() const { return m_fcf & FcfWack; }
    void setWack(bool on);
    quint16 destination() const { return m_destination; }
    void setDestination(quint16 value) { m_destination = value; }
    quint16 source() const { return m_source; }
    void setSource(quint16 value) { m_source = value; }
    uchar srcPort() const { return m_srcPort; }
    void setSrcPort(uchar value) { m_srcPort = value & 0x0F; }
    uchar dstPort() const { return m_dstPort; }
    void setDstPort(uchar value) { m_dstPort = value & 0x0F; }

    // The whole frame control byte, reserved bits included.
    quint8 frameControl() const { return m_fcf; }
    void setFrameControl(quint8 value) { m_fcf = value; }

    QByteArray payload() const { return m_payload; }

    QByteArray serialize() const;
    // Takes the header and payload from a frame; false (packet unchanged) for
    // frames of 5 bytes or fewer and for frames longer than MaxFrameSize.
    bool parse(const char *data, int length);

    // Stores the payload and, when the encrypted flag is set, enciphers it;
    // false when an enciphered payload would exceed MaxEncryptedPayload.
    bool setPayload(const QByteArray &payload, const VyHalKey &key);
    bool encrypt(const VyHalKey &key);
    bool decrypt(const VyHalKey &key);

private:
    quint8 m_fcf = 0;
    quint16 m_destination = Broadcast;
    quint16 m_source = Broadcast;
    quint8 m_dstPort = 0;
    quint8 m_srcPort = 0;
    QByteArray m_payload;
};

// RC4 with an 8-byte key over the whole array, in place.
void rc4Crypt(const VyHalKey &key, QByteArray &data);
void rc4CryptBuffer(quint8 *buffer, int length, const VyHalKey &key);

// 8 printable characters are the key bytes themselves; otherwise the text
// must spell exactly 8 bytes in hex. On failure the key is left unchanged.
bool keyFromText(const QString &text, VyHalKey &key);
QString keyToText(const VyHalKey &key);

// Debug dump of the header and the payload as it is on the wire.
QDebug operator<<(QDebug debug, const VyHalPacket &packet);
