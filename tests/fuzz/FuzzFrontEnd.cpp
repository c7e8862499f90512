// Fuzz target: script source text through the compiler's front end (line
// preprocessor, scanner, parser and syntax tree), diagnostics discarded.

#include "ZorvDiagnostics.h"
#include "ZorvDriver.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::ostringstream messages;
    set_compiler_message_stream(&messages);
    {
        zorv::Driver driver(nullptr);
        driver.parseString(std::string(reinterpret_cast<const char *>(data), size), "fuzz.zos");
    }
    set_compiler_message_stream(nullptr);
    return 0;
}
