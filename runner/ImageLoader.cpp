// vm_load: validates the image in the store and resets the machine for a run.

#include "ImageStore.h"
#include "Log.h"
#include "Machine.h"
#include "MachineHooks.h"

#include <cstring>

namespace {

constexpr uint16_t ByteOrderMark = 0xFFFE;
constexpr uint16_t SwappedByteOrderMark = 0xFEFF;
constexpr uint16_t Magic = 0xA0A1;
constexpr uint16_t LanguageRevision = 5;
constexpr uint32_t VectorTableBytes = 24;

} // namespace

int vm_load()
{
    VmState &vm = zorv_vm;
    vm.isr = 0;
    std::memset(vm.regs, 0, sizeof vm.regs);

    const uint16_t bom = image_read_u16(0);
    if (bom == SwappedByteOrderMark) {
        log_printf(LOG_ERROR, "Wrong platform endianness");
        return 2;
    }
    if (bom != ByteOrderMark) {
        log_printf(LOG_ERROR, "invalid bom 0x%04X", bom);
        return 2;
    }
    const uint16_t magic = image_read_u16(2);
    if (magic != Magic) {
        log_printf(LOG_ERROR, "invalid header %04x", magic);
        return 3;
    }
    const uint16_t revision = image_read_u16(4);
    if (revision > LanguageRevision) {
        log_printf(LOG_ERROR, "unsupported language revision %d.%d", revision >> 8, revision & 0xFF);
        return 4;
    }
    image_read_u16(6); // image flags: not used for a run

    const uint8_t *tag = image_read(8, 2);
    if (!tag || tag[0] != 'B' || tag[1] != 'C') {
        const char missing[2] = {0, 0};
        const char *shown = tag ? reinterpret_cast<const char *>(tag) : missing;
        log_printf(LOG_ERROR, "bytecode section not found: %.*s", 2, shown);
        return 5;
    }
    vm.codeStart = 12;
    vm.codeEnd = vm.codeStart + image_read_u16(10);

    for (unsigned i = 0; i < VEC_COUNT; ++i)
        vm.vectors[i] = image_read_u32(vm.codeStart + 4 * i);
    if (vm.vectors[VEC_MAIN] < vm.codeStart + VectorTableBytes) {
        log_printf(LOG_ERROR, "invalid main entry %u for %u+%u", vm.vectors[VEC_MAIN], vm.codeStart,
                   VectorTableBytes);
        return 6;
    }
    const uint32_t size = image_size();
    if (size < vm.codeEnd) {
        log_printf(LOG_ERROR, "code truncated");
        return 1;
    }

    // The data pool follows the code when present; a tag without a whole
    // length field after it is no data section.
    vm.dataStart = vm.dataEnd = 0;
    if (uint64_t(vm.codeEnd) + 4 <= size) {
        const uint8_t *next = image_read(vm.codeEnd, 2);
        if (next && next[0] == 'D' && next[1] == 'T') {
            vm.dataStart = vm.codeEnd + 4;
            vm.dataEnd = vm.dataStart + image_read_u16(vm.codeEnd + 2);
        }
    }

    vm_hooks().loaded();
    vm.regs[VM_EIP] = vm.vectors[VEC_MAIN];

    // Globals live in RAM; a bss larger than RAM cannot be a real image for
    // this device: clear RAM and fault, so the run stops visibly.
    const uint32_t bss = vm.vectors[VEC_BSS];
    if (bss > VM_RAM_BYTES) {
        std::memset(vm.window, 0, VM_RAM_BYTES);
        vm_error(VM_ERROR_UNCHANGED, "bss size %u exceeds the %u bytes of RAM", bss, VM_RAM_BYTES);
    } else if (bss != 0) {
        std::memset(vm.window, 0, bss);
    }
    return 0;
}
