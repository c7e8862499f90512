#include "RunSlice.h"

#include "ConsoleEvents.h"
#include "Machine.h"
#include "RunModes.h"

#include <chrono>

namespace {
constexpr auto SLICE_TIME = std::chrono::milliseconds(5);
constexpr unsigned STEPS_BETWEEN_CLOCK_READS = 1024;

bool sleepingInMain()
{
    return (zorv_vm.flags & VM_SUSP) && zorv_vm.isr == ISR_MAIN;
}
} // namespace

int run_slice_wait_ms()
{
    return sleepingInMain() ? 10 : 0;
}

void run_slice()
{
    if (zorv_vm.flags & (VM_HALT | VM_SEGV))
        return;
    const auto deadline = std::chrono::steady_clock::now() + SLICE_TIME;
    for (;;) {
        // Without queued timers or a pending delay the timer check has
        // nothing to do: run plain steps in a batch, as the console does.
        if (vm_run_batch(STEPS_BETWEEN_CLOCK_READS) == 0) {
            for (unsigned i = 0; i < STEPS_BETWEEN_CLOCK_READS; ++i) {
                vm_step_unless_sleeping();
                if ((zorv_vm.flags & (VM_HALT | VM_SEGV)) || sleepingInMain())
                    return;
            }
        }
        if ((zorv_vm.flags & (VM_HALT | VM_SEGV)) || sleepingInMain())
            return;
        if (console_pending() || std::chrono::steady_clock::now() >= deadline)
            return;
    }
}
