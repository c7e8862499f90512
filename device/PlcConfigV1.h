/*
 * Holds the record as raw words and decodes the bit fields when a getter is called, so a value set
 * by parse, setDefaults or direct assignment shows at once. No decoded value is cached, and the
 * words have no change signal.
 */
#pragma once

// Version 1 of the device configuration record (16 bytes, little-endian):
// Header, Address, RFreq, RFlags, ASMBin. Devices with a configurable radio.

#include <QByteArray>
#include <QObject>
#include <QString>

namespace CFG_V1 {

// The operations a record offers whatever its fields are. Being a QObject, a record cannot be
// copied, so it is passed by pointer or reference.
class RFConfStruct : public QObject
{
    Q_OBJECT

public:
    explicit RFConfStruct(QObject *parent = nullptr) : QObject(parent) {}

    virtual void setDefaults() = 0;
    virtual QString dump(int indent) const = 0;
    virtual QByteArray serialize() const = 0;
    // False when the data is too short for a record.
    virtual bool parse(const QByteArray &data) = 0;
};

class VYC_RFPLCCONFIG : public RFConfStruct
{
    Q_OBJECT

public:
    // 2 + 2 + 4 + 4 + 4 bytes, the least that parse accepts.
    static constexpr int Size = 16;

    explicit VYC_RFPLCCONFIG(QObject *parent = nullptr);

    void setDefaults() override;
    QString dump(int indent) const override;
    QByteArray serialize() const override;
    bool parse(const QByteArray &data) override;

    // Header bit fields.
    unsigned id() const { return Header & 0x0F; }
    unsigned mcuid() const { return (Header >> 4) & 0x07; }
    unsigned iface() const { return (Header >> 7) & 0x07; }
    unsigned lang() const { return (Header >> 10) & 0x03; }
    unsigned transport() const { return (Header >> 12) & 0x07; }
    // RFlags bit fields.
    unsigned speed() const { return RFlags & 0x07; }
    unsigned power() const { return (RFlags >> 3) & 0x0F; }
    unsigned channel() const { return (RFlags >> 7) & 0xFF; }
    bool init() const { return RFlags & (1u << 15); }
    bool remote() const { return RFlags & (1u << 16); }
    // Sets RFlags bits 0-16; bits 17-31 stay.
    void setRadioFlags(unsigned speed, unsigned power, unsigned channel, bool init, bool remote);

    // Bit 15 has no getter; setDefaults carries it over.
    quint16 Header = 0;
    quint16 Address = 0;
    quint32 RFreq = 0;
    quint32 RFlags = 0;
    quint32 ASMBin = 0;
};

} // namespace CFG_V1
