// Peripheral map of the emulated device: word registers and byte areas.

#include "FaultReport.h"
#include "Hal.h"
#include "HalInternal.h"
#include "HalTrace.h"
#include "Machine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>





namespace {

// Blocks, selected by address bits 16-27.
enum : uint32_t {
    BlockTime = 0x100, BlockSys = 0x110, BlockRing = 0x111,
    BlockPc = 0x120, BlockMsg = 0x130, BlockFlash = 0x140,
};
enum : uint32_t { TimeYear = 0x00, TimeMonth = 0x04, TimeDate = 0x08, TimeHour = 0x0C,
                  TimeMinute = 0x10, TimeSecond = 0x14, TimeEpoch = 0x18, TimeString = 0x1C };
enum : uint32_t { SysFlash = 0x00, SysPage = 0x04, SysFree = 0x08, SysRam = 0x0C,
                  SysRand = 0x10, SysAbi = 0x14, SysAddress = 0x18 };
enum : uint32_t { RingAlloc = 0x00, RingQueue = 0x04, RingPull = 0x08, RingPush = 0x0C, RingBuf = 0x10 };
enum : uint32_t { MsgAddr = 0x00, MsgPort = 0x04, MsgRx = 0x08, MsgTx = 0x0C, MsgSize = 0x10, MsgCts = 0x14 };
enum : uint32_t { FlashErase = 0x00, FlashUser = 0x04 };

constexpr uint32_t TimeTextLength = 19; // "%Y.%m.%d %H:%M:%S"

// State that the register and byte-area functions share. The message is the incoming one; the
// destination pair belongs to outgoing messages and is set through the message registers. Nothing
// here takes a lock, so it must be used from one thread at a time.
struct HalState {
    std::vector<HalPin> pins;
    uint8_t rom[HAL_ROM_BYTES];
    HalMessage message;
    bool messageStored;
    uint16_t destinationAddress;
    uint8_t destinationPort;
    char timeText[20];
    uint8_t tmp[HAL_MSG_BYTES];
};

HalState g_hal{};

HalState &hal()
{
    return g_hal;
}

uint32_t blockOf(uint32_t address) { return (address >> 16) & 0xFFF; }
uint32_t registerOf(uint32_t address) { return address & 0xFFFF; }
bool isPin(uint32_t address) { return address >= 0x40000000u && address < 0x41000000u; }
// For 0x40120004 the pin code is 0x12, port index 1 and pin number 2, while the low half 0x0004
// selects the toggle register.
uint16_t pinCodeOf(uint32_t address) { return uint16_t((address >> 16) & 0xFF); }

// A data pointer of a trace line; the temporary storage shows as "@TMP".
void describeData(std::ostream &out, const uint8_t *pointer)
{
    describe_pointer(out, pointer, hal().tmp, HAL_MSG_BYTES);
}

std::tm localNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return parts;
}

void traceCall(const char *name, uint32_t address)
{
    if (std::ostream *out = hal_trace(LOG_NOTE)) {
        *out << "called " << name << '(';
        hex_word(*out, address);
        *out << ')';
        hal_trace_end(*out);
    }
}

// Finds the pin by code, adding it on first access, so even a read of an unknown register leaves a
// new pin in the list. The reference lasts only until another pin is added, because the vector may
// then move its elements.
HalPin &pinAt(uint32_t address)
{
    return hal().pins[pin_index(pinCodeOf(address))];
}

uint32_t pinGet(uint32_t address, FaultCallback onFault)
{
    HalPin &pin = pinAt(address);
    switch (registerOf(address)) {
    case HAL_PIN_VALUE:
        if (std::ostream *out = hal_trace(LOG_NOTE)) {
            char name[8];
            *out << "called read " << pin_name(pin.code, name);
            hal_trace_end(*out);
        }
        return pin.value;
    case HAL_PIN_MODE: return pin.mode;
    case HAL_PIN_DELAY: return pin.delay;
    case HAL_PIN_PWM: return pin.pwm;
    // The toggle register is write-only, so reading it ends here as a fault, like any unknown
    // offset.
    default: return hal_fault("zorv_hal_periph_get", onFault);
    }
}

uint32_t pinSet(uint32_t address, uint32_t value, FaultCallback onFault)
{
    HalPin &pin = pinAt(address);
    char name[8];
    switch (registerOf(address)) {
    case HAL_PIN_VALUE:
        pin.value = value != 0 ? 1 : 0;
        if (std::ostream *out = hal_trace(LOG_NOTE)) {
            *out << "called " << pin_name(pin.code, name) << " = " << int(pin.value);
            hal_trace_end(*out);
        }
        return pin.value;
    case HAL_PIN_TOGGLE:
        pin.value ^= 1;
        if (std::ostream *out = hal_trace(LOG_NOTE)) {
            *out << "called " << pin_name(pin.code, name) << " toggle";
            hal_trace_end(*out);
        }
        return pin.value;
    case HAL_PIN_MODE:
        pin.mode = value;
        return 0;
    case HAL_PIN_DELAY:
        // Only the low byte is kept and returned, so 300 is stored as 44.
        pin.delay = value & 0xFF;
        return pin.delay;
    case HAL_PIN_PWM:
        pin.pwm = value & 0xFF;
        if (std::ostream *out = hal_trace(LOG_NOTE)) {
            *out << "called set " << pin_name(pin.code, name) << " duty to " << value;
            hal_trace_end(*out);
        }
        return pin.pwm;
    default:
        return hal_fault("zorv_hal_periph_set", onFault);
    }
}

uint32_t timeGet(uint32_t offset, FaultCallback onFault)
{
    if (std::ostream *out = hal_trace(LOG_NOTE)) {
        *out << "called zorv_hal_gettime(idx=" << offset << ')';
        hal_trace_end(*out);
    }
    // The epoch offset 0x18 lies above the calendar fields, so it must be answered before their
    // range check. The result keeps the low 32 bits.
    if (offset == TimeEpoch)
        return uint32_t(std::time(nullptr));
    // Accepts offsets 0x00 to 0x14 in steps of four. The time string at 0x1C is a byte area, so a
    // word read of it falls through to the error.
    if (offset <= TimeSecond && offset % 4 == 0) {
        const std::tm now = localNow();
        switch (offset) {
        case TimeYear: return uint32_t(now.tm_year + 1900);
        case TimeMonth: return uint32_t(now.tm_mon + 1);
        case TimeDate: return uint32_t(now.tm_mday);
        case TimeHour: return uint32_t(now.tm_hour);
        case TimeMinute: return uint32_t(now.tm_min);
        default: return uint32_t(now.tm_sec);
        }
    }
    if (std::ostream *out = hal_trace(LOG_ERROR)) {
        *out << "invalid gettime argument " << offset;
        hal_trace_end(*out);
    }
    if (onFault)
        onFault();
    return 0;
}

uint32_t romRead(uint32_t k, uint8_t *buffer, uint32_t length)
{
    // Must come before the subtraction, which would wrap for an offset past the end. With k = 1000
    // and length 100 the copy shrinks to 24 bytes, and the caller learns this from the returned
    // count.
    if (k >= HAL_ROM_BYTES)
        return 0;
    length = std::min(length, HAL_ROM_BYTES - k);
    std::memcpy(buffer, hal().rom + k, length);
    if (std::ostream *out = hal_trace(LOG_NOTE)) {
        *out << "called zorv_hal_rom_read(addr=" << k << ", data=";
        describeData(*out, buffer);
        *out << ", size=" << length << ')';
        hal_trace_end(*out);
    }
    if (std::ostream *out = hal_trace(LOG_NOTE)) {
        *out << "read ";
        hex_bytes(*out, buffer, length);
        hal_trace_end(*out);
    }
    return length;
}

uint32_t romWrite(uint32_t k, const uint8_t *data, uint32_t length)
{
    if (k >= HAL_ROM_BYTES)
        return 0;
    length = std::min(length, HAL_ROM_BYTES - k);
    // Tolerates source and target overlapping, as when the data pointer itself came from the ROM
    // area handed out by zorv_hal_grab_address.
    std::memmove(hal().rom + k, data, length);
    if (std::ostream *out = hal_trace(LOG_NOTE)) {
        *out << "called zorv_hal_rom_write(addr=" << k << ", data=";
        describeData(*out, data);
        *out << ", size=" << length << ')';
        hal_trace_end(*out);
    }
    if (std::ostream *out = hal_trace(LOG_NOTE)) {
        *out << "written ";
        hex_bytes(*out, hal().rom + k, length);
        hal_trace_end(*out);
    }
    return length;
}

// Sends printf and send_msg text to the script output. More than 58 bytes are refused whole with a
// zero result rather than cut, and no fault is raised.
uint32_t hostOutput(const char *call, const uint8_t *data, uint32_t length)
{
    if (length > HAL_MSG_BYTES)
        return 0;
    if (std::ostream *out = hal_trace(LOG_NOTE)) {
        *out << "called " << call;
        // The first letter tells the send_msg call from printf. Destination address and port
        // appear only in the trace; the output sink receives just the bytes and their length.
        if (call[0] == 's') {
            hex_word(*out, hal().destinationAddress);
            *out << ", port=" << int(hal().destinationPort) << ", data=";
        }
        describeData(*out, data);
        *out << ", size=" << length << ')';
        hal_trace_end(*out);
    }
    script_output(data, length);
    return length;
}

} // namespace

// Restores the process-start values, in which the ROM holds zeros; zorv_hal_init is what later
// fills it with 0xFF. Clearing the pin list invalidates every index and pin reference obtained
// before.
void hal_peripherals_reset()
{
    HalState &state = hal();
    state.pins.clear();
    std::memset(state.rom, 0, sizeof state.rom);
    state.message = HalMessage{};
    state.messageStored = false;
    state.destinationAddress = 0;
    state.destinationPort = 0;
    std::memset(state.timeText, 0, sizeof state.timeText);
    std::memset(state.tmp, 0, sizeof state.tmp);
}

// Installed as the machine's loaded hook. It erases the ROM but leaves pins, the stored message
// and the destination as they were, so a board without leftovers needs zorv_hal_reset first.
void zorv_hal_init()
{
    if (std::ostream *out = hal_trace(LOG_NOTE)) {
        *out << "called zorv_hal_init";
        hal_trace_end(*out);
    }
    hal_set_wake_up(hal_now_ms());
    std::srand(unsigned(std::time(nullptr)));
    std::memset(hal().rom, 0xFF, sizeof hal().rom);
}

uint32_t zorv_hal_periph_get(uint32_t address, FaultCallback onFault)
{
    traceCall("zorv_hal_periph_get", address);
    // Pins go first because their bits 16-27 encode port and number, not a block. A register that
    // no case answers breaks out of the switch to the common fault at the end.
    if (isPin(address))
        return pinGet(address, onFault);
    const uint32_t reg = registerOf(address);
    switch (blockOf(address)) {
    case BlockTime:
        return timeGet(reg, onFault);
    case BlockSys: {
        const uint32_t bss = zorv_vm.vectors[VEC_BSS];
        switch (reg) {
        case SysFlash: return HAL_ROM_BYTES;
        case SysPage: return HAL_ROM_PAGE;
        // RAM past the program's bss mark counts as free; a mark at or beyond the end gives 0
        // instead of a wrapped difference.
        case SysFree: return bss < VM_RAM_BYTES ? VM_RAM_BYTES - bss : 0;
        case SysRam: return VM_RAM_BASE + bss;
        case SysRand: return uint32_t(std::rand());
        case SysAbi: return 4;
        case SysAddress: return device_config().Address;
        }
        break;
    }
    case BlockRing:
        switch (reg) {
        case RingAlloc: return ring_capacity();
        case RingQueue: return ring_count();
        case RingPull: return uint32_t(ring_pop()); // -1 reads as 0xFFFFFFFF
        }
        break;
    case BlockMsg:
        switch (reg) {
        case MsgAddr: return hal().message.address;
        case MsgPort: return hal().message.port;
        case MsgSize: return hal().message.length;
        case MsgCts: return zorv_hal_can_send_msg(hal().destinationAddress, hal().destinationPort);
        }
        break;
    case BlockFlash:
        if (reg == FlashUser)
            return HAL_FLASH_USER;
        break;
    }
    return hal_fault("zorv_hal_periph_get", onFault);
}

uint32_t zorv_hal_periph_set(uint32_t address, uint32_t value, FaultCallback onFault)
{
    if (std::ostream *out = hal_trace(LOG_NOTE)) {
        *out << "called zorv_hal_periph_set(";
        hex_word(*out, address);
        *out << ", " << value << ')';
        hal_trace_end(*out);
    }
    if (isPin(address))
        return pinSet(address, value, onFault);
    const uint32_t reg = registerOf(address);
    switch (blockOf(address)) {
    case BlockTime:
        if (reg == TimeEpoch) {
            if (std::ostream *out = hal_trace(LOG_WARNING)) {
                *out << "silently ignore settime command";
                hal_trace_end(*out);
            }
            return 0;
        }
        break;
    case BlockSys:
        if (reg == SysAddress) {
            device_config().Address = uint16_t(value % 65535u);
            return device_config().Address;
        }
        break;
    case BlockRing:
        // ring_init refuses a second allocation and capacities outside 1 to 127. The failed
        // request then matches nothing below and ends as a fault.
        if (reg == RingAlloc && ring_init(value))
            return value;
        if (reg == RingPush)
            return ring_push(uint8_t(value));
        break;
    case BlockMsg:
        if (reg == MsgAddr) {
            hal().destinationAddress = uint16_t(value % 65535u);
            return hal().destinationAddress;
        }
        if (reg == MsgPort) {
            hal().destinationPort = uint8_t(value & 0xF);
            return hal().destinationPort;
        }
        break;
    case BlockFlash:
        if (reg == FlashErase) {
            if (std::ostream *out = hal_trace(LOG_NOTE)) {
                *out << "called zorv_hal_rom_erase(addr=" << value << ')';
                hal_trace_end(*out);
            }
            // Rounds down to the page start: 300 / 128 * 128 is 256, so bytes 256 to 383 become
            // 0xFF. Addresses past the ROM are ignored, and the result is 0 either way.
            if (value < HAL_ROM_BYTES)
                std::memset(hal().rom + value / HAL_ROM_PAGE * HAL_ROM_PAGE, 0xFF, HAL_ROM_PAGE);
            return 0;
        }
        break;
    }
    return hal_fault("zorv_hal_periph_set", onFault);
}

// Fills a buffer from a byte area and returns the number of bytes delivered. Zero without a fault
// means nothing could be delivered; pins, unknown registers and a time buffer under 19 bytes go to
// the fault path instead.
uint32_t periph_read(uint32_t address, uint8_t *buffer, uint32_t length, FaultCallback onFault)
{
    if (std::ostream *out = hal_trace(LOG_NOTE)) {
        *out << "called periph_read(";
        hex_word(*out, address);
        *out << ", ";
        describeData(*out, buffer);
        *out << ", " << length << ')';
        hal_trace_end(*out);
    }
    const uint32_t reg = registerOf(address);
    if (!isPin(address)) {
        switch (blockOf(address)) {
        case BlockTime:
            if (reg == TimeString && length >= TimeTextLength) {
                char text[20];
                zorv_hal_time_print(text);
                // A buffer of exactly 19 bytes gets the text without its terminating zero; from 20
                // bytes on the zero is copied too, but the result stays 19.
                std::memcpy(buffer, text, length > TimeTextLength ? TimeTextLength + 1 : TimeTextLength);
                return TimeTextLength;
            }
            break;
        case BlockMsg:
            if (reg == MsgRx) {
                const HalMessage &message = hal().message;
                // The message is delivered whole or not at all. Reading does not consume it, so
                // the same message can be read again until it is replaced or reset.
                if (!hal().messageStored || length < message.length)
                    return 0;
                std::memcpy(buffer, message.data, message.length);
                return message.length;
            }
            break;
        case BlockFlash:
            // The offset is relative to the user area, so 0x41400004 is ROM byte 0 and 0x41400014
            // is byte 16.
            if (reg >= FlashUser)
                return romRead(reg - FlashUser, buffer, length);
            break;
        }
    }
    return hal_fault("zorv_hal_periph_read", onFault);
}

uint32_t periph_write(uint32_t address, const uint8_t *data, uint32_t length, FaultCallback onFault)
{
    if (std::ostream *out = hal_trace(LOG_NOTE)) {
        *out << "called periph_write(";
        hex_word(*out, address);
        *out << ", ";
        describeData(*out, data);
        *out << ", " << length << ')';
        hal_trace_end(*out);
    }
    const uint32_t reg = registerOf(address);
    if (!isPin(address)) {
        switch (blockOf(address)) {
        case BlockRing:
            if (reg == RingBuf) {
                if (ring_capacity() == 0)
                    return 0;
                // Stops at the first byte that does not fit and keeps those already queued: a ring
                // of capacity 4 holds three, so writing five to an empty one returns 0 with three
                // stored.
                for (uint32_t i = 0; i < length; ++i) {
                    if (!ring_push(data[i]))
                        return 0;
                }
                return 1;
            }
            break;
        case BlockPc:
            if (reg == 0)
                return hostOutput("printf(data=", data, length);
            break;
        case BlockMsg:
            if (reg == MsgTx)
                return hostOutput("send_msg(addr=", data, length);
            break;
        case BlockFlash:
            if (reg >= FlashUser)
                return romWrite(reg - FlashUser, data, length);
            break;
        }
    }
    return hal_fault("zorv_hal_periph_write", onFault);
}

// Hands out pointers into the live hardware state instead of copying. The message area spans all
// 58 bytes whatever the stored length, and a failure leaves area untouched without calling a fault
// handler.
bool zorv_hal_grab_address(uint32_t address, VmArea &area)
{
    traceCall("zorv_hal_grab_address", address);
    const uint32_t reg = registerOf(address);
    if (!isPin(address)) {
        const uint32_t block = blockOf(address);
        if (block == BlockMsg && reg == MsgRx) {
            area = VmArea{hal().message.data, HAL_MSG_BYTES};
            return true;
        }
        if (block == BlockTime && reg == TimeString) {
            // The text is formatted at the moment of the request into one shared buffer, so a
            // later request overwrites what an earlier pointer shows.
            zorv_hal_time_print(hal().timeText);
            area = VmArea{reinterpret_cast<const uint8_t *>(hal().timeText), sizeof hal().timeText};
            return true;
        }
        if (block == BlockFlash && reg >= FlashUser && reg - FlashUser < HAL_ROM_BYTES) {
            const uint32_t k = reg - FlashUser;
            area = VmArea{hal().rom + k, HAL_ROM_BYTES - k};
            return true;
        }
    }
    if (std::ostream *out = hal_trace(LOG_WARNING)) {
        *out << "address is invalid";
        hal_trace_end(*out);
    }
    return false;
}

// Answers 0 for any address and port, so the MsgCts register reads 0 as well.
uint32_t zorv_hal_can_send_msg(uint32_t address, uint32_t port)
{
    if (std::ostream *out = hal_trace(LOG_NOTE)) {
        *out << "called zorv_hal_can_send_msg(addr=";
        hex_word(*out, address);
        *out << ", port=" << port << ')';
        hal_trace_end(*out);
    }
    return 0;
}

uint32_t zorv_hal_time_print(char *buffer)
{
    const std::tm now = localNow();
    char text[32];
    std::strftime(text, sizeof text, "%Y.%m.%d %H:%M:%S", &now);
    std::memcpy(buffer, text, TimeTextLength);
    buffer[TimeTextLength] = 0;
    if (std::ostream *out = hal_trace(LOG_NOTE)) {
        *out << "called zorv_hal_time_print(output=" << buffer << ')';
        hal_trace_end(*out);
    }
    return TimeTextLength;
}

// Replaces the previous message, read or not. The length is cut to 58 and the port to its low four
// bits, so port 18 becomes 2.
void hal_msg_store(uint32_t address, uint32_t port, const uint8_t *data, uint32_t length)
{
    HalMessage &message = hal().message;
    length = std::min(length, HAL_MSG_BYTES);
    message.address = uint16_t(address);
    message.port = uint8_t(port & 0xF);
    message.length = length;
    // An empty message may come with a null pointer, which memcpy must not be given.
    if (length)
        std::memcpy(message.data, data, length);
    hal().messageStored = true;
}

const HalMessage &hal_message()
{
    return hal().message;
}

void hal_asm_segv()
{
    if (std::ostream *out = hal_trace(LOG_NOTE)) {
        *out << "called hal_asm_segv";
        hal_trace_end(*out);
    }
}

// Linear search by code, appending a pin with mode 1 and the rest zero when none matches. Indices
// follow first use and stay valid until hal_peripherals_reset.
uint32_t pin_index(uint16_t code)
{
    auto &pins = hal().pins;
    for (uint32_t i = 0; i < pins.size(); ++i) {
        if (pins[i].code == code)
            return i;
    }
    pins.push_back(HalPin{code, 1, 0, 0, 0});
    return uint32_t(pins.size() - 1);
}

const HalPin &hal_pin(uint32_t index)
{
    // An index at or past hal_pin_count throws std::out_of_range.
    return hal().pins.at(index);
}

uint32_t hal_pin_count()
{
    return uint32_t(hal().pins.size());
}

// Code 0x1C becomes "PB12": port index 1 gives B, and 12 is written as '1' followed by '0' + 2.
// The longest name takes five of the eight bytes.
const char *pin_name(uint16_t code, char buffer[8])
{
    buffer[0] = 'P';
    buffer[1] = char('A' + ((code >> 4) & 0xF));
    const unsigned number = code & 0xF;
    if (number >= 10) {
        buffer[2] = '1';
        buffer[3] = char('0' + number - 10);
        buffer[4] = 0;
    } else {
        buffer[2] = char('0' + number);
        buffer[3] = 0;
    }
    return buffer;
}

void pin_text(const HalPin &pin, std::ostream &out)
{
    char name[8], mode[16];
    std::snprintf(mode, sizeof mode, "%08x", pin.mode);
    out << pin_name(pin.code, name) << "(mode=0x" << mode << ", value=" << int(pin.value) << ')';
}

uint8_t *hal_rom()
{
    return hal().rom;
}

void rom_dump(std::ostream &out)
{
    out.write(reinterpret_cast<const char *>(hal().rom), HAL_ROM_BYTES);
}

uint8_t *hal_tmp_storage()
{
    return hal().tmp;
}
