// Fuzz target: bytes from a device or a TCP peer through the device link's
// SLIP decoder (with and without the sum byte) and every delivered frame
// through the packet parser. Round trips must hold: a decoded frame encodes
// and decodes to itself, and a parsed packet serialises to its frame.

#include "SlipBuffer.h"
#include "VyHalPacket.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void checkPacket(const QByteArray &frame)
{
    VyHalPacket packet;
    if (!packet.parse(frame.constData(), frame.size()))
        return;
    if (packet.serialize() != frame)
        __builtin_trap();
}

void checkSlip(const uint8_t *data, size_t size, bool withSum)
{
    SlipBuffer decoder;
    decoder.setCrc8(withSum);
    std::vector<QByteArray> frames;
    QObject::connect(&decoder, &SlipBuffer::pktReady, [&frames](const QByteArray &frame) { frames.push_back(frame); });
    // In two pieces, as a stream arrives.
    const size_t half = size / 2;
    decoder.decode(QByteArray(reinterpret_cast<const char *>(data), int(half)));
    decoder.decode(QByteArray(reinterpret_cast<const char *>(data) + half, int(size - half)));

    for (const QByteArray &frame : frames) {
        checkPacket(frame);
        SlipBuffer again;
        again.setCrc8(withSum);
        std::vector<QByteArray> echoed;
        QObject::connect(&again, &SlipBuffer::pktReady, [&echoed](const QByteArray &f) { echoed.push_back(f); });
        again.decode(again.encode(frame));
        if (echoed.size() != 1 || echoed.front() != frame)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    checkSlip(data, size, false);
    checkSlip(data, size, true);
    checkPacket(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    return 0;
}
