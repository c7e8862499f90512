/*
 * Puts the device's command protocol into functions without state: constant tables drive the
 * reply-length check and the capability texts, and small converters go between host values, wire
 * bytes and display text. A request payload is built from command, argument and data; the data
 * length of a reply is held against the table, and its numbers are read back little-endian. No
 * call depends on an earlier one.
 */
#include "VyDeviceProtocol.h"

#include <QCoreApplication>

namespace VyDevice {

namespace {

// The first row matching command and argument decides, so a row with argument -1 would hide later
// rows of its command. A violation text with %1 gets the expected and the actual length filled in.
const ReplyRule kRules[] = {
    {CmdInfo, InfoConfigSize, 4, "'Configuration size' packet must contain exactly 4 bytes"},
    {CmdInfo, InfoConfigMaximum, 4, "'Configuration maximum size' packet must contain exactly 4 bytes"},
    {CmdInfo, InfoCapabilities, 4, "Device capabilities packet must contain exactly 4 bytes"},
    {CmdInfo, InfoConfigVersion, 4, "'Version' packet must contain exactly 4 bytes"},
    {CmdClock, -1, 4, "Time synchronization failed - the device replied with an invalid packet"},
    {CmdScriptInfo, ScriptSize, 4, "'Script binary size' packet must contain exactly 4 bytes"},
    {CmdScriptChunk, -1, 4, "Communication error - invalid reply"},
    {CmdVmState, VmStateMachine, 16, "'ASM VM' packet must contain exactly 16 bytes"},
    {CmdVmState, VmStateInterruptLevel, 4, "'ASM ISR' expected %1 bytes, got %2. Incompatible ISR structure"},
};

// The index is the bit number in the capability word, so the order is fixed: index 8 belongs to
// 0x0100, CapConfigurable. The null entry keeps bit 4 in place without a text. The macro only
// marks the texts; capabilityLines translates them under the same context.
const char *const kCapabilityLines[13] = {
    QT_TRANSLATE_NOOP("VyASMWindow", "868MHz radio module"),
    QT_TRANSLATE_NOOP("VyASMWindow", "Bluetooth module"),
    QT_TRANSLATE_NOOP("VyASMWindow", "General purpose IO pins"),
    QT_TRANSLATE_NOOP("VyASMWindow", "Analog-to-digital converter"),
    nullptr,
    QT_TRANSLATE_NOOP("VyASMWindow", "UART interface"),
    QT_TRANSLATE_NOOP("VyASMWindow", "SPI interface"),
    QT_TRANSLATE_NOOP("VyASMWindow", "I2C interface"),
    QT_TRANSLATE_NOOP("VyASMWindow", "Device is configurable"),
    QT_TRANSLATE_NOOP("VyASMWindow", "Device understands HAL commands"),
    QT_TRANSLATE_NOOP("VyASMWindow", "Device can execute ZORV scripts"),
    QT_TRANSLATE_NOOP("VyASMWindow", "Device is upgradable"),
    QT_TRANSLATE_NOOP("VyASMWindow", "Device supports USB mode switching"),
};

} // namespace

// Hands out the static table itself, so the caller must not free it; count may be null.
const ReplyRule *replyRules(int *count)
{
    if (count)
        *count = int(sizeof kRules / sizeof kRules[0]);
    return kRules;
}

QString replyLengthError(quint8 command, quint16 argument, int length)
{
    for (const ReplyRule &rule : kRules) {
        if (rule.command != command || (rule.argument >= 0 && rule.argument != argument))
            continue;
        if (length == rule.length)
            return QString();
        QString text = QString::fromLatin1(rule.violation);
        // arg() warns when a text has no placeholder, hence the test. A 3-byte reply for
        // VmStateInterruptLevel reads "expected 4 bytes, got 3".
        if (text.contains(QLatin1String("%1")))
            text = text.arg(rule.length).arg(length);
        return text;
    }
    return QString();
}

bool replyAwaited(quint8 command, quint16 argument)
{
    // Only these two system functions are waited for; after SysReboot, for example, the host goes
    // on without a reply.
    if (command == CmdSystem)
        return argument == SysFactoryReset || argument == SysEraseConfig;
    return true;
}

QString deviceAddressText(quint16 address)
{
    if (address == Broadcast)
        return QStringLiteral("bcst");
    // 0x1A becomes "1a", "001a", "001A" and then "001Ah"; the suffix comes after toUpper() and so
    // stays lower-case.
    return QString::number(address, 16).rightJustified(4, QLatin1Char('0')).toUpper() + QLatin1Char('h');
}

QByteArray makeCommandPayload(quint8 command, quint16 argument, const QByteArray &data)
{
    QByteArray payload;
    payload.reserve(3 + data.size());
    payload.append(char(command));
    payload.append(char(argument & 0xFF));
    payload.append(char(argument >> 8));
    payload.append(data);
    return payload;
}

// Needs two readable bytes at data. Reading them as uchar keeps values from 0x80 up from being
// sign-extended into the high byte.
quint16 readU16(const char *data)
{
    const auto *p = reinterpret_cast<const uchar *>(data);
    return quint16(p[0] | (p[1] << 8));
}

quint32 readU32(const char *data)
{
    const auto *p = reinterpret_cast<const uchar *>(data);
    // Each byte is widened before its shift, because a top byte from 0x80 up would not fit a
    // signed int once shifted by 24.
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

QByteArray u32Bytes(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

QStringList capabilityLines(quint32 capabilities)
{
    QStringList lines;
    // Bits above 12 give no line, and neither does bit 4: 0x0011 yields the radio line alone.
    for (int bit = 0; bit < 13; ++bit) {
        if ((capabilities & (1u << bit)) && kCapabilityLines[bit])
            lines << QCoreApplication::translate("VyASMWindow", kCapabilityLines[bit]);
    }
    return lines;
}

QString uuidText(const QByteArray &uuid)
{
    QString text;
    // Once set, this stays set, so later printable bytes turn into hex too: 'A', 0x01, 'B' gives
    // "A0142".
    bool binary = false;
    for (char c : uuid) {
        const uchar byte = uchar(c);
        if (!binary && (byte < 0x20 || byte > 0x7E))
            binary = true;
        if (binary)
            text += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
        else
            text += QLatin1Char(char(byte));
    }
    return text;
}

int deviceKindFromFirmware(const QString &firmware)
{
    if (firmware.contains(QLatin1String("plc"), Qt::CaseInsensitive))
        return 0;
    if (firmware.contains(QLatin1String("gw"), Qt::CaseInsensitive))
        return 1;
    return 254;
}

quint16 parseRemoteAddress(const QString &text, bool *find)
{
    const QString lower = text.toLower();
    if (find)
        *find = lower == QLatin1String("find");
    if (lower == QLatin1String("all") || lower == QLatin1String("bcst") || lower == QLatin1String("find"))
        return Broadcast;
    bool ok = false;
    // Decimal goes first, so "10" is 10 while "10h" is 16 and "1A" is 26. "70000" is too large
    // either way and ends as broadcast.
    uint value = text.toUInt(&ok, 10);
    if (ok && value <= 0xFFFF)
        return quint16(value);
    QString hex = text;
    hex.remove(QLatin1String("0x"));
    hex.remove(QLatin1String("h"));
    value = hex.toUInt(&ok, 16);
    if (ok && value <= 0xFFFF)
        return quint16(value);
    return Broadcast;
}

QString richEscape(const QString &text)
{
    return text.toHtmlEscaped();
}

QString connectionKindName(int kind)
{
    // The numbers are those of VyHalAbstractMessenger::Type.
    switch (kind) {
    case 0: return QStringLiteral("HID");
    case 1: return QStringLiteral("UART");
    case 2: return QStringLiteral("TCP");
    case 3: return QStringLiteral("UDP");
    default: return QStringLiteral("Other");
    }
}

} // namespace VyDevice
