#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zorv {

class Bsp;

// What one build compiles: the main script, where includes are looked up,
// the macros, the optimisation switch, the board and the image to write.
struct BuildRequest
{
    std::string mainFile;
    // Absolute directories searched by include directives, in order.
    std::vector<std::string> includeDirectories;
    std::vector<std::pair<std::string, std::string>> defines;
    bool optimize = false;
    bool debug = true;
    const Bsp *bsp = nullptr; // kept alive by the caller for the whole build
    std::string output;
};

// How a build ended and what it measured. Diagnostics are printed on the
// compiler's message stream while it runs; the caller points it wherever the
// lines belong.
struct BuildResult
{
    enum Outcome {
        Built,          // the image is at the output path
        ParseFailed,    // preprocessing or parsing failed; no image was written
        OutputFailed,   // the image file could not be created
        CompileFailed,  // compiling or linking failed; no image is left
    };
    Outcome outcome = ParseFailed;
    std::vector<std::string> defineMessages; // "<name> redefined"
    std::string linkError;
    uint32_t textSize = 0;
    uint32_t dataSize = 0;
    uint32_t bssSize = 0;

    bool ok() const { return outcome == Built; }
};

// True when the file opens with the byte-order mark and magic of an image.
bool isCompiledImage(const std::string &path);

// Runs one complete build with a code generator and a driver of its own:
// include directories, defines, optimisation, board, parse, macro and include
// pass, header, compile pass and link. The image is written beside the output
// under a temporary name and takes the output's name only once it is
// complete, so the output path never holds a half-written image; when the
// build fails an image left at the output path by an earlier build is
// removed, so it never holds a stale one (any other file stays).
BuildResult runBuild(const BuildRequest &request);

} // namespace zorv
