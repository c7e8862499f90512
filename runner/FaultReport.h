#pragma once

#include <cstdint>

// Process-wide pieces shared by the machine, the hardware layer and the
// serving modes: run mode, device configuration record, the fault routine and
// the script's host output. Nothing here calls a layer above the machine: the
// serving loops install the output sink.

enum RunMode : int {
    RUN_MODE_LOCAL = 0,     // console and disassembler
    RUN_MODE_SERVER = 1,    // debug server
    RUN_MODE_EMULATOR = 2,  // emulator
};

void run_mode_set(int mode);
int run_mode();

// The emulated device's configuration record (8 bytes, little-endian on the wire).
struct DeviceConfig {
    uint16_t Header;
    uint16_t Address;
    uint32_t ASMBin;
};
DeviceConfig &device_config();

// The single fault routine: logs "asm error: segmentation fault at 0x%08x"
// (EIP) to the log stream unfiltered, sets SEGV and flushes standard error.
void vm_fault_report();

// Where the script's host output goes in run modes 1 and 2; the serving
// loops install their sink. Run mode 0 drops the text.
using ScriptOutputSink = void (*)(const uint8_t *text, uint32_t length);
void script_output_set_sink(ScriptOutputSink sink);
void script_output(const uint8_t *text, uint32_t length);
