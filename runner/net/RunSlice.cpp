#include "RunSlice.h"

#include "ConsoleEvents.h"
#include "Machine.h"
#include "RunModes.h"
#include "TcpServer.h"

#include <chrono>

namespace {
constexpr auto SLICE_TIME = std::chrono::milliseconds(5);
constexpr unsigned STEPS_BETWEEN_CLOCK_READS = 1024;

bool sleepingInMain()
{
    return (zorv_vm.flags & VM_SUSP) && zorv_vm.isr == ISR_MAIN;
}

// The script's output waits for the client: the machine waits with it, as a
// device's print waits for a full line.
bool outputWaits()
{
    return tcp_server_output_pending() > 0;
}
} // namespace

int run_slice_wait_ms()
{
    return sleepingInMain() || outputWaits() ? 10 : 0;
}

void run_slice()
{
    if ((zorv_vm.flags & (VM_HALT | VM_SEGV)) || outputWaits())
        return;
    const auto deadline = std::chrono::steady_clock::now() + SLICE_TIME;
    for (;;) {
        // Without queued timers or a pending delay the timer check has
        // nothing to do: run plain steps in a batch, as the console does.
        if (vm_run_batch(STEPS_BETWEEN_CLOCK_READS) == 0) {
            for (unsigned i = 0; i < STEPS_BETWEEN_CLOCK_READS; ++i) {
                vm_step_unless_sleeping();
                if ((zorv_vm.flags & (VM_HALT | VM_SEGV)) || sleepingInMain() || outputWaits())
                    return;
            }
        }
        if ((zorv_vm.flags & (VM_HALT | VM_SEGV)) || sleepingInMain() || outputWaits())
            return;
        if (console_pending() || std::chrono::steady_clock::now() >= deadline)
            return;
    }
}
