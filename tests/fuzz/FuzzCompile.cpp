// Fuzz target: script source text through the whole compiler as a Build
// (zorvc, the IDE) runs it: line preprocessor, parser, each declaration
// through the macro and include pass and compiled as soon as it is parsed,
// and the linker into an in-memory image. Built twice, without and with
// optimisation (ZORV_FUZZ_OPTIMIZE).

#include "CodeGenerator.h"
#include "ZorvBuild.h"
#include "ZorvDiagnostics.h"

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
        const std::string source(reinterpret_cast<const char *>(data), size);
        std::ostringstream image(std::ios::out | std::ios::binary);
        std::string error;
        if (zorv::compileScript(generator, "fuzz.zos", &source, true, image) == zorv::ScriptOutcome::Compiled)
            generator.link("fuzz.zos", image, error);
    }
    set_compiler_message_stream(nullptr);
    return 0;
}
