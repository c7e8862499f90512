// Console mode: the free run of the loaded image.

#include "Console.h"
#include "ConsoleEvents.h"
#include "FaultReport.h"
#include "Hal.h"
#include "Machine.h"
#include "RunModes.h"

namespace {

constexpr uint32_t StopFlags = VM_HALT | VM_SEGV;

} // namespace

void vm_step_unless_sleeping()
{
    hal_timer_check();
    if ((zorv_vm.flags & VM_SUSP) && zorv_vm.isr == ISR_MAIN)
        return;
    vm_step();
}

void console_run(bool verbose, std::ostream &out)
{
    if (verbose) {
        console_run_verbose(out);
        return;
    }
    console_subscribe(CONSOLE_ALL_EVENTS);
    for (;;) {
        const uint32_t events = console_take();
        if (events & CONSOLE_CLOSE)
            return;
        if (events & (CONSOLE_CTRL_C | CONSOLE_CTRL_BREAK)) {
            if (!console_break_in(out))
                return;
        }
        // Without timers or a pending delay the timer check has nothing to
        // do: run a batch of plain steps between two event checks. (A batch
        // whose count ends inside a decoded run finishes in plain steps; at
        // 65536 steps, well under a millisecond of the decoded run, events
        // are still taken at once and those ends cost next to nothing. A
        // batch of host calls, which take longer, ends at the first one
        // after an event.)
        if (vm_run_batch(65536) != 0) {
            if (zorv_vm.flags & StopFlags)
                return;
            continue;
        }
        for (unsigned i = 0; i < 4096; ++i) {
            vm_step_unless_sleeping();
            if (zorv_vm.flags & StopFlags)
                return;
            if (console_pending())
                break;
            if ((zorv_vm.flags & VM_SUSP) && zorv_vm.isr == ISR_MAIN) {
                sleep_ms(1); // delay(): wait without spinning the processor
                break;
            }
        }
    }
}
