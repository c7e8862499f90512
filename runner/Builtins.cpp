/*
 * Carries out memory, text, delay and timer calls for a virtual machine that works with 32-bit
 * addresses. A call fetches its arguments with builtin_argument(), turns addresses into host
 * pointers by range checks or vm_resolve(), and stores its outcome through setResult(). If one of
 * its leading arguments cannot be fetched, it returns at once and leaves EAX as it was. Address
 * and range failures found here after that give 0, or 1 in builtin_memcmp().
 */
#include "Builtins.h"

#include "FaultReport.h"
#include "Hal.h"
#include "Log.h"
#include "InstructionSet.h"
#include "Machine.h"

#include <cstring>

using zorv::isa::readU32;

namespace {

void setResult(uint32_t value)
{
    zorv_vm.regs[VM_EAX] = value;
}

// A source read that would pass the end of the area its address resolved to.
void areaOverrun(uint32_t address)
{
    vm_error(VM_ERROR_UNCHANGED, "tried reading past the end of the memory area at %08x", address);
}

// The sum is formed in 64 bits because it could wrap in 32: 0xFFFFFFF0 + 0x20 would become 0x10
// and pass as a low address.
bool inRam(uint32_t address, uint32_t n)
{
    return address >= VM_RAM_BASE && uint64_t(address) + n <= VM_RAM_BASE + VM_RAM_BYTES;
}

// The same test with VM_WINDOW_BYTES as the limit; memset uses it, while memcpy holds its RAM
// blocks to VM_RAM_BYTES.
bool inWindow(uint32_t address, uint32_t n)
{
    return address >= VM_RAM_BASE && uint64_t(address) + n <= VM_RAM_BASE + VM_WINDOW_BYTES;
}

uint32_t dataSize()
{
    return zorv_vm.dataEnd - zorv_vm.dataStart;
}

} // namespace

bool builtin_argument(uint32_t i, uint32_t &value)
{
    const uint32_t esp = zorv_vm.regs[VM_ESP];
    // Without this check the unsigned subtraction below would wrap: with ESP 2 and i 3 it would
    // ask for slot 0xFFFFFFFF.
    if (i > esp) {
        vm_error(VM_ERROR_STACK_CORRUPTION, "built-in argument %u is missing from the stack", i);
        return false;
    }
    return vm_stack_get(esp - i, value);
}

// The destination picks the branch: RAM accepts RAM, program data or a peripheral as source, and a
// peripheral accepts whatever vm_resolve() can map. Other combinations, and RAM sources that do
// not fit, end in the error at the bottom. Copies into RAM from RAM or data return n; peripheral
// transfers return what the periph call reports.
void builtin_memcpy()
{
    uint32_t dest, src, n;
    if (!builtin_argument(1, dest) || !builtin_argument(2, src) || !builtin_argument(3, n))
        return;
    uint8_t *const window = zorv_vm.window;
    if (inRam(dest, n)) {
        uint8_t *target = window + (dest - VM_RAM_BASE);
        if (inRam(src, n)) {
            // Source and destination may overlap in RAM, which memmove handles and memcpy does
            // not.
            std::memmove(target, window + (src - VM_RAM_BASE), n);
            setResult(n);
            return;
        }
        if (src >= VM_DATA_BASE && src <= VM_DATA_LAST && uint64_t(src) + n <= uint64_t(VM_DATA_BASE) + dataSize()) {
            // Data addresses become image offsets: with dataStart 0x100, VM_DATA_BASE + 0x20 is
            // read from 0x120.
            const uint8_t *source = image_read(zorv_vm.dataStart + (src - VM_DATA_BASE), n);
            if (!source) {
                setResult(0);
                return;
            }
            std::memmove(target, source, n);
            setResult(n);
            return;
        }
        if (src >= VM_PERIPH_BASE) {
            setResult(periph_read(src, target, n, vm_fault_report));
            return;
        }
    } else if (dest >= VM_PERIPH_BASE) {
        VmArea area;
        if (!vm_resolve(src, area)) {
            setResult(0);
            return;
        }
        // area.size is what remains from src to the end of its area, so it bounds the bytes handed
        // to the peripheral.
        if (n > area.size) {
            areaOverrun(src);
            setResult(0);
            return;
        }
        setResult(periph_write(dest, area.data, n, vm_fault_report));
        return;
    }
    vm_error(VM_ERROR_UNCHANGED, "illegal address - tried copying %08x to %08x", src, dest);
    setResult(0);
}

// Tests equality only: 0 for equal, 1 for different. A failure also gives 1, so unreadable memory
// never counts as equal.
void builtin_memcmp()
{
    uint32_t s1, s2, n;
    if (!builtin_argument(1, s1) || !builtin_argument(2, s2) || !builtin_argument(3, n))
        return;
    VmArea a, b;
    if (!vm_resolve(s1, a) || !vm_resolve(s2, b)) {
        setResult(1);
        return;
    }
    if (n > a.size || n > b.size) {
        // If both areas are too short, the first address is the one reported.
        areaOverrun(n > a.size ? s1 : s2);
        setResult(1);
        return;
    }
    setResult(std::memcmp(a.data, b.data, n) == 0 ? 0 : 1);
}

void builtin_memset()
{
    uint32_t dest, c, n;
    if (!builtin_argument(1, dest) || !builtin_argument(2, c) || !builtin_argument(3, n))
        return;
    if (!inWindow(dest, n)) {
        vm_error(VM_ERROR_UNCHANGED, "tried writing to illegal address at %08x", dest);
        setResult(0);
        return;
    }
    // Only the low byte of c is stored: 0x141 fills with 0x41.
    std::memset(zorv_vm.window + (dest - VM_RAM_BASE), int(c & 0xFF), n);
    setResult(n);
}

namespace {

int hexDigit(uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

// The format character selects the reading: one raw byte, decimal digits, pairs of hex digits or
// four raw bytes. Any other format gives 0.
void builtin_stoi()
{
    uint32_t s, format;
    if (!builtin_argument(1, s) || !builtin_argument(2, format))
        return;
    VmArea area;
    if (!vm_resolve(s, area)) {
        vm_error(VM_ERROR_UNCHANGED, "tried reading from illegal address %08x", s);
        setResult(0);
        return;
    }
    const uint8_t *p = area.data;
    uint32_t value = 0;
    switch (format) {
    case 'c':
        if (area.size < 1) {
            areaOverrun(s);
            break;
        }
        value = p[0];
        break;
    case 'd':
        // Stops at the first non-digit, so "12a" gives 12 and text without a leading digit gives
        // 0. Ten digits can exceed 32 bits and then wrap: "4294967296" gives 0.
        for (uint32_t i = 0; i < 10 && i < area.size && p[i] >= '0' && p[i] <= '9'; ++i)
            value = value * 10 + (p[i] - '0');
        break;
    case 'x':
        // Takes up to four pairs, most significant first: "1A2F" gives 0x1A, then 0x1A2F. A pair
        // with a non-hex character ends the loop, so "1A2" followed by a space gives 0x1A.
        for (uint32_t i = 0; i < 8 && i + 1 < area.size; i += 2) {
            const int high = hexDigit(p[i]), low = hexDigit(p[i + 1]);
            if (high < 0 || low < 0)
                break;
            value = value << 8 | uint32_t(high << 4 | low);
        }
        break;
    case 'p':
        if (area.size < 4) {
            areaOverrun(s);
            break;
        }
        value = readU32(p);
        break;
    default:
        break;
    }
    setResult(value);
}

namespace {

// Output of the formatter: the memory window or the temporary storage.
struct FormatSink {
    uint8_t *begin;
    // Index of the next byte, counted from begin; it need not start at 0, so the length written is
    // the difference from its first value.
    uint32_t position;
    uint32_t limit;
    bool put(uint8_t byte)
    {
        // Refuses the byte at the limit, but bytes already stored stay there.
        if (position >= limit)
            return false;
        begin[position++] = byte;
        return true;
    }
};

bool putNumber(FormatSink &out, uint32_t value, uint32_t base)
{
    static const char digits[] = "0123456789ABCDEF";
    // Large enough for the longest case, 32 binary digits; no terminator is stored.
    char text[32];
    int length = 0;
    // Remainders give the lowest digit first, so the text is written out backwards: 10 in base 2
    // collects 0, 1, 0, 1 and prints 1010. Testing at the end lets 0 print as "0".
    do {
        text[length++] = digits[value % base];
        value /= base;
    } while (value != 0);
    while (length > 0) {
        if (!out.put(uint8_t(text[--length])))
            return false;
    }
    return true;
}

// Formats into the sink; false when the call is abandoned.
bool format(FormatSink &out, uint32_t formatAddress, const VmArea &fmt)
{
    // Arguments 1 and 2 are the destination and the format, so conversions draw from 3 upwards in
    // the order they appear.
    uint32_t nextArgument = 3;
    auto argument = [&nextArgument](uint32_t &value) { return builtin_argument(nextArgument++, value); };
    for (uint32_t i = 0;; ++i) {
        if (i >= fmt.size) {
            areaOverrun(formatAddress); // no terminating 0 inside the area
            return false;
        }
        const uint8_t c = fmt.data[i];
        if (c == 0)
            return true;
        if (c != '%') {
            if (!out.put(c))
                return false;
            continue;
        }
        if (i + 1 >= fmt.size) {
            areaOverrun(formatAddress);
            return false;
        }
        const uint8_t conversion = fmt.data[++i];
        uint32_t value = 0;
        switch (conversion) {
        case 0:
            return true; // '%' ends the format
        case '%':
            if (!out.put('%'))
                return false;
            break;
        case 'b':
        case 'o':
        case 'u':
        case 'd':
        case 'x': {
            const uint32_t base = conversion == 'b' ? 2 : conversion == 'o' ? 8 : conversion == 'x' ? 16 : 10;
            if (!argument(value) || !putNumber(out, value, base))
                return false;
            break;
        }
        case 'c':
            if (!argument(value) || !out.put(uint8_t(value)))
                return false;
            break;
        case 'p':
            if (!argument(value))
                return false;
            // Emits four raw bytes, lowest first: 0x11223344 becomes 44 33 22 11.
            for (int k = 0; k < 4; ++k) {
                if (!out.put(uint8_t(value >> (8 * k))))
                    return false;
            }
            break;
        case 's': {
            VmArea text;
            if (!argument(value) || !vm_resolve(value, text))
                return false;
            uint32_t k = 0;
            for (; k < text.size && text.data[k] != 0; ++k) {
                if (!out.put(text.data[k]))
                    return false;
            }
            // The loop ended without meeting a 0, so the string runs past its area.
            if (k == text.size) {
                areaOverrun(value);
                return false;
            }
            break;
        }
        case 'r': {
            uint32_t count = 0;
            VmArea bytes;
            // This conversion uses two arguments, the address and then the byte count; && fixes
            // that order. Zero bytes are copied like the others.
            if (!argument(value) || !argument(count) || !vm_resolve(value, bytes))
                return false;
            if (count > bytes.size) {
                areaOverrun(value);
                return false;
            }
            for (uint32_t k = 0; k < count; ++k) {
                if (!out.put(bytes.data[k]))
                    return false;
            }
            break;
        }
        default:
            // An unknown conversion is copied with its percent sign and uses up no argument.
            if (!out.put('%') || !out.put(conversion))
                return false;
            break;
        }
    }
}

} // namespace

// Formats straight into the window, or for a peripheral into temporary storage that is sent with
// one write. The result for the window is the byte count; no terminating 0 is added. An abandoned
// call gives 0, though the window keeps the bytes written so far.
void builtin_sprintf()
{
    uint32_t dest, fmtAddress;
    if (!builtin_argument(1, dest) || !builtin_argument(2, fmtAddress))
        return;
    VmArea fmt;
    const bool resolved = vm_resolve(fmtAddress, fmt);
    if (resolved && dest >= VM_RAM_BASE && dest <= VM_WINDOW_LAST) {
        // The low 24 bits of the address serve as the offset into the window.
        const uint32_t k = dest & 0xFFFFFF;
        FormatSink out{zorv_vm.window, k, VM_WINDOW_BYTES};
        const bool complete = format(out, fmtAddress, fmt);
        setResult(complete ? out.position - k : 0);
        return;
    }
    if (resolved && dest >= VM_PERIPH_BASE) {
        FormatSink out{hal_tmp_storage(), 0, HAL_MSG_BYTES};
        // Incomplete or empty output is not sent to the peripheral.
        if (!format(out, fmtAddress, fmt) || out.position == 0) {
            setResult(0);
            return;
        }
        setResult(periph_write(dest, out.begin, out.position, vm_fault_report));
        return;
    }
    vm_error(VM_ERROR_UNCHANGED, "illegal address at sprintf (%08x/%08x)", dest, fmtAddress);
    setResult(0);
}

void builtin_contains_literals()
{
    uint32_t array, s, n;
    if (!builtin_argument(1, array) || !builtin_argument(2, s) || !builtin_argument(3, n))
        return;
    // Set beforehand, so each early return below means "not found".
    setResult(0);
    VmArea entries, text;
    if (!vm_resolve(array, entries) || !vm_resolve(s, text))
        return;
    if (entries.size < 1 || entries.data[0] == 0)
        return;
    const uint32_t count = entries.data[0];
    // An array is one count byte followed by four bytes per entry, so 3 entries need 13 bytes. The
    // count is at most 255, which keeps the sum far from overflow.
    if (1 + 4 * count > entries.size) {
        areaOverrun(array);
        return;
    }
    if (n > text.size) {
        areaOverrun(s);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // The low 24 bits of an entry are the literal's offset in the program data; the top byte
        // is ignored.
        const uint32_t offset = readU32(entries.data + 1 + 4 * i) & 0xFFFFFF;
        // An entry with fewer than n bytes left in the data cannot match and is skipped, whereas a
        // failed image read ends the search.
        if (uint64_t(offset) + n > dataSize())
            continue;
        const uint8_t *literal = image_read(zorv_vm.dataStart + offset, n);
        if (!literal)
            return;
        if (std::memcmp(literal, text.data, n) == 0) {
            setResult(1);
            return;
        }
    }
}

void builtin_contains_numbers()
{
    uint32_t array, value;
    if (!builtin_argument(1, array) || !builtin_argument(2, value))
        return;
    setResult(0);
    VmArea entries;
    if (!vm_resolve(array, entries) || entries.size < 1 || entries.data[0] == 0)
        return;
    const uint32_t count = entries.data[0];
    if (1 + 4 * count > entries.size) {
        areaOverrun(array);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // Uses the same array layout as the literals, but compares all 32 bits of an entry with
        // the value.
        if (readU32(entries.data + 1 + 4 * i) == value) {
            setResult(1);
            return;
        }
    }
}

void builtin_delay()
{
    uint32_t ms;
    if (builtin_argument(1, ms))
        setResult(zorv_hal_delay(ms));
}

void builtin_sleep()
{
    uint32_t ms;
    if (builtin_argument(1, ms))
        setResult(zorv_hal_sleep(ms));
}

void builtin_timer()
{
    uint32_t ms, routine;
    // The second argument is fetched only if the first succeeded, and the timer starts only with
    // both.
    if (builtin_argument(1, ms) && builtin_argument(2, routine))
        setResult(zorv_hal_start_timer(ms, routine));
}

void builtin_tstop()
{
    uint32_t routine;
    if (builtin_argument(1, routine))
        setResult(zorv_hal_stop_timer(routine));
}

void builtin_resume()
{
    // Clears just the VM_SUSP bit; the other flags keep their state.
    zorv_vm.flags &= ~VM_SUSP;
    setResult(0);
}
