/*
 * Turns packets into SLIP frames and rebuilds packets from a byte stream that may arrive in pieces
 * of any size. decode feeds single bytes through a three-state machine whose state and partial
 * frame survive between calls. Each frame needs its own opening END, because a closing END returns
 * the machine to waiting. With the sum on, a frame whose last byte does not match is dropped
 * without a signal.
 */
#include "SlipBuffer.h"

SlipBuffer::SlipBuffer(QObject *parent)
    : QObject(parent)
{
    m_buffer.reserve(MaxPacketSize + 1);
}

void SlipBuffer::setCrc8(bool on)
{
    if (m_crc8 == on)
        return;
    m_crc8 = on;
    emit crc8Changed(on);
}

QByteArray SlipBuffer::encode(const QByteArray &packet) const
{
    QByteArray frame;
    frame.reserve(packet.size() + 6);
    frame.append(char(End));
    quint8 sum = 0;
    for (const char c : packet) {
        // The sum covers the packet before escaping and wraps at 256: hex F0 and 20 give 10.
        sum = quint8(sum + quint8(c));
        slipAppendEscaped(quint8(c), frame);
    }
    if (m_crc8)
        slipAppendEscaped(sum, frame);
    frame.append(char(End));
    return frame;
}

void SlipBuffer::reset()
{
    m_buffer.clear();
    if (m_state != SLIP_INIT)
        setState(SLIP_INIT);
}

void SlipBuffer::decode(const QByteArray &data)
{
    for (const char c : data)
        decodeByte(quint8(c));
}

void SlipBuffer::setState(SLIP_STATE st)
{
    m_state = st;
    emit stateChanged(st);
}

void SlipBuffer::appendByte(quint8 byte)
{
    if (m_buffer.size() >= capacity()) {
        // Longer than any packet: drop it and wait for the next END.
        m_buffer.clear();
        setState(SLIP_INIT);
        emit frameTooLong();
        return;
    }
    m_buffer.append(char(byte));
}

void SlipBuffer::decodeByte(quint8 byte)
{
    switch (m_state) {
    case SLIP_INIT:
        if (byte == End) {
            m_buffer.clear();
            setState(SLIP_INPKT);
        }
        break;
    case SLIP_INPKT:
        if (byte == End) {
            if (m_buffer.isEmpty()) {
                // An END with nothing collected counts as another opening one. When a dropped
                // frame's closing END was taken for an opening, the next frame's real END lands
                // here and its data still decodes.
                setState(SLIP_INPKT);
            } else {
                // The state changes before delivery so that bytes a receiver feeds in from
                // pktReady start outside a frame.
                m_state = SLIP_INIT;
                deliverFrame();
                emit stateChanged(SLIP_INIT);
            }
        } else if (byte == Esc) {
            setState(SLIP_INESC);
        } else {
            appendByte(byte);
        }
        break;
    case SLIP_INESC:
        if (byte == EscEnd || byte == EscEsc) {
            // Leave the escape state before appending: appendByte may switch to SLIP_INIT on
            // overflow, and a later setState here would undo that.
            setState(SLIP_INPKT);
            appendByte(byte == EscEnd ? End : Esc);
        } else {
            m_buffer.clear();
            setState(SLIP_INIT);
        }
        break;
    }
}

void SlipBuffer::deliverFrame()
{
    // Take the frame out first: a receiver may feed this buffer again.
    QByteArray frame;
    frame.swap(m_buffer);
    if (!m_crc8) {
        emit pktReady(frame);
        return;
    }
    // A lone byte would be a sum without a packet.
    if (frame.size() < 2)
        return;
    const quint8 expected = quint8(frame.at(frame.size() - 1));
    frame.chop(1);
    if (slipSum(frame) == expected)
        emit pktReady(frame);
}

void slipAppendEscaped(quint8 byte, QByteArray &out)
{
    if (byte == SlipBuffer::End) {
        out.append(char(SlipBuffer::Esc));
        out.append(char(SlipBuffer::EscEnd));
    } else if (byte == SlipBuffer::Esc) {
        out.append(char(SlipBuffer::Esc));
        out.append(char(SlipBuffer::EscEsc));
    } else {
        out.append(char(byte));
    }
}

quint8 slipSum(const QByteArray &data)
{
    quint8 sum = 0;
    for (const char c : data)
        sum = quint8(sum + quint8(c));
    return sum;
}
