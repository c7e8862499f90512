// Fuzz target: an untrusted image file, loaded, written as a disassembly
// document in each of its forms, and run for a bounded number of steps with
// the interrupt entries taken along the way.

#include "NullStream.h"
#include "RunModes.h"
#include "RunnerFuzzState.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::resetRunner(RUN_MODE_LOCAL);
    image_assign(data, uint32_t(size));
    if (vm_load() != 0)
        return 0;
    NullStream document;
    for (int kind = 0; kind < 3; ++kind) // text, JSON, XML
        disassembler_run(document, kind, "0.0.0");
    vm_load(); // the machine starts from the loaded state
    for (unsigned step = 0; step < fuzz::kMaxSteps; ++step) {
        if (vm_exec() != 0)
            break;
        // Interrupts arrive between steps on a device; take each once.
        if (step == 64 && vm_can_interrupt(ISR_MSG)) {
            static const uint8_t message[] = "fuzz";
            hal_msg_store(0xFFFF, 2, message, sizeof message - 1);
            vm_irq_msg();
        } else if (step == 128 && vm_can_interrupt(ISR_EXTI)) {
            vm_irq_exti(1, 1);
        } else if (step == 192 && vm_can_interrupt(ISR_ACK)) {
            vm_irq_ack(0);
        }
        hal_timer_check();
    }
    return 0;
}
