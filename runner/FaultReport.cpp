#include "FaultReport.h"

#include "ConsoleEvents.h"
#include "Log.h"
#include "MachineState.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <iostream>

namespace {

int g_runMode = RUN_MODE_LOCAL;
DeviceConfig g_deviceConfig{};
ScriptOutputSink g_sink = nullptr;

} // namespace

void run_mode_set(int mode)
{
    g_runMode = mode;
}

int run_mode()
{
    return g_runMode;
}

DeviceConfig &device_config()
{
    return g_deviceConfig;
}

void vm_fault_report()
{
    char line[64];
    std::snprintf(line, sizeof line, "asm error: segmentation fault at 0x%08x\n", zorv_vm.regs[VM_EIP]);
    log_stream() << line;
    zorv_vm.flags |= VM_SEGV;
    std::cerr.flush();
}

void script_output_set_sink(ScriptOutputSink sink)
{
    g_sink = sink;
}

void script_output(const uint8_t *text, uint32_t length)
{
    if (g_runMode != RUN_MODE_LOCAL && g_sink)
        g_sink(text, length);
}

void sleep_ms(uint32_t ms)
{
    // Sleep in slices so that a console event ends the wait.
    while (ms > 0 && !console_pending()) {
        const uint32_t slice = ms < 50 ? ms : 50;
        timespec request{time_t(slice / 1000), long(slice % 1000) * 1000000L};
        while (nanosleep(&request, &request) != 0 && errno == EINTR && !console_pending()) {
        }
        ms -= slice;
    }
}
