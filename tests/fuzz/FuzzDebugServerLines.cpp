// Fuzz target: the command lines a TCP client sends to the debug server,
// against a small script with a message routine. Each line is parsed and
// handled as in the serving loop; while the client lets the machine run it
// takes a bounded number of steps after each line.

#include "DebugServer.h"
#include "NetTestImage.h"
#include "RunModes.h"
#include "RunnerFuzzState.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr unsigned kStepsPerLine = 64;

const std::vector<uint8_t> &script()
{
    static const std::vector<uint8_t> image = NetTestImage::echo();
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::resetRunner(RUN_MODE_SERVER);
    image_assign(script().data(), uint32_t(script().size()));
    if (vm_load() != 0)
        __builtin_trap(); // the fixed script must always load
    server_clear_line();

    bool running = true;
    size_t at = 0;
    while (at < size) {
        const int used = server_parse_line(data + at, int(size - at));
        if (used <= 0)
            break; // an unfinished line waits for more input
        at += size_t(used);
        server_handle_line(running);
        for (unsigned step = 0; running && step < kStepsPerLine; ++step) {
            if (zorv_vm.flags & (VM_HALT | VM_SEGV))
                break;
            vm_step_unless_sleeping();
        }
        if (zorv_vm.flags & (VM_HALT | VM_SEGV))
            break; // the server says "Q" and ends here
    }
    return 0;
}
