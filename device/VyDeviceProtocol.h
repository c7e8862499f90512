#pragma once

// The device command protocol as one table: the control commands, what the
// host sends with them and the reply lengths it accepts, plus the small
// text helpers every handler of the main window uses. Everything here is
// free of transports and windows, so it is tested with plain data.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace VyDevice {

// Device ports (high nibble destination, low nibble source of byte 1).
enum Port : quint8 { TextPort = 0, ControlPort = 1, HostPort = 2, HalPort = 3 };

enum Command : quint8 {
    CmdInfo = 1,
    CmdAuxData = 2,
    CmdConfigRead = 3,
    CmdConfigWrite = 4,
    CmdAnsweredOnly5 = 5,
    CmdSystem = 6,
    CmdClock = 7,
    CmdAnsweredOnly16 = 16,
    CmdScriptInfo = 32,
    CmdReadImage = 33,
    CmdScriptChunk = 34,
    CmdVmControl = 35,
    CmdVmState = 36,
    CmdRegisters = 37,
    CmdRam = 38
};

enum InfoItem : quint16 {
    InfoAddress = 0,
    InfoConfigSize = 1,
    InfoConfigMaximum = 2,
    InfoCapabilities = 3,
    InfoFirmware = 4,
    InfoConfigVersion = 5,
    InfoUuid = 6,
    InfoBattery = 7
};

enum SystemFunction : quint16 {
    SysFactoryReset = 0,
    SysFirmwareUpdate = 1,
    SysReboot = 2,
    SysEraseConfig = 3,
    SysUsbModeSwitch = 4
};

enum Capability : quint32 {
    CapRadio = 0x0001,
    CapConfigurable = 0x0100,
    CapScripts = 0x0400,
    CapUpgradable = 0x0800,
    CapUsbModeSwitch = 0x1000
};

// Arguments of CmdVmControl.
enum VmControl : quint16 {
    VmStop = 0,     // reload the script and keep the machine halted
    VmRestart = 1,  // reload the script and run it
    VmPause = 2,    // halt where the machine is
    VmContinue = 3, // run on from where it halted
    VmStep = 4      // one instruction
};

// Arguments of CmdScriptInfo.
enum ScriptInfoItem : quint16 { ScriptFlags = 0, ScriptSize = 1 };

// Arguments of CmdVmState.
enum VmStateItem : quint16 { VmStateMachine = 0, VmStateVectors = 1, VmStateInterruptLevel = 2 };

// CmdClock with this argument sets the clock (seconds since 1970, UTC).
constexpr quint16 ClockSet = 1;

constexpr int MaxChunk = 48;       // data bytes of one configuration or script write
constexpr quint16 Broadcast = 0xFFFF;

// The machine's flag word (CmdScriptInfo/ScriptFlags, CmdVmState/VmStateMachine).
constexpr quint32 VmFaultCodeMask = 0xFF;
constexpr quint32 VmSegvFlag = 0x100;
constexpr quint32 VmHaltedFlag = 0x800;
constexpr quint32 VmAckFlag = 0x1000;
constexpr quint32 VmCryptFlag = 0x2000;

// One row of the reply-length table: a reply to (command, argument) must
// carry exactly `length` data bytes; argument -1 matches every argument.
struct ReplyRule
{
    quint8 command;
    int argument;
    int length;
    const char *violation;
};

// The rows, in the protocol's order. Rows whose length depends on the
// device (registers) are not in it.
const ReplyRule *replyRules(int *count);

// The violation text for a reply of `length` data bytes, or an empty string
// when the reply has the length the table asks for (or the table has no rule).
QString replyLengthError(quint8 command, quint16 argument, int length);

// Whether the host waits for a reply after sending (command, argument).
bool replyAwaited(quint8 command, quint16 argument);

// "bcst" for the broadcast address, else four upper-case hex digits and "h".
QString deviceAddressText(quint16 address);

// Command byte, argument (little-endian), data.
QByteArray makeCommandPayload(quint8 command, quint16 argument, const QByteArray &data = QByteArray());

quint16 readU16(const char *data);
quint32 readU32(const char *data);
QByteArray u32Bytes(quint32 value);

// The capability list lines of the set bits, in bit order (translated).
QStringList capabilityLines(quint32 capabilities);

// UUID text: printable ASCII as it is; from the first other byte on every
// byte as two lower-case hex digits.
QString uuidText(const QByteArray &uuid);

// 0 PLC firmware, 1 gateway firmware, 254 anything else.
int deviceKindFromFirmware(const QString &firmware);

// The remote address a user typed: "all"/"bcst" give broadcast, then a
// decimal number, then hexadecimal without "0x"/"h"; anything else broadcast.
// Sets *find when the text asks for a scan ("find" in any case).
quint16 parseRemoteAddress(const QString &text, bool *find);

// Text from a device shown in rich text: markup characters escaped.
QString richEscape(const QString &text);

// Messenger kind name as the device information shows it.
QString connectionKindName(int kind);

} // namespace VyDevice

using VyDevice::deviceAddressText;
