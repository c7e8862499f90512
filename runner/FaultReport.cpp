/*
 * Keeps the run mode, device record and output sink in file-level state, and turns a fault into a
 * log line plus the SEGV flag.
 */
#include "FaultReport.h"

#include "Log.h"
#include "MachineState.h"

#include <cstdio>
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
    // Local mode drops the text even with a sink installed; other modes drop it until one is set.
    if (g_runMode != RUN_MODE_LOCAL && g_sink)
        g_sink(text, length);
}
