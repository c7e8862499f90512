// Fuzz target: a board support package file (.zbsp, XML) through the
// loader and the queries the project window and the compiler make.

#include "Bsp.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

// The loader reads a path: the input goes to an in-memory file.
int memoryFile()
{
    static const int fd = memfd_create("zbsp", 0);
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int fd = memoryFile();
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        __builtin_trap();
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    zorv::Bsp bsp;
    std::string error;
    bsp.load(path.c_str(), &error);
    bool found = false;
    for (const std::string &peripheral : bsp.peripheralNames()) {
        bsp.peripheralBase(peripheral, &found);
        for (const std::string &reg : bsp.registerNames(peripheral)) {
            bsp.registerOffset(peripheral, reg, &found);
            bsp.registerAccess(peripheral, reg, &found);
        }
    }
    std::ostringstream dump;
    bsp.dump(dump);
    return 0;
}
