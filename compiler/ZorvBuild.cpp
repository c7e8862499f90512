#include "ZorvBuild.h"

#include "Bsp.h"
#include "CodeGenerator.h"
#include "ZorvDiagnostics.h"
#include "ZorvDriver.h"
#include "ZorvBlock.h"
#include "ZorvImageBuffer.h"

#include <cerrno>
#include <cstdio>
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

    Driver driver(&generator);
    driver.defines = generator.defines();
    const unsigned long errorsBefore = compiler_error_count;
    if (!driver.parseFile(request.mainFile) || !driver.root
        || !driver.root->preprocess(generator, driver.lineMap) || compiler_error_count != errorsBefore) {
        removeStaleImage(request.output);
        result.outcome = BuildResult::ParseFailed;
        return result;
    }

    // The image is built in memory (the generator goes back for every
    // fixup, which on a file stream costs a system call each), then written
    // beside its destination in one piece and takes the real name only once
    // it is complete.
    std::string temporary;
    const int file = createTemporaryImage(request.output, &temporary);
    if (file < 0) {
        removeStaleImage(request.output);
        result.outcome = BuildResult::OutputFailed;
        return result;
    }
    ImageBuffer buffer;
    std::ostream image(&buffer);
    generator.useImageBuffer(&buffer);
    bool ok = generator.writeHeader(image, request.debug, false) && driver.root->compile(generator, image)
              && compiler_error_count == errorsBefore;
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
