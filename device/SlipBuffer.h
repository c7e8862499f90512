#pragma once

#include <QByteArray>
#include <QObject>

// SLIP framing of device packets on byte streams, with an optional 8-bit
// additive sum (called crc8 here, although it is a plain sum) escaped before
// the closing END.
class SlipBuffer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(SLIP_STATE state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool crc8 READ crc8 WRITE setCrc8 NOTIFY crc8Changed)

public:
    enum SLIP_STATE {
        SLIP_INIT = 0,  // outside a frame, waiting for END
        SLIP_INPKT = 1, // inside a frame
        SLIP_INESC = 2, // the previous byte was ESC
    };
    Q_ENUM(SLIP_STATE)

    static constexpr quint8 End = 0xC0;
    static constexpr quint8 Esc = 0xDB;
    static constexpr quint8 EscEnd = 0xDC;
    static constexpr quint8 EscEsc = 0xDD;

    // Longest packet a frame may carry; a frame growing beyond it (plus the
    // sum byte) is dropped, told by frameTooLong, and the decoder waits for
    // the next END.
    static constexpr int MaxPacketSize = 255;

    explicit SlipBuffer(QObject *parent = nullptr);

    SLIP_STATE state() const { return m_state; }
    bool crc8() const { return m_crc8; }
    void setCrc8(bool on);

    QByteArray encode(const QByteArray &packet) const;

signals:
    void stateChanged(SlipBuffer::SLIP_STATE st);
    void crc8Changed(bool on);
    void pktReady(QByteArray pkt);
    // A frame grew beyond MaxPacketSize (and the sum byte) and was dropped.
    void frameTooLong();

public slots:
    void reset();
    void decode(const QByteArray &data);

private:
    void decodeByte(quint8 byte);
    void deliverFrame();
    void appendByte(quint8 byte);
    void setState(SLIP_STATE st);
    int capacity() const { return MaxPacketSize + (m_crc8 ? 1 : 0); }

    bool m_crc8 = false;
    QByteArray m_buffer;
    SLIP_STATE m_state = SLIP_INIT;
};

void slipAppendEscaped(quint8 byte, QByteArray &out);
quint8 slipSum(const QByteArray &data);
