// Fuzz target: script source text through the whole compiler as a Build
// runs it: line preprocessor, parser, macro and include pass, compile pass
// and linker into an in-memory image. Built twice, without and with
// optimisation (ZORV_FUZZ_OPTIMIZE).

#include "CodeGenerator.h"
#include "ZorvBlock.h"
#include "ZorvDiagnostics.h"
#include "ZorvDriver.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#ifndef ZORV_FUZZ_OPTIMIZE
#define ZORV_FUZZ_OPTIMIZE 0
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::ostringstream messages;
    set_compiler_message_stream(&messages);
    {
        zorv::CodeGenerator generator;
        generator.setOptimizationLevel(ZORV_FUZZ_OPTIMIZE);
        zorv::Driver driver(&generator);
        driver.defines = generator.defines();
        const std::string source(reinterpret_cast<const char *>(data), size);
        if (driver.parseString(source, "fuzz.zos") && driver.root
            && driver.root->preprocess(generator, driver.lineMap)) {
            std::ostringstream image(std::ios::out | std::ios::binary);
            std::string error;
            if (generator.writeHeader(image, true, false) && driver.root->compile(generator, image))
                generator.link("fuzz.zos", image, error);
        }
    }
    set_compiler_message_stream(nullptr);
    return 0;
}
