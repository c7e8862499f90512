// Runs every program of tests/compiler/programs through the real tools: zorvc
// compiles it with optimisation off and on (value programs also with -O -g,
// whose image must carry debug locations), the image checker reads the
// image, velmora-zdb runs it in its console mode and the "Return value" line
// must match the program's expectation. Programs under programs/common are
// also compiled as C by the host compiler and must return the same value.
//
// A program states what it expects in its leading comment lines:
//   // expect: 42                 the value main returns
//   // expect: crashed            the run ends in a fault
//   // expect-error: <fragment>   compiling fails and stderr holds the fragment
//   // files: include/a.zos       further project files (for <...> includes)
//   // defines: NAME=1 OTHER="x"  project defines (-D)
//   // only: O0 | O1              run at that optimisation level only
//   // bsp: resources/Emulator.zbsp  board package (-b), relative to the source tree
//   // vectors: exti msg             the interrupt vectors set (the others must be 0)
// Files under programs/include and programs/known-bugs are not run.

#include "ImageChecker.h"
#include "../runner/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const fs::path corpusDir = fs::path(ZORV_SOURCE_DIR) / "tests" / "compiler" / "programs";

// One program file with what its header comment asks for. It is filled once while the test
// parameters are collected and then copied into each case.
struct ProgramCase {
    fs::path path;
    std::string name;           // test-name form of the path below programs/
    bool common = false;
    bool expectError = false;
    std::string expected;       // decimal value, "crashed", or the error fragment
    // Paths relative to the program's own folder.
    std::vector<std::string> files;
    std::vector<std::string> defines;
    // Empty means both levels.
    std::string only;
    std::string bsp;
    std::vector<std::string> vectors;
    std::string headerProblem;  // a malformed header, reported by the test
};

// One program in one compile setting; each becomes a test of its own.
struct CorpusCase {
    ProgramCase program;
    bool optimise = false;
    bool debug = false;   // with -g: the image carries debug sections and computes the same
};

// Shown by GoogleTest instead of the parameters' bytes.
void PrintTo(const ProgramCase &program, std::ostream *out)
{
    *out << program.path.generic_string();
}

void PrintTo(const CorpusCase &param, std::ostream *out)
{
    *out << param.program.path.generic_string() << (param.optimise ? " -O" : "") << (param.debug ? " -g" : "");
}

// Also drops a carriage return, so headers with CRLF line ends read the same. Text of blanks alone
// gives an empty string; otherwise a last non-blank character surely exists and the length below
// is valid, as in " 42 " with 3 - 1 = 2 characters from position 1.
std::string trim(const std::string &text)
{
    const size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return std::string();
    return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

// Splits at white space only. Quotes have no meaning here, so a value in a defines line cannot
// contain a space.
std::vector<std::string> splitWords(const std::string &text)
{
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// Reads bytes unchanged, as images need. A file that cannot be opened gives an empty string, not
// an error.
std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Derives the test name from the path and reads the leading comment lines. It runs while
// parameters are collected, outside a test, so a bad header is stored in headerProblem for the
// test to report.
ProgramCase readProgramCase(const fs::path &path)
{
    ProgramCase programCase;
    programCase.path = path;
    std::string relative = fs::relative(path, corpusDir).replace_extension().generic_string();
    // Must come before the slashes are replaced. For example common/loop-sum.zos is marked as
    // common here and then gets the name common_loop_sum.
    programCase.common = relative.rfind("common/", 0) == 0;
    // GoogleTest allows only letters, digits and underscores in a parameter's name. Two paths that
    // differ only in other characters would collide, both as test names and as image files.
    for (char &c : relative)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    programCase.name = relative;

    std::ifstream in(path);
    bool haveExpectation = false;
    for (std::string line; std::getline(in, line);) {
        line = trim(line);
        // The first line that is not a // comment ends the header, and so does a blank line; keys
        // after it are not seen.
        if (line.rfind("//", 0) != 0)
            break;
        const std::string body = trim(line.substr(2));
        const size_t colon = body.find(':');
        // Plain prose may stand between the keys: a line without a colon is skipped, and an
        // unknown key is ignored.
        if (colon == std::string::npos)
            continue;
        const std::string key = body.substr(0, colon);
        const std::string value = trim(body.substr(colon + 1));
        if (key == "expect" || key == "expect-error") {
            programCase.expectError = key == "expect-error";
            programCase.expected = value;
            // The last expectation line wins, and one without a value counts as missing.
            haveExpectation = !value.empty();
        } else if (key == "files") {
            programCase.files = splitWords(value);
        } else if (key == "defines") {
            programCase.defines = splitWords(value);
        } else if (key == "only") {
            programCase.only = value;
        } else if (key == "bsp") {
            programCase.bsp = value;
        } else if (key == "vectors") {
            programCase.vectors = splitWords(value);
        }
    }
    // Only the first problem found is kept. Values are compared as text, so a negative or
    // hexadecimal expectation such as -1 or 0x2A is refused here instead of failing later as a
    // wrong result.
    if (!haveExpectation)
        programCase.headerProblem = "no '// expect:' or '// expect-error:' line at the top";
    else if (!programCase.expectError && programCase.expected != "crashed" &&
             programCase.expected.find_first_not_of("0123456789") != std::string::npos)
        programCase.headerProblem = "expected value is not an unsigned decimal number: " + programCase.expected;
    else if (!programCase.only.empty() && programCase.only != "O0" && programCase.only != "O1")
        programCase.headerProblem = "'// only:' takes O0 or O1";
    return programCase;
}

// Collects the programs below the corpus folder, or just those under common/.
std::vector<ProgramCase> corpusPrograms(bool commonOnly)
{
    std::vector<ProgramCase> programs;
    std::error_code error;
    // With the error code a missing folder gives an empty list instead of an exception during test
    // registration. HasPrograms then turns that into a visible failure.
    for (fs::recursive_directory_iterator it(corpusDir, error), end; !error && it != end; it.increment(error)) {
        const fs::path relative = fs::relative(it->path(), corpusDir);
        const std::string top = relative.begin()->string();
        // Only the first path component counts, so a folder named include deeper down is still
        // searched. Recursion must be switched off before the loop advances, or the iterator would
        // enter the folder.
        if (it->is_directory() && (top == "include" || top == "known-bugs")) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || it->path().extension() != ".zos")
            continue;
        ProgramCase programCase = readProgramCase(it->path());
        if (!commonOnly || programCase.common)
            programs.push_back(programCase);
    }
    // Directory order is not specified; sorting keeps the order of the tests stable.
    std::sort(programs.begin(), programs.end(),
              [](const ProgramCase &a, const ProgramCase &b) { return a.name < b.name; });
    return programs;
}

// A value program without an only line gives three cases: plain, -O and -O -g. With O0 it gives
// one, with O1 two. A program that expects an error gets no -g case.
std::vector<CorpusCase> corpusCases()
{
    std::vector<CorpusCase> cases;
    for (const ProgramCase &program : corpusPrograms(false)) {
        if (program.only != "O1")
            cases.push_back({program, false});
        if (program.only != "O0")
            cases.push_back({program, true});
        if (program.only != "O0" && !program.expectError)
            cases.push_back({program, true, true});
    }
    return cases;
}

// Created on demand, so each test can run alone; an existing folder is left as it is.
fs::path workDir()
{
    const fs::path dir = ZORV_CORPUS_WORK_DIR;
    fs::create_directories(dir);
    return dir;
}

std::string zorvc() { return std::string(ZORV_BIN_DIR) + "/zorvc"; }
std::string zdb() { return std::string(ZORV_BIN_DIR) + "/velmora-zdb"; }

// The image path is set even when the compile failed and no such file exists.
struct CompileResult {
    ChildResult child;
    fs::path image;
};

// `prefix` keeps the images of tests that may run in parallel apart.
CompileResult compile(const ProgramCase &program, bool optimise, bool debug = false,
                      const std::string &prefix = std::string())
{
    CompileResult result;
    // The name must differ for each setting. A program named common_sum with -O -g gives
    // common_sum_O1g.zcs, after the prefix if there is one.
    result.image =
        workDir() / (prefix + program.name + (optimise ? "_O1" : "_O0") + (debug ? "g" : "") + ".zcs");
    // An image left by an earlier run would otherwise be taken for this compile's output, and the
    // check that a failed compile leaves no image could fail for no reason.
    fs::remove(result.image);
    std::vector<std::string> args;
    if (optimise)
        args.push_back("-O");
    if (debug)
        args.push_back("-g");
    if (!program.bsp.empty()) {
        args.push_back("-b");
        args.push_back((fs::path(ZORV_SOURCE_DIR) / program.bsp).string());
    }
    for (const std::string &define : program.defines) {
        args.push_back("-D");
        args.push_back(define);
    }
    args.push_back("-o");
    args.push_back(result.image.string());
    args.push_back(program.path.string());
    for (const std::string &file : program.files)
        args.push_back((program.path.parent_path() / file).string());
    ChildOptions options;
    // The timeout messages of the callers state this limit as 30 s, so change them together.
    options.timeoutMs = 30000;
    result.child = runChild(zorvc(), args, options);
    return result;
}

// The value of the run summary: the decimal number, "crashed", or empty
// when the line is missing.
std::string returnValue(const std::string &err)
{
    const std::string marker = "Return value: ";
    // Searches from the end, so the same words printed earlier in the run do not hide the final
    // line.
    const size_t at = err.rfind(marker);
    if (at == std::string::npos)
        return std::string();
    // Takes the text between the marker and the line end. For "Return value: 42" at position 0 the
    // newline is at 16 and the marker has 14 characters, which leaves 2. Without a newline the
    // length becomes huge and substr stops at the end of the text.
    const std::string rest = err.substr(at + marker.size(), err.find('\n', at) - at - marker.size());
    if (rest.rfind("null [crashed]", 0) == 0)
        return "crashed";
    return trim(rest);
}

// Keeps failure messages short by returning only the end of a long output.
std::string tail(const std::string &text, size_t lines = 12)
{
    size_t at = text.size();
    // Steps back one newline per round, with one round more than the lines wanted because the
    // first finds the newline that ends the text. With "a\nb\nc\n" and 2 lines it stops at the
    // newline after a and returns b and c. When the newlines run out, the whole text is returned.
    for (size_t n = 0; n <= lines && at != std::string::npos && at > 0; ++n)
        at = text.rfind('\n', at - 1);
    return at == std::string::npos ? text : text.substr(at + 1);
}

// Compiles and runs one program with zorvc and velmora-zdb; returns the run's
// value, or an empty string after reporting a failure.
std::string compileAndRun(const ProgramCase &program, bool optimise, bool debug = false,
                          const std::string &prefix = std::string())
{
    // Each stage needs the one before it, so the first failure is reported and ends the function;
    // otherwise a single cause would show up as several failures.
    const CompileResult compiled = compile(program, optimise, debug, prefix);
    if (compiled.child.timedOut) {
        ADD_FAILURE() << "zorvc did not finish within 30 s";
        return std::string();
    }
    if (compiled.child.exitCode != 0) {
        ADD_FAILURE() << "zorvc failed (exit " << compiled.child.exitCode << "):\n" << compiled.child.err;
        return std::string();
    }
    const std::string image = readFile(compiled.image);
    // Checked before the run, so a malformed image is reported as such and not as a strange
    // result.
    const zorv::test::ImageReport report = zorv::test::ImageChecker::check(image);
    if (!report.ok()) {
        ADD_FAILURE() << "image check failed:\n" << report.problemText() << "\n" << report.listing();
        return std::string();
    }
    // The order must match the indexes of report.vectors, and the names are those used in a
    // vectors line.
    static const char *const vectorNames[] = {"main", "exti", "msg", "ack", "segv"};
    // Starts at 1 because main is not something a program lists.
    for (int v = 1; v < 5; ++v) {
        const bool wanted = std::find(program.vectors.begin(), program.vectors.end(), vectorNames[v]) !=
                            program.vectors.end();
        // A vector must be set exactly when the program lists it, and a set one must also point at
        // an address where the checker found an instruction.
        if (wanted != (report.vectors[v] != 0) || (wanted && !report.at(report.vectors[v]))) {
            ADD_FAILURE() << "vector " << v << " (" << vectorNames[v] << ") is " << report.vectors[v]
                          << (wanted ? ", expected the handler's first instruction" : ", expected 0");
            return std::string();
        }
    }
    if (debug && (!report.hasDebug || report.debugLocations.empty())) {
        ADD_FAILURE() << "an image compiled with -g has no debug locations";
        return std::string();
    }
    ChildOptions options;
    options.timeoutMs = 10000;
    // The shorter limit is for the program's own run; a program that loops forever ends here.
    const ChildResult run = runChild(zdb(), {compiled.image.string()}, options);
    if (run.timedOut) {
        ADD_FAILURE() << "velmora-zdb did not end within 10 s (the program loops?)\n" << report.listing();
        return std::string();
    }
    const std::string value = returnValue(run.err);
    // The exit code is shown but not judged. The value line alone decides, so a crashed program
    // can still be an expected result.
    if (value.empty())
        ADD_FAILURE() << "no \"Return value\" line (exit " << run.exitCode << "):\n" << tail(run.err);
    return value;
}

// Tests both tools before returning, so one run names each that is missing. Callers then stop, as
// going on would only add failures with the same cause.
bool toolsPresent()
{
    bool present = true;
    for (const std::string &tool : {zorvc(), zdb()}) {
        if (access(tool.c_str(), X_OK) != 0) {
            ADD_FAILURE() << tool << " is missing: build the zorvc and velmora-zdb targets first";
            present = false;
        }
    }
    return present;
}

// Needs no set-up; it only ties the parameter type to the test name.
class ProgramCorpusTest : public ::testing::TestWithParam<CorpusCase>
{
};

TEST_P(ProgramCorpusTest, ComputesExpectedResult)
{
    const CorpusCase &param = GetParam();
    const ProgramCase &program = param.program;
    SCOPED_TRACE(program.path.string() + (param.optimise ? " with -O" : " without -O") +
                 (param.debug ? " -g" : ""));
    // Reports a bad header before any tool runs, since the expectation cannot be relied on then.
    ASSERT_TRUE(program.headerProblem.empty()) << program.headerProblem;
    if (!toolsPresent())
        return;

    if (program.expectError) {
        const CompileResult compiled = compile(program, param.optimise);
        ASSERT_FALSE(compiled.child.timedOut) << "zorvc did not finish within 30 s";
        // Exactly 1 is required, so a compiler that ends with some other code does not count as
        // having rejected the program.
        EXPECT_EQ(compiled.child.exitCode, 1) << compiled.child.err;
        EXPECT_NE(compiled.child.err.find(program.expected), std::string::npos)
            << "stderr lacks \"" << program.expected << "\":\n" << compiled.child.err;
        // Holds only because compile() removes the old image first.
        EXPECT_FALSE(fs::exists(compiled.image)) << "a failed compile left an image behind";
        return;
    }
    const std::string value = compileAndRun(program, param.optimise, param.debug);
    // Empty means the failure has already been reported, so a second one about the value would add
    // nothing.
    if (!value.empty()) {
        EXPECT_EQ(value, program.expected);
    }
}

// The endings _O0, _O1 and _O1g keep the up to three cases of a program apart, as GoogleTest needs
// unique names.
std::string caseName(const ::testing::TestParamInfo<CorpusCase> &info)
{
    return info.param.program.name + (info.param.optimise ? "_O1" : "_O0") + (info.param.debug ? "g" : "");
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramCorpusTest, ::testing::ValuesIn(corpusCases()), caseName);

// The same source compiled as C, with `var` as a 32-bit unsigned word, returns
// the same value as the compiled Zorv program.
class ProgramAgainstGccTest : public ::testing::TestWithParam<ProgramCase>
{
};

// Checks the expectation itself against the host compiler, then both Zorv builds against the C
// result. The C program must exit normally, so a program in common/ cannot expect a crash.
TEST_P(ProgramAgainstGccTest, AgreesWithC)
{
    const ProgramCase &program = GetParam();
    SCOPED_TRACE(program.path.string());
    ASSERT_TRUE(program.headerProblem.empty()) << program.headerProblem;
    ASSERT_FALSE(program.expectError) << "programs in common/ must compute a value";

    const fs::path source = workDir() / (program.name + ".c");
    const fs::path binary = workDir() / (program.name + ".bin");
    {
        std::ofstream out(source);
        // The headers come before the macros so that these cannot change them. The program's main
        // becomes zorv_main and a real main, added after the #undef, prints its result as
        // unsigned. The #line directive makes host compiler errors name the program file and its
        // own lines.
        out << "#include <stdint.h>\n#include <stdio.h>\n#define var uint32_t\n#define main zorv_main\n"
            << "#line 1 \"" << program.path.generic_string() << "\"\n"
            << readFile(program.path)
            << "\n#undef main\nint main(void)\n{\n    printf(\"%u\\n\", (unsigned)zorv_main());\n"
            << "    return 0;\n}\n";
    }
    ChildOptions options;
    options.timeoutMs = 60000;
    const ChildResult built = runChild(ZORV_HOST_CC, {"-x", "c", "-std=gnu99", "-O1", "-w", source.string(),
                                                      "-o", binary.string()},
                                       options);
    ASSERT_EQ(built.exitCode, 0) << "the host compiler refused the program as C:\n" << built.err;
    options.timeoutMs = 10000;
    const ChildResult ran = runChild(binary.string(), {}, options);
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    const std::string cValue = trim(ran.out.substr(0, ran.out.find('\n')));
    EXPECT_EQ(cValue, program.expected) << "the C build disagrees with the expectation";

    // Comes after the C half, so that part still gives its result when the Zorv tools are not
    // built.
    if (!toolsPresent())
        return;
    for (bool optimise : {false, true}) {
        SCOPED_TRACE(optimise ? "with -O" : "without -O");
        // The prefix keeps these images apart from those ProgramCorpusTest makes for the same
        // program and level.
        const std::string value = compileAndRun(program, optimise, false, "gcc_");
        if (!value.empty()) {
            EXPECT_EQ(value, cValue);
        }
    }
}

// The plain name is enough, because each program appears once in this suite.
std::string programName(const ::testing::TestParamInfo<ProgramCase> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(CommonSubset, ProgramAgainstGccTest, ::testing::ValuesIn(corpusPrograms(true)),
                         programName);

// Guards against a corpus that silently shrinks: with a wrong folder the lists above would be
// empty and no program would be tested. The numbers are lower bounds, so adding programs needs no
// change here.
TEST(ProgramCorpus, HasPrograms)
{
    EXPECT_GE(corpusPrograms(false).size(), 40u);
    EXPECT_GE(corpusPrograms(true).size(), 5u);
}

} // namespace
