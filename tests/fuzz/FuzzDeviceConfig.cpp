// Fuzz target: what a device answers about its configuration. The record
// read from it (both versions) and the reply-length table that decides
// whether a control reply is taken, with the small readers of reply bytes.
//
// The chunks of a record are put together by the main window; this target
// stays below it, on the records and the table.

#include "PlcConfigV1.h"
#include "PlcConfigV2.h"
#include "QtFuzzSupport.h"
#include "VyDeviceProtocol.h"

namespace {

bool sameV1(const CFG_V1::VYC_RFPLCCONFIG &a, const CFG_V1::VYC_RFPLCCONFIG &b)
{
    return a.Header == b.Header && a.Address == b.Address && a.RFreq == b.RFreq && a.RFlags == b.RFlags &&
           a.ASMBin == b.ASMBin;
}

bool sameV2(const CFG_V2::VYC_RFPLCCONFIG &a, const CFG_V2::VYC_RFPLCCONFIG &b)
{
    return a.Header == b.Header && a.Address == b.Address && a.ASMBin == b.ASMBin;
}

void checkRecordV1(const QByteArray &record)
{
    CFG_V1::VYC_RFPLCCONFIG config;
    CFG_V1::VYC_RFPLCCONFIG defaults;
    if (!config.parse(record)) {
        // Too short: refused, and the record keeps what it had.
        fuzz::require(record.size() < CFG_V1::VYC_RFPLCCONFIG::Size && sameV1(config, defaults));
        return;
    }
    const QByteArray bytes = config.serialize();
    fuzz::require(bytes == record.left(CFG_V1::VYC_RFPLCCONFIG::Size));
    CFG_V1::VYC_RFPLCCONFIG again;
    fuzz::require(again.parse(bytes) && sameV1(config, again));
    fuzz::require(!config.dump(2).isEmpty());

    // The radio settings the editor writes back leave the record as it was.
    again.setRadioFlags(config.speed(), config.power(), config.channel(), config.init(), config.remote());
    fuzz::require(again.RFlags == config.RFlags);
    // Defaults keep the bits they do not own.
    again.setDefaults();
    fuzz::require((again.Header & 0x8000) == (config.Header & 0x8000));
    fuzz::require((again.RFlags & ~0x1FFFFu) == (config.RFlags & ~0x1FFFFu));
}

void checkRecordV2(const QByteArray &record)
{
    CFG_V2::VYC_RFPLCCONFIG config;
    CFG_V2::VYC_RFPLCCONFIG defaults;
    if (!config.parse(record)) {
        fuzz::require(record.size() < CFG_V2::VYC_RFPLCCONFIG::Size && sameV2(config, defaults));
        return;
    }
    const QByteArray bytes = config.serialize();
    fuzz::require(bytes == record.left(CFG_V2::VYC_RFPLCCONFIG::Size));
    CFG_V2::VYC_RFPLCCONFIG again;
    fuzz::require(again.parse(bytes) && sameV2(config, again));
    fuzz::require(!config.dump(2).isEmpty());
}

// A control reply: command byte, argument (little-endian), data.
void checkReply(const QByteArray &reply)
{
    if (reply.size() < 3)
        return;
    const quint8 command = quint8(reply.at(0));
    const quint16 argument = VyDevice::readU16(reply.constData() + 1);
    const int length = reply.size() - 3;
    const QString error = VyDevice::replyLengthError(command, argument, length);

    // The first rule that matches decides, exactly on its length.
    int count = 0;
    const VyDevice::ReplyRule *rules = VyDevice::replyRules(&count);
    const VyDevice::ReplyRule *rule = nullptr;
    for (int i = 0; i < count && !rule; ++i) {
        if (rules[i].command == command && (rules[i].argument < 0 || rules[i].argument == argument))
            rule = &rules[i];
    }
    if (!rule)
        fuzz::require(error.isEmpty());
    else
        fuzz::require(error.isEmpty() == (length == rule->length));
    VyDevice::replyAwaited(command, argument);

    // The four-byte values of an accepted reply read back as they were sent.
    if (length >= 4) {
        const quint32 value = VyDevice::readU32(reply.constData() + 3);
        fuzz::require(VyDevice::u32Bytes(value) == reply.mid(3, 4));
        VyDevice::capabilityLines(value);
    }
    // Text from the device: a UUID, a firmware name.
    const QByteArray data = reply.mid(3);
    const QString uuid = VyDevice::uuidText(data);
    fuzz::require(uuid.size() >= data.size() && uuid.size() <= 2 * data.size());
    const QString firmware = QString::fromLatin1(data);
    VyDevice::deviceKindFromFirmware(firmware);
    const QString shown = VyDevice::richEscape(firmware);
    fuzz::require(!shown.contains(QLatin1Char('<')) && !shown.contains(QLatin1Char('>')));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startQtApplication("fuzz_device_config");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    checkRecordV1(input);
    checkRecordV2(input);
    checkReply(input);
    return 0;
}
