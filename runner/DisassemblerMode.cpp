// Disassembler mode (-d): the document of the loaded image.

#include "DisassemblerMode.h"

#include "Disassembler.h"
#include "FaultReport.h"
#include "ImageStore.h"
#include "Machine.h"
#include "RunModes.h"

// Takes the section bounds and vectors from zorv_vm instead of deriving them from the image. On
// damage it overwrites the machine's VM_EIP.
void disasm_write_document(std::ostream &out, DocumentKind kind, const std::string &version)
{
    ImageLayout layout;
    layout.codeStart = zorv_vm.codeStart;
    layout.codeEnd = zorv_vm.codeEnd;
    layout.dataStart = zorv_vm.dataStart;
    layout.dataEnd = zorv_vm.dataEnd;
    for (unsigned i = 0; i < VEC_COUNT; ++i)
        layout.vectors[i] = zorv_vm.vectors[i];

    static const uint8_t nothing = 0;
    // With no image loaded, the disassembler gets a valid pointer and size 0.
    const uint8_t *image = image_size() ? image_data() : &nothing;
    const ReadDamage damage = Disassembler(image, image_size(), layout).write(out, kind, version);
    if (damage.found) {
        // Set before the report, after the whole document has been written.
        zorv_vm.regs[VM_EIP] = uint32_t(damage.offset);
        vm_fault_report();
    }
}

void disassembler_run(std::ostream &out, int documentKind, const std::string &version)
{
    // 1 selects JSON and 2 XML; any other number, including 0 or a negative, gives text.
    const DocumentKind kind = documentKind == 1 ? DocumentKind::Json
                              : documentKind == 2 ? DocumentKind::Xml
                                                  : DocumentKind::Text;
    disasm_write_document(out, kind, version);
}
