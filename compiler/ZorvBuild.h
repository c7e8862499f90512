#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zorv {

class Bsp;
class CodeGenerator;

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

// How the compile of one script ended.
enum class ScriptOutcome {
    Compiled,      // every declaration compiled; the image waits for its link
    ParseFailed,   // preprocessing, parsing or the macro and include pass failed
    Stopped,       // the caller's step before the compile pass said no
    CompileFailed, // the compile pass failed
};

// The front end and the compile pass of a Build over one script: writes the
// image header to `image`, then parses the script at `path` (or `text`, when
// given, under that name) and compiles each top-level declaration as soon as
// it is parsed, releasing its syntax nodes; the generator keeps what later
// code needs (symbols, signatures, call fixups, the data pool, debug
// locations). What comes out is what a parse of the whole script, then a
// macro and include pass over the whole tree, then a compile pass over it
// would give: the same image bytes, and the same diagnostics in the same
// order (those of a later pass are held back until the earlier passes are
// done, and dropped when an earlier pass fails). `beforeCompile`, when set,
// runs once the parse and the macro pass have succeeded, before any
// diagnostic of the compile pass is shown; false stops there.
ScriptOutcome compileScript(CodeGenerator &generator, const std::string &path, const std::string *text, bool debug,
                            std::ostream &image, const std::function<bool()> &beforeCompile = {});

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
