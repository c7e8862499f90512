#pragma once

#include "UARTCommunicator.h"

#include <QByteArray>
#include <QVector>

// Cuts the bytes received on an RS485 line into frames (see
// UARTCommunicator::frame). Bytes before a start byte and frames whose sum
// is wrong are dropped whole; a frame not yet complete stays in the buffer
// for the next read, so what is kept is never longer than one frame.
class UARTFrameParser
{
public:
    // The longest frame: start byte, length, address, payload, sum.
    static constexpr int MaxFrameSize = UARTCommunicator::MaxPayload + 4;

    // The 8-bit sum that closes a frame, of everything before it.
    static quint8 sum(const char *data, int length);

    // Takes the first complete, well-formed frame off the front of `buffer`
    // into `message`, dropping what comes before it (the count is added to
    // `*dropped`). Returns false when no complete frame is left; `buffer` is
    // then empty or a start byte and fewer bytes than its frame needs.
    static bool takeFrame(QByteArray &buffer, UARTMessage *message, int *dropped = nullptr);

    // Every complete frame of `buffer`, in order; the rest stays in it.
    static QVector<UARTMessage> takeFrames(QByteArray &buffer, int *dropped = nullptr);
};
