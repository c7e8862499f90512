// The machine's reads of the image store: an overrun is a machine fault.

#include "FaultReport.h"
#include "ImageStore.h"
#include "InstructionSet.h"
#include "Machine.h"

// Asks image_bytes for the n bytes at offset and reports a machine fault when it gives none. The
// null is still handed on after the report, so a caller must be ready for it.
const uint8_t *image_read(uint32_t offset, uint32_t n)
{
    const uint8_t *bytes = image_bytes(offset, n);
    if (!bytes)
        vm_fault_report();
    return bytes;
}

uint8_t image_read_u8(uint32_t offset)
{
    if (const uint8_t *byte = image_bytes(offset, 1))
        return *byte;
    vm_fault_report();
    // After the fault the read still yields a value: the image's first byte, or 0 for an empty
    // image. The wider reads yield 0 in both cases.
    return image_size() == 0 ? 0 : image_data()[0];
}

uint16_t image_read_u16(uint32_t offset)
{
    const uint8_t *p = image_bytes(offset, 2);
    if (!p) {
        vm_fault_report();
        return 0;
    }
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t image_read_u32(uint32_t offset)
{
    const uint8_t *p = image_bytes(offset, 4);
    if (!p) {
        vm_fault_report();
        return 0;
    }
    return zorv::isa::readU32(p);
}
