// A Build compiles each top-level declaration as soon as it is parsed and
// releases its nodes. These tests hold it to what the whole-tree sequence
// (parse the whole script, then the macro and include pass over the tree,
// then the compile pass over it) gives: the same image bytes and the same
// diagnostics in the same order, for every script the tests and benchmarks
// keep.
#include "PassFixture.h"

#include "ZorvBlock.h"
#include "ZorvDriver.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace zorv::test {
namespace {

namespace fs = boost::filesystem;

struct Compiled {
    enum Stage { Parse, Compile, Link, Built };
    Stage stage = Parse;
    std::string diagnostics; // messages and standard error notes, in order
    std::string image;
    std::string linkError;
    std::vector<std::string> linkWarnings;
};

// Diagnostics and the notes on standard error into one text, in order.
class MessageRecorder
{
public:
    MessageRecorder()
        : m_savedError(std::cerr.rdbuf(m_text.rdbuf()))
    {
        set_compiler_message_stream(&m_text);
    }
    ~MessageRecorder()
    {
        set_compiler_message_stream(nullptr);
        std::cerr.rdbuf(m_savedError);
    }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;
    std::string text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
    std::streambuf *m_savedError;
};

// The script at `path`, or `text` under that name.
bool parse(Driver &driver, const std::string &path, const std::string *text)
{
    return text ? driver.parseString(*text, path) : driver.parseFile(path);
}

void link(CodeGenerator &generator, const std::string &path, std::stringstream &image, Compiled &result)
{
    result.stage = Compiled::Link;
    if (!generator.link(path, image, result.linkError))
        return;
    result.stage = Compiled::Built;
    result.image = image.str();
    result.linkWarnings = generator.linkWarnings();
}

// The whole-tree sequence, as a Build ran it before declarations were
// compiled as they are parsed.
Compiled wholeTree(const std::string &path, const std::string *text, int optimization, bool debug)
{
    Compiled result;
    MessageRecorder messages;
    {
        CodeGenerator generator;
        generator.setOptimizationLevel(optimization);
        Driver driver(&generator);
        driver.defines = generator.defines();
        std::stringstream image(std::ios::in | std::ios::out | std::ios::binary);
        const unsigned long errorsBefore = compiler_error_count;
        if (parse(driver, path, text) && driver.root && driver.root->preprocess(generator, driver.lineMap)
            && compiler_error_count == errorsBefore) {
            result.stage = Compiled::Compile;
            if (generator.writeHeader(image, debug, false) && driver.root->compile(generator, image)
                && compiler_error_count == errorsBefore)
                link(generator, path, image, result);
        }
    }
    result.diagnostics = messages.text();
    return result;
}

// What zorvc and the IDE run.
Compiled streamed(const std::string &path, const std::string *text, int optimization, bool debug)
{
    Compiled result;
    MessageRecorder messages;
    {
        CodeGenerator generator;
        generator.setOptimizationLevel(optimization);
        std::stringstream image(std::ios::in | std::ios::out | std::ios::binary);
        const ScriptOutcome outcome = compileScript(generator, path, text, debug, image);
        if (outcome != ScriptOutcome::ParseFailed)
            result.stage = Compiled::Compile;
        if (outcome == ScriptOutcome::Compiled)
            link(generator, path, image, result);
    }
    result.diagnostics = messages.text();
    return result;
}

void expectSame(const Compiled &expected, const Compiled &actual)
{
    EXPECT_EQ(actual.stage, expected.stage);
    EXPECT_EQ(actual.diagnostics, expected.diagnostics);
    EXPECT_EQ(actual.linkError, expected.linkError);
    EXPECT_EQ(actual.linkWarnings, expected.linkWarnings);
    // Compared as bytes; the first difference is what a reader needs.
    EXPECT_EQ(actual.image.size(), expected.image.size());
    const auto difference = std::mismatch(expected.image.begin(), expected.image.end(), actual.image.begin(),
                                          actual.image.end());
    EXPECT_TRUE(difference.first == expected.image.end() && difference.second == actual.image.end())
        << "images differ from byte " << (difference.first - expected.image.begin());
}

// Every path (under `root`) that ends in .zos, sorted.
std::vector<std::string> scriptsUnder(const fs::path &root)
{
    std::vector<std::string> paths;
    boost::system::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".zos")
            paths.push_back(it->path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The compiler's own lines of a text, without notes of the system (the
// locales it lacks) around them.
std::string diagnosticLines(const std::string &text)
{
    std::istringstream lines(text);
    std::string line;
    std::string kept;
    while (std::getline(lines, line)) {
        if (line.rfind("zcc: ", 0) == 0)
            kept += line + "\n";
    }
    return kept;
}

void compareBothWays(const std::string &path, const std::string *text = nullptr)
{
    for (const int optimization : {0, 1}) {
        for (const bool debug : {false, true}) {
            SCOPED_TRACE(path + (optimization ? " -O" : "") + (debug ? " -g" : ""));
            expectSame(wholeTree(path, text, optimization, debug), streamed(path, text, optimization, debug));
        }
    }
}

// The test programs and their includes, the front-end and pass data, the
// examples and the benchmark programs: images and diagnostics, with and
// without optimisation and debug information. The data holds the script
// whose debug table overflows (only whole functions keep their locations).
TEST(StreamingCompileTest, KeptScriptsCompileAsTheWholeTreeDid)
{
    const fs::path source(ZORV_SOURCE_DIR);
    std::vector<std::string> scripts;
    for (const char *folder : {"tests/compiler/programs", "tests/compiler/data", "examples", "bench/programs"}) {
        const std::vector<std::string> found = scriptsUnder(source / folder);
        scripts.insert(scripts.end(), found.begin(), found.end());
    }
    ASSERT_GT(scripts.size(), 80u);
    size_t built = 0;
    size_t overflowing = 0;
    for (const std::string &path : scripts) {
        compareBothWays(path);
        const Compiled debugBuild = streamed(path, nullptr, 0, true);
        built += debugBuild.stage == Compiled::Built;
        overflowing += !debugBuild.linkWarnings.empty();
    }
    // Both kinds of ending are among them, and the debug table's overflow.
    EXPECT_GT(built, 40u);
    EXPECT_LT(built, scripts.size());
    EXPECT_GE(overflowing, 1u);
}

// The compile benchmark's generated scripts: 30 functions build; 300 do not
// fit one image and fail at the link, after the whole compile.
TEST(StreamingCompileTest, BenchmarkScriptsCompileAsTheWholeTreeDid)
{
    const fs::path dir = fs::temp_directory_path() / fs::unique_path("zorv-stream-%%%%-%%%%");
    for (const int functions : {30, 300}) {
        const fs::path out = dir / std::to_string(functions);
        const std::string generated = runCommand("python3 " + std::string(ZORV_SOURCE_DIR)
                                                 + "/bench/compile/generate.py --functions " + std::to_string(functions)
                                                 + " " + out.string());
        const std::string script = (out / "part1.zos").string();
        ASSERT_TRUE(fs::exists(script)) << generated;
        compareBothWays(script);
        const Compiled result = streamed(script, nullptr, 0, true);
        EXPECT_EQ(result.stage, functions == 30 ? Compiled::Built : Compiled::Link) << result.diagnostics;
    }
    boost::system::error_code ec;
    fs::remove_all(dir, ec);
}

// Warnings and errors of several functions, a forward call through a
// prototype and macros redefined between the functions: the macro pass's
// messages (of the whole file) come before the compile pass's, the compile
// stops at the first function that fails and the tree's root reports it
// last; a later syntax error or a failed include shows only what the parse
// or the macro pass found.
TEST(StreamingCompileTest, DiagnosticsComeInTheOrderOfTheWholeTreePasses)
{
    const std::string head = "#define LIMIT 3\n"
                             "var table = [1, 2, 3];\n"
                             "var later(var a);\n"
                             "var ghost();\n"
                             "var early() {\n"
                             "    var x = table[7];\n"
                             "    return later(x) + LIMIT;\n"
                             "}\n"
                             "#define LIMIT 4\n"
                             "var later(var a) {\n"
                             "    var y = table[9];\n"
                             "    return a + y + LIMIT;\n"
                             "}\n";
    const std::string broken = "var broken() {\n"
                               "    var w = table[5];\n"
                               "    return nothing;\n"
                               "}\n"
                               "var after() {\n"
                               "    var v = table[8];\n"
                               "    return missing;\n"
                               "}\n";
    const std::string tail = "#define LIMIT 5\n"
                             "var main() { return early() + ghost(); }\n";
    struct Case {
        const char *name;
        std::string source;
        Compiled::Stage stage;
        std::string diagnostics;
        std::string linkError;
    };
    const std::string redefinedLate = "zcc: warning: main.zos:22:1: LIMIT redefined\n";
    const std::vector<Case> cases = {
        {"link", head + tail, Compiled::Link,
         "zcc: warning: main.zos:9:1: LIMIT redefined\n"
         "zcc: warning: main.zos:14:1: LIMIT redefined\n"
         "zcc: warning: main.zos:6:13: array index 7 out of bounds\n"
         "zcc: warning: main.zos:11:13: array index 9 out of bounds\n",
         "undefined reference to ghost"},
        {"compile", head + broken + tail, Compiled::Compile,
         "zcc: warning: main.zos:9:1: LIMIT redefined\n" + redefinedLate
             + "zcc: warning: main.zos:6:13: array index 7 out of bounds\n"
               "zcc: warning: main.zos:11:13: array index 9 out of bounds\n"
               "zcc: warning: main.zos:15:13: array index 5 out of bounds\n"
               "zcc: error: main.zos:16:12: undeclared identifier nothing\n"
               "zcc: error: main.zos:16:12: while compiling compound_expression@1(<Identifier(nothing@identifier)>,)\n"
               "zcc: error: main.zos:16:5: while compiling return "
               "<compound_expression@1(<Identifier(nothing@identifier)>,)>\n"
               "zcc: error: main.zos:16:5: while compiling block_stmt@1{...}\n"
               "zcc: error: main.zos:14:14: while compiling block@1/1{...}\n"
               "zcc: error: main.zos:14:1: while compiling declare "
               "<Identifier(broken@identifier)>(...@0){block@1/1{...}}\n"
               "zcc: error: main.zos:1:1: while compiling block_stmt@11{...}\n",
         ""},
        {"syntax", head + broken + tail + "var }\n", Compiled::Parse,
         "zcc: error: main.zos:24:5 syntax error, unexpected Lex_RBrace, expecting Lex_Identifier or Lex_LParen\n",
         ""},
        {"include", head + "#include \"absent.zos\"\n" + broken + tail, Compiled::Parse,
         "zcc: warning: main.zos:9:1: LIMIT redefined\n"
         "zcc: error: main.zos:14:1: absent.zos: No such file or directory\n",
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Compiled whole = wholeTree("main.zos", &c.source, 0, true);
        const Compiled actual = streamed("main.zos", &c.source, 0, true);
        expectSame(whole, actual);
        EXPECT_EQ(actual.stage, c.stage);
        EXPECT_EQ(diagnosticLines(actual.diagnostics), c.diagnostics);
        EXPECT_EQ(actual.linkError, c.linkError);
    }
}

} // namespace
} // namespace zorv::test
