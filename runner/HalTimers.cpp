// Clock, delay, sleep and the script timer queue of the hardware layer.

#include "ConsoleEvents.h"
#include "Hal.h"
#include "HalInternal.h"
#include "HalTrace.h"
#include "Machine.h"
#include "MachineHooks.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <vector>

namespace {

struct ScriptTimer {
    uint64_t due;
    uint32_t routine;
};

uint64_t g_wakeUp = 0;
// Kept sorted by due time, so only the front entry needs checking. Every change must be followed
// by syncCount, or the machine's run loops see a stale count.
std::vector<ScriptTimer> g_timers;

std::vector<ScriptTimer> &timers()
{
    return g_timers;
}

void syncCount()
{
    vm_timers_queued = uint32_t(timers().size());
}

} // namespace

uint64_t hal_now_ms()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}

void hal_set_wake_up(uint64_t ms)
{
    g_wakeUp = ms;
}

void sleep_ms(uint32_t ms)
{
    // Sleep in slices so that a console event ends the wait.
    while (ms > 0 && !console_pending()) {
        // A wait of 120 ms becomes 50, 50 and 20, so a console event is noticed within about 50
        // ms.
        const uint32_t slice = ms < 50 ? ms : 50;
        timespec request{time_t(slice / 1000), long(slice % 1000) * 1000000L};
        // nanosleep writes the unslept rest back into request, so an interrupting signal continues
        // the slice instead of restarting it.
        while (nanosleep(&request, &request) != 0 && errno == EINTR && !console_pending()) {
        }
        ms -= slice;
    }
}

uint32_t zorv_hal_delay(uint32_t ms)
{
    if (std::ostream *out = hal_trace(LOG_NOTE)) {
        *out << "called zorv_hal_delay(ms=" << ms << ')';
        hal_trace_end(*out);
    }
    zorv_vm.flags |= VM_SUSP;
    // Returns without waiting: the flag marks the script suspended and hal_timer_check clears it
    // when this time is reached. A second call replaces the earlier wake-up time.
    g_wakeUp = hal_now_ms() + ms;
    return ms;
}

uint32_t zorv_hal_sleep(uint32_t ms)
{
    if (std::ostream *out = hal_trace(LOG_NOTE)) {
        *out << "called zorv_hal_sleep(ms=" << ms << ')';
        hal_trace_end(*out);
    }
    // Blocks the calling thread, unlike zorv_hal_delay, so it runs no timer check meanwhile.
    sleep_ms(ms);
    return ms;
}

uint32_t zorv_hal_start_timer(uint32_t ms, uint32_t routine)
{
    if (std::ostream *out = hal_trace(LOG_NOTE)) {
        *out << "called zorv_hal_start_timer(ms=" << ms << ", jmp=" << routine << ')';
        hal_trace_end(*out);
    }
    const ScriptTimer timer{hal_now_ms() + ms, routine};
    // after every entry with the same due time: equal times keep their order
    auto position = std::upper_bound(timers().begin(), timers().end(), timer,
                                     [](const ScriptTimer &a, const ScriptTimer &b) { return a.due < b.due; });
    timers().insert(position, timer);
    syncCount();
    return ms;
}

// Removes every queued entry of the routine, however often it was started; an unknown routine
// changes nothing. The result is 0 either way.
uint32_t zorv_hal_stop_timer(uint32_t routine)
{
    if (std::ostream *out = hal_trace(LOG_NOTE)) {
        *out << "called zorv_hal_stop_timer(jmp=" << routine << ')';
        hal_trace_end(*out);
    }
    auto &queue = timers();
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [routine](const ScriptTimer &t) { return t.routine == routine; }),
                queue.end());
    syncCount();
    return 0;
}

void hal_timer_check()
{
    VmState &vm = zorv_vm;
    // The clock is read only when something waits for it: this runs before
    // every step of the serving loops.
    if ((vm.flags & VM_SUSP) && hal_now_ms() >= g_wakeUp)
        vm.flags &= ~VM_SUSP;
    // A timer routine starts only from the main context; a due one stays queued until then.
    if (vm.isr != ISR_MAIN)
        return;
    auto &queue = timers();
    if (queue.empty() || queue.front().due > hal_now_ms())
        return;
    // The entry is taken out before vm_irq_timer runs, and one call fires at most one timer;
    // others already due wait for the next calls.
    const uint32_t routine = queue.front().routine;
    queue.erase(queue.begin());
    syncCount();
    vm_irq_timer(routine);
}

void asm_clear_timers()
{
    if (std::ostream *out = hal_trace(LOG_NOTE)) {
        *out << "called asm_clear_timers";
        hal_trace_end(*out);
    }
    timers().clear();
    syncCount();
}

uint32_t hal_timer_count()
{
    return uint32_t(timers().size());
}

void hal_timers_reset()
{
    timers().clear();
    syncCount();
    g_wakeUp = 0;
}
