/*
 * Keeps the short record in three public words, with getters that cut the bit fields out of Header
 * when called. The Header layout is the same as in CFG_V1, but here ASMBin follows Address
 * directly.
 */
#pragma once

// Version 2 of the device configuration record (8 bytes, little-endian):
// Header, Address, ASMBin. Devices with only an address to configure.

#include <QByteArray>
#include <QObject>
#include <QString>

namespace CFG_V2 {

// A type of its own, unrelated to CFG_V1::RFConfStruct, so a pointer to one cannot hold the other
// version's record.
class RFConfStruct : public QObject
{
    Q_OBJECT

public:
    explicit RFConfStruct(QObject *parent = nullptr) : QObject(parent) {}

    virtual void setDefaults() = 0;
    virtual QString dump(int indent) const = 0;
    virtual QByteArray serialize() const = 0;
    virtual bool parse(const QByteArray &data) = 0;
};

class VYC_RFPLCCONFIG : public RFConfStruct
{
    Q_OBJECT

public:
    // 2 + 2 + 4 bytes.
    static constexpr int Size = 8;

    explicit VYC_RFPLCCONFIG(QObject *parent = nullptr);

    void setDefaults() override;
    QString dump(int indent) const override;
    QByteArray serialize() const override;
    bool parse(const QByteArray &data) override;

    unsigned id() const { return Header & 0x0F; }
    unsigned mcuid() const { return (Header >> 4) & 0x07; }
    unsigned iface() const { return (Header >> 7) & 0x07; }
    unsigned lang() const { return (Header >> 10) & 0x03; }
    unsigned transport() const { return (Header >> 12) & 0x07; }

    // Bit 15 is outside the getters and survives setDefaults.
    quint16 Header = 0;
    quint16 Address = 0;
    quint32 ASMBin = 0;
};

} // namespace CFG_V2
