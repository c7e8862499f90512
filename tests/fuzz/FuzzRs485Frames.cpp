// Fuzz target: the bytes an RS485 line delivers to the firmware updater, cut
// into reads at points the input chooses, through the frame parser that
// UARTCommunicator runs on every read.
//
// Input: one byte whose low three bits give how many read lengths follow,
// those lengths (used in turn; 0 reads one byte), then the line's bytes.
// Without lengths every byte is a read of its own.

#include "QtFuzzSupport.h"
#include "UARTCommunicator.h"
#include "UARTFrameParser.h"

#include <QVector>

namespace {

bool sameFrames(const QVector<UARTMessage> &a, const QVector<UARTMessage> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].address != b[i].address || a[i].payload != b[i].payload)
            return false;
    }
    return true;
}

// What the parser may keep between reads: nothing, or a start byte and less
// than the frame its length byte announces.
bool keptIsPartialFrame(const QByteArray &kept)
{
    if (kept.isEmpty())
        return true;
    if (kept.size() >= UARTFrameParser::MaxFrameSize || kept.at(0) != UARTCommunicator::StartByte)
        return false;
    return kept.size() < 4 || kept.size() < quint8(kept.at(1)) + 4;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startQtApplication("fuzz_rs485_frames");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t splitCount = data[0] & 0x07;
    if (size < 1 + splitCount)
        return 0;
    const uint8_t *splits = data + 1;
    const QByteArray line = fuzz::bytes(data + 1 + splitCount, size - 1 - splitCount);

    // All at once.
    QByteArray whole = line;
    int wholeDropped = 0;
    const QVector<UARTMessage> frames = UARTFrameParser::takeFrames(whole, &wholeDropped);
    fuzz::require(keptIsPartialFrame(whole));

    // In reads, the parser running after each one as the communicator does.
    QByteArray buffer;
    QVector<UARTMessage> pieceFrames;
    int pieceDropped = 0;
    int offset = 0;
    size_t nextSplit = 0;
    while (offset < line.size()) {
        int length = 1;
        if (splitCount > 0) {
            length = qMax(1, int(splits[nextSplit]));
            nextSplit = (nextSplit + 1) % splitCount;
        }
        buffer.append(line.mid(offset, length));
        offset += length;
        pieceFrames += UARTFrameParser::takeFrames(buffer, &pieceDropped);
        fuzz::require(keptIsPartialFrame(buffer));
    }
    fuzz::require(sameFrames(frames, pieceFrames));
    fuzz::require(buffer == whole);
    fuzz::require(wholeDropped == pieceDropped);

    // Every byte is a frame's, dropped or kept.
    int framed = 0;
    for (const UARTMessage &message : frames) {
        fuzz::require(message.payload.size() <= UARTCommunicator::MaxPayload);
        framed += message.payload.size() + 4;

        // A frame received is one the communicator would send, and reads back
        // as itself.
        QByteArray again = UARTCommunicator::frame(message.address, message.payload);
        fuzz::require(again.size() == message.payload.size() + 4);
        int dropped = 0;
        const QVector<UARTMessage> back = UARTFrameParser::takeFrames(again, &dropped);
        fuzz::require(back.size() == 1 && dropped == 0 && again.isEmpty());
        fuzz::require(back[0].address == message.address && back[0].payload == message.payload);
    }
    fuzz::require(framed + wholeDropped + whole.size() == line.size());
    return 0;
}
