#pragma once

#include "CodeGenerator.h"
#include "ImageChecker.h"
#include "ZorvBuild.h"
#include "ZorvDiagnostics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace zorv::test {

// One Build of a source text, in-process, as zorvc and the IDE compile it
// (each declaration compiled as it is parsed), then the link. Diagnostics are collected; a
// linked image goes through the image checker.
struct PassResult {
    bool ok = false;
    std::string diagnostics;
    std::string image;
};

inline PassResult compileSource(const std::string &source, int optimization = 0, bool debug = false,
                                const std::string &name = "main.zos", const Bsp *package = nullptr)
{
    PassResult result;
    std::ostringstream messages;
    set_compiler_message_stream(&messages);
    {
        CodeGenerator generator;
        generator.setOptimizationLevel(optimization);
        if (package)
            generator.attachBsp(package);
        std::stringstream image(std::ios::in | std::ios::out | std::ios::binary);
        std::string error;
        result.ok = compileScript(generator, name, &source, debug, image) == ScriptOutcome::Compiled;
        if (result.ok && !generator.link(name, image, error)) {
            messages << "link: " << error << "\n";
            result.ok = false;
        }
        if (result.ok)
            result.image = image.str();
    }
    set_compiler_message_stream(nullptr);
    result.diagnostics = messages.str();
    if (result.ok) {
        const ImageReport report = ImageChecker::check(result.image);
        EXPECT_TRUE(report.ok()) << report.problemText() << report.listing();
    }
    return result;
}

// Output of a command run with standard input at its end; bounded by
// timeout(1), so a program that never halts ends the wait.
inline std::string runCommand(const std::string &command)
{
    std::string output;
    FILE *pipe = popen(("timeout 20 " + command + " </dev/null 2>&1").c_str(), "r");
    if (!pipe)
        return output;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

// Runs an image in velmora-zdb's console mode; the "Return value" it
// reports, or -1 with the output in `log`.
inline long long runImage(const std::string &image, std::string *log = nullptr)
{
    char path[] = "/tmp/zorv_pass_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return -1;
    close(fd);
    {
        std::ofstream file(path, std::ios::binary);
        file << image;
    }
    const std::string output = runCommand(std::string(ZORV_BIN_DIR) + "/velmora-zdb " + path);
    std::remove(path);
    if (log)
        *log = output;
    const size_t at = output.find("Return value: ");
    if (at == std::string::npos)
        return -1;
    char *end = nullptr;
    const long long value = std::strtoll(output.c_str() + at + 14, &end, 10);
    return end == output.c_str() + at + 14 ? -1 : value;
}

} // namespace zorv::test
