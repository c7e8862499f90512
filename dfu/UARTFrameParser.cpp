/*
 * Scans a caller-owned buffer from the front, skipping to a start byte, waiting for the announced
 * length and checking the sum; that buffer is the only state kept between calls, so new bytes must
 * be appended to it.
 */
#include "UARTFrameParser.h"

namespace {

void countDropped(int *dropped, int bytes)
{
    if (dropped)
        *dropped += bytes;
}

} // namespace

quint8 UARTFrameParser::sum(const char *data, int length)
{
    quint8 total = 0;
    // The total wraps modulo 256: bytes 0xF0 and 0x20 give 0x10.
    for (int i = 0; i < length; ++i)
        total = quint8(total + quint8(data[i]));
    return total;
}

bool UARTFrameParser::takeFrame(QByteArray &buffer, UARTMessage *message, int *dropped)
{
    while (!buffer.isEmpty()) {
        if (buffer.at(0) != UARTCommunicator::StartByte) {
            // No byte stuffing: resynchronise on the next start byte.
            const int start = buffer.indexOf(UARTCommunicator::StartByte, 1);
            if (start < 0) {
                countDropped(dropped, buffer.size());
                buffer.clear();
                return false;
            }
            countDropped(dropped, start);
            buffer.remove(0, start);
        }
        if (buffer.size() < 4)
            return false;
        const int length = quint8(buffer.at(1));
        // The length byte counts the payload only: length 5 needs 9 bytes, with the sum at index
        // 8.
        if (buffer.size() < length + 4)
            return false;
        const bool sound = sum(buffer.constData(), length + 3) == quint8(buffer.at(length + 3));
        if (sound) {
            message->address = quint8(buffer.at(2));
            message->payload = buffer.mid(3, length);
        } else {
            countDropped(dropped, length + 4);
        }
        // A frame with a wrong sum goes too, and the loop then tries the bytes behind it.
        buffer.remove(0, length + 4);
        if (sound)
            return true;
    }
    return false;
}

QVector<UARTMessage> UARTFrameParser::takeFrames(QByteArray &buffer, int *dropped)
{
    QVector<UARTMessage> frames;
    UARTMessage message;
    while (takeFrame(buffer, &message, dropped))
        frames.append(message);
    return frames;
}
