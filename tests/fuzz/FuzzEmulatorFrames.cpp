// Fuzz target: the byte stream a TCP client sends to the emulated device.
// SLIP frames are decoded and answered (the replies are built and framed;
// with no client connected they go nowhere), and a machine started by the
// client runs a bounded number of steps after each received chunk, as in
// the serving loop.

#include "EmulatorProtocol.h"
#include "RunModes.h"
#include "RunnerFuzzState.h"
#include "Slip.h"

#include <cstddef>
#include <cstdint>

namespace {

// Input arrives in receive-sized chunks; a frame may span two of them.
constexpr size_t kChunk = 97;
constexpr unsigned kStepsPerChunk = 256;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::resetRunner(RUN_MODE_EMULATOR);
    slip_reset(slip_decoder);
    asm_clear_timers();
    zorv_vm.flags |= VM_HALT; // as after accepting a client with no image yet

    for (size_t at = 0; at < size; at += kChunk) {
        const size_t n = size - at < kChunk ? size - at : kChunk;
        emu_feed(data + at, int(n));
        for (unsigned step = 0; step < kStepsPerChunk; ++step) {
            if (image_size() == 0 || (zorv_vm.flags & (VM_HALT | VM_SEGV)))
                break;
            vm_step_unless_sleeping();
        }
    }
    return 0;
}
