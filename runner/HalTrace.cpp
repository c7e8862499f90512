/*
 * Builds trace lines for the hardware layer piece by piece on the shared log stream. A caller asks
 * hal_trace for the stream, formats its text when it gets one and closes the line with
 * hal_trace_end; the pointer and hex helpers write fragments in between. hal_fault runs that
 * sequence itself and then calls the callback, even when the log filter drops the line.
 */
#include "HalTrace.h"

#include "ImageStore.h"
#include "Log.h"
#include "MachineState.h"

#include <iomanip>

std::ostream *hal_trace(uint32_t level)
{
    const uint32_t flags = LOG_HAL | level;
    if (!log_enabled(flags))
        return nullptr;
    return &log_begin(flags);
}

void hal_trace_end(std::ostream &out)
{
    out << std::endl;
}

uint32_t hal_fault(const char *operation, void (*onFault)())
{
    if (std::ostream *out = hal_trace(LOG_ERROR)) {
        *out << "segmentation fault at " << operation;
        hal_trace_end(*out);
    }
    if (onFault)
        onFault();
    return 0;
}

namespace {

void writeText(std::ostream &out, const uint8_t *begin, const uint8_t *end)
{
    // Stops at a zero byte or at the area's end, so text without a terminator stays inside its
    // area.
    for (const uint8_t *p = begin; p < end && *p != 0; ++p)
        out << char(*p);
}

bool inside(const uint8_t *pointer, const uint8_t *begin, uint32_t size)
{
    return begin && pointer >= begin && pointer < begin + size;
}

} // namespace

void describe_pointer(std::ostream &out, const uint8_t *pointer, const uint8_t *scratch, uint32_t scratchBytes)
{
    const VmState &vm = zorv_vm;
    const uint8_t *image = image_data();
    const uint32_t imageSize = image_size();
    // The pool's end comes from a length stored in the image, so it is capped: with dataEnd 500
    // and 300 image bytes, text stops at 300.
    const uint32_t dataEnd = vm.dataEnd < imageSize ? vm.dataEnd : imageSize;
    if (inside(pointer, vm.window, VM_WINDOW_BYTES)) {
        out << "@RAM(";
        writeText(out, pointer, vm.window + VM_WINDOW_BYTES);
        // Testing dataStart < dataEnd first keeps the unsigned subtraction from wrapping when the
        // pool is absent or starts past the cap.
        out << ')';
    } else if (image && vm.dataStart < dataEnd && inside(pointer, image + vm.dataStart, dataEnd - vm.dataStart)) {
        out << "@DATA(";
        writeText(out, pointer, image + dataEnd);
        out << ')';
    } else if (inside(pointer, scratch, scratchBytes)) {
        out << "@TMP(";
        writeText(out, pointer, scratch + scratchBytes);
        out << ')';
    } else {
        out << "@INV";
    }
}

void hex_bytes(std::ostream &out, const uint8_t *data, uint32_t length)
{
    static const char digits[] = "0123456789abcdef";
    out << '[';
    for (uint32_t i = 0; i < length; ++i)
        out << digits[data[i] >> 4] << digits[data[i] & 15];
    out << ']';
}

void hex_word(std::ostream &out, uint32_t value)
{
    // std::hex sticks to a stream, so the old flags go back afterwards; later numbers on the line
    // would otherwise turn hexadecimal.
    const auto saved = out.flags();
    out << "0x" << std::hex << std::nouppercase << value;
    out.flags(saved);
}
