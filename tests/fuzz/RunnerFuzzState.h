#pragma once

// Shared by the velmora-zdb fuzz targets: the runner's process-wide state
// back to a fresh start before each input, logs discarded, and no real
// sleeping (a pending close event makes every sleep return at once).

#include "ConsoleEvents.h"
#include "FaultReport.h"
#include "Hal.h"
#include "ImageStore.h"
#include "Log.h"
#include "Machine.h"
#include "NullStream.h"

#include <csignal>
#include <cstdlib>

namespace fuzz {

// Steps one input may run at most; enough to reach loops and built-ins,
// small enough to keep thousands of executions per second.
constexpr unsigned kMaxSteps = 4096;

inline NullStream &discardedLog()
{
    static NullStream stream;
    return stream;
}

// Once per process: the script's sleep returns at once while a close event
// is pending, and nothing in the fuzz targets ever takes the event.
inline void preventSleeping()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    console_subscribe(CONSOLE_CLOSE);
    std::raise(SIGHUP);
}

inline void resetRunner(int runMode)
{
    preventSleeping();
    log_set_stream(&discardedLog());
    log_set_mask(LOG_NOTE | LOG_HAL | LOG_CORE | LOG_EMU | LOG_NET | LOG_SYS);
    vm_reset();
    zorv_hal_reset();
    zorv_hal_init();
    std::srand(1); // the hardware layer's random numbers repeat per input
    image_clear();
    run_mode_set(runMode);
    script_output_set_sink(nullptr);
    device_config() = DeviceConfig{};
}

} // namespace fuzz
