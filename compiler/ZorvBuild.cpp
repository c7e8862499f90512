#include "ZorvBuild.h"

#include "Bsp.h"
#include "CodeGenerator.h"
#include "ZorvDiagnostics.h"
#include "ZorvDriver.h"
#include "ZorvBlock.h"
#include "ZorvImageBuffer.h"

#include "ZorvCompileSupport.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <unistd.h>

namespace zorv {

namespace {

// Creates a new file beside the output under a name no other file has
// (never one planted there before, nor the target of a link) and returns
// its descriptor, or -1.
int createTemporaryImage(const std::string &output, std::string *path)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = output + ".tmp" + std::to_string(getpid()) + "-";
        for (int i = 0; i < 8; ++i)
            name += letters[random() % (sizeof letters - 1)];
        // O_EXCL refuses any existing name, a link included; the mode is the
        // one every new file of the user gets.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            *path = name;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

// A failed build leaves no image of an earlier one behind, but it never
// deletes a file that is not a compiled image.
void removeStaleImage(const std::string &output)
{
    if (isCompiledImage(output))
        std::remove(output.c_str());
}

} // namespace

bool isCompiledImage(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    unsigned char start[4] = {};
    if (!file.read(reinterpret_cast<char *>(start), sizeof start))
        return false;
    // Byte-order mark 0xFFFE and magic 0xA0A1, both little-endian.
    return start[0] == 0xFE && start[1] == 0xFF && start[2] == 0xA1 && start[3] == 0xA0;
}

ScriptOutcome compileScript(CodeGenerator &generator, const std::string &path, const std::string *text, bool debug,
                            std::ostream &image, const std::function<bool()> &beforeCompile)
{
    Driver driver(&generator);
    driver.defines = generator.defines();
    const bool header = generator.writeHeader(image, debug, false);

    // The macro pass stops at the first declaration it fails on, and the
    // compile pass at the first one it fails on; a failed macro pass, or an
    // error printed in it, compiles nothing at all.
    CompilerMessageCapture macroMessages;
    CompilerMessageCapture compileMessages;
    bool macroFailed = false;
    bool compileFailed = false;
    std::exception_ptr macroException;
    std::exception_ptr compileException;
    driver.declarationSink = [&](ZorvNode *declaration) {
        struct Release {
            ZorvNode *node;
            ~Release() { ZorvNode::release(node); }
        } release{declaration};
        if (macroFailed || macroException || compileException)
            return;
        {
            CompilerMessageCaptureScope capture(&macroMessages);
            try {
                macroFailed = !declaration->preprocess(generator, driver.lineMap);
            } catch (...) {
                macroException = std::current_exception();
            }
        }
        if (macroFailed || macroException || macroMessages.errors != 0 || !header || compileFailed)
            return;
        CompilerMessageCaptureScope capture(&compileMessages);
        try {
            compileFailed = !declaration->compile(generator, image);
        } catch (...) {
            compileException = std::current_exception();
        }
    };

    const unsigned long errorsBefore = compiler_error_count;
    const bool parsed = text ? driver.parseString(*text, path) : driver.parseFile(path);
    driver.declarationSink = nullptr;
    if (!parsed || driver.declarationCount == 0 || compiler_error_count != errorsBefore)
        return ScriptOutcome::ParseFailed;

    macroMessages.replay();
    if (macroException)
        std::rethrow_exception(macroException);
    if (macroFailed || compiler_error_count != errorsBefore)
        return ScriptOutcome::ParseFailed;
    if (beforeCompile && !beforeCompile())
        return ScriptOutcome::Stopped;
    if (!header)
        return ScriptOutcome::CompileFailed;

    compileMessages.replay();
    if (compileException)
        std::rethrow_exception(compileException);
    if (compileFailed) {
        // The tree's root reports the failure last: the whole file, its
        // location that of its first declaration.
        ZorvBlock *unit = new ZorvBlock(driver.firstDeclaration);
        unit->statements.resize(driver.declarationCount, nullptr);
        pass::remapLocation(*unit, driver.lineMap);
        pass::whileCompiling(*unit);
        ZorvNode::release(unit);
        return ScriptOutcome::CompileFailed;
    }
    return compiler_error_count == errorsBefore ? ScriptOutcome::Compiled : ScriptOutcome::CompileFailed;
}

BuildResult runBuild(const BuildRequest &request)
{
    BuildResult result;
    CodeGenerator generator;
    // The compiler takes include locations as files and searches beside
    // them; a trailing separator makes a directory its own search place.
    for (const std::string &directory : request.includeDirectories)
        generator.addSourceFile(directory.empty() || directory.back() == '/' ? directory : directory + "/");
    for (const auto &define : request.defines) {
        std::string message;
        generator.addDefine(define.first, define.second, &message);
        if (!message.empty())
            result.defineMessages.push_back(message);
    }
    if (request.optimize)
        generator.setOptimizationLevel(1);
    if (request.bsp)
        generator.attachBsp(request.bsp);

    // The image is built in memory (the generator goes back for every
    // fixup, which on a file stream costs a system call each), then written
    // beside its destination in one piece and takes the real name only once
    // it is complete.
    ImageBuffer buffer;
    std::ostream image(&buffer);
    generator.useImageBuffer(&buffer);
    std::string temporary;
    int file = -1;
    const ScriptOutcome outcome
        = compileScript(generator, request.mainFile, nullptr, request.debug, image, [&] {
              file = createTemporaryImage(request.output, &temporary);
              return file >= 0;
          });
    if (outcome == ScriptOutcome::ParseFailed || outcome == ScriptOutcome::Stopped) {
        generator.useImageBuffer(nullptr);
        removeStaleImage(request.output);
        result.outcome = outcome == ScriptOutcome::Stopped ? BuildResult::OutputFailed : BuildResult::ParseFailed;
        return result;
    }
    bool ok = outcome == ScriptOutcome::Compiled;
    if (ok)
        ok = generator.link(request.mainFile, image, result.linkError);
    if (ok) {
        for (const std::string &warning : generator.linkWarnings())
            compiler_message("zcc", "warning", kColourWarning, "%s\n", warning.c_str());
    }
    generator.useImageBuffer(nullptr);
    ok = ok && image.good();
    bool written = true;
    if (ok) {
        const std::string_view bytes = buffer.bytes();
        written = writeAll(file, bytes.data(), bytes.size());
    }
    written = ::close(file) == 0 && written;
    if (ok && written && std::rename(temporary.c_str(), request.output.c_str()) == 0) {
        result.outcome = BuildResult::Built;
        result.textSize = generator.textSize();
        result.dataSize = generator.dataSize();
        result.bssSize = generator.bssSize();
        return result;
    }
    std::remove(temporary.c_str());
    removeStaleImage(request.output);
    if (ok)
        result.linkError = request.output + ": cannot write the image";
    result.outcome = BuildResult::CompileFailed;
    return result;
}

} // namespace zorv
