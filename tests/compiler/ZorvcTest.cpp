// The zorvc compile driver as a process: exit codes, diagnostics, includes,
// and no image left behind when a compile fails.
#include "ImageChecker.h"
#include "PassFixture.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <fstream>
#include <sstream>

namespace zorv::test {
namespace {

namespace fs = boost::filesystem;

const std::string dataDir = std::string(ZORV_TEST_DATA) + "/passes/";

struct ToolRun {
    int status = -1;
    std::string output;
};

// Runs zorvc with the arguments (already quoted as needed); bounded wait.
ToolRun zorvc(const std::string &arguments)
{
    ToolRun run;
    const std::string text =
        runCommand("sh -c '" + std::string(ZORV_BIN_DIR) + "/zorvc " + arguments + " 2>&1; echo \"[status $?]\"'");
    const size_t at = text.rfind("[status ");
    if (at == std::string::npos)
        return run;
    run.status = std::atoi(text.c_str() + at + 8);
    run.output = text.substr(0, at);
    return run;
}

std::string readFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class ZorvcTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / fs::unique_path("zorvc-%%%%-%%%%");
        fs::create_directories(dir);
        out = (dir / "out.zcs").string();
    }
    void TearDown() override
    {
        boost::system::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The files the output directory holds.
    size_t filesLeft() const
    {
        return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }

    fs::path dir;
    std::string out;
};

TEST_F(ZorvcTest, CompilesARunnableImage)
{
    for (const char *flags : {"", "-O", "-g", "-O -g"}) {
        const ToolRun run = zorvc(std::string(flags) + " -o " + out + " " + dataDir + "answer.zos");
        ASSERT_EQ(run.status, 0) << flags << run.output;
        const std::string image = readFile(out);
        const ImageReport report = ImageChecker::check(image);
        EXPECT_TRUE(report.ok()) << report.problemText();
        EXPECT_EQ(report.hasDebug, std::string(flags).find("-g") != std::string::npos) << flags;
        EXPECT_EQ(runImage(image), 42) << flags;
    }
}

TEST_F(ZorvcTest, DefinesAndIncludes)
{
    ToolRun run = zorvc("-o " + out + " " + dataDir + "uses_lib.zos");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(runImage(readFile(out)), 81);

    // Angle brackets search the directories of the project's other files.
    run = zorvc("-D VALUE=21 -o " + out + " " + dataDir + "angle.zos " + dataDir + "lib.zos");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(runImage(readFile(out)), 42);
    run = zorvc("-o " + out + " " + dataDir + "uses_helper.zos " + dataDir + "sub/helper.zos");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(runImage(readFile(out)), 5);
    run = zorvc("-o " + out + " " + dataDir + "uses_helper.zos");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("helper.zos: No such file or directory"), std::string::npos) << run.output;
}

TEST_F(ZorvcTest, DenseScriptBuildsWithTheDebugLocationsThatFit)
{
    // Its code fits an image easily; the locations of all its statements
    // do not fit the debug table.
    const std::string script = dataDir + "dense.zos";
    const std::string plain = (dir / "plain.zcs").string();
    ToolRun run = zorvc("-o " + plain + " " + script);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("warning"), std::string::npos) << run.output;
    run = zorvc("-g -o " + out + " " + script);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("zcc: warning: the debug location table would be "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" functions; f"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("and f159 have no source stepping and can be debugged in the listing only"),
              std::string::npos)
        << run.output;

    const std::string image = readFile(out), without = readFile(plain);
    const ImageReport report = ImageChecker::check(image);
    ASSERT_TRUE(report.ok()) << report.problemText();
    ASSERT_TRUE(report.hasDebug);
    EXPECT_FALSE(report.debugLocations.empty());
    // The code is the one written without debug information, and it runs.
    const ImageReport plainReport = ImageChecker::check(without);
    EXPECT_EQ(report.listing(), plainReport.listing());
    EXPECT_EQ(runImage(image), runImage(without));
    EXPECT_GT(runImage(image), 0);
}

TEST_F(ZorvcTest, FailedCompilesExitOneAndLeaveNoImage)
{
    const struct {
        const char *file;
        const char *message;
    } cases[] = {
        {"undeclared.zos", "undeclared.zos:3:"},
        {"missing_include.zos", "missing.zos: No such file or directory"},
        {"self.zos", "self.zos: recursive #include"},
        {"loop_a.zos", "recursive #include"},
        {"nonexistent.zos", "nonexistent.zos: No such file or directory"},
        {"sub", "sub: Is a directory"},
    };
    for (const auto &c : cases) {
        const ToolRun run = zorvc("-o " + out + " " + dataDir + c.file);
        EXPECT_EQ(run.status, 1) << c.file << run.output;
        EXPECT_NE(run.output.find("zcc: error"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(filesLeft(), 0u) << c.file;
    }
    // A failed compile or link leaves nothing either: an image of an earlier
    // build is removed, so it is never run by mistake.
    std::ofstream((dir / "nomain.zos").string()) << "var f() { return 1; }\n";
    std::ofstream((dir / "syntax.zos").string()) << "var main() { return 1 }\n";
    const struct {
        const char *file;
        const char *message;
    } stale[] = {
        {"nomain.zos", "undefined reference to 'main'"},
        {"syntax.zos", "syntax error"},
    };
    for (const auto &c : stale) {
        std::ofstream(out) << "old";
        const ToolRun run = zorvc("-o " + out + " " + (dir / c.file).string());
        EXPECT_EQ(run.status, 1) << c.file;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(out)) << c.file;
    }
}

TEST_F(ZorvcTest, FailedCompileRemovesAnEarlierImageOnly)
{
    // A stale image of an earlier build is removed by every kind of failure.
    for (const char *failing : {"undeclared.zos", "missing_include.zos"}) {
        ASSERT_EQ(zorvc("-o " + out + " " + dataDir + "answer.zos").status, 0);
        ASSERT_EQ(zorvc("-o " + out + " " + dataDir + failing).status, 1) << failing;
        EXPECT_FALSE(fs::exists(out)) << failing;
    }
}

// zorvc maps its script files; SIGBUS (a file cut short by another program
// while it is read) ends the compile as a failed one. The script here is a
// pipe the compile waits on, so the signal finds it in the middle of reading.
TEST_F(ZorvcTest, BusErrorWhileReadingIsAFailedCompile)
{
    const std::string script = (dir / "bus.sh").string();
    std::ofstream(script) << "fifo=\"$1\"; out=\"$2\"\n"
                             "mkfifo \"$fifo\" || exit 9\n"
                             "\"$3\" -o \"$out\" \"$fifo\" &\n"
                             "pid=$!\n"
                             "exec 3>\"$fifo\"\n" // open once zorvc has the pipe open
                             "kill -BUS $pid\n"
                             "wait $pid\n"
                             "echo \"[status $?]\"\n";
    std::ofstream(out) << "old";
    const std::string output = runCommand("sh " + script + " " + (dir / "script.zos").string() + " " + out + " "
                                          + std::string(ZORV_BIN_DIR) + "/zorvc");
    EXPECT_NE(output.find("zorvc: a script file was cut short while it was read"), std::string::npos) << output;
    EXPECT_NE(output.find("[status 1]"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(ZorvcTest, IncludeNestingIsBounded)
{
    // A chain of files each including the next, longer than the limit.
    for (int i = 0; i < 40; ++i) {
        std::ofstream file((dir / ("n" + std::to_string(i) + ".zos")).string());
        if (i < 39)
            file << "#include \"n" << i + 1 << ".zos\"\n";
        if (i == 0)
            file << "var main() { return 0; }\n";
    }
    const ToolRun run = zorvc("-o " + out + " " + (dir / "n0.zos").string());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("#include nested too deeply"), std::string::npos) << run.output.substr(0, 400);
}

TEST_F(ZorvcTest, UsageErrorsExitTwo)
{
    for (const char *arguments : {"", "-o", "x.zos", "-o out.zcs", "-x -o out.zcs a.zos", "-D NOVALUE -o o.zcs a.zos"}) {
        const ToolRun run = zorvc(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.output.find("usage: zorvc"), std::string::npos) << run.output;
    }
}

TEST_F(ZorvcTest, BoardSupportPackage)
{
    const std::string package = std::string(ZORV_SOURCE_DIR) + "/resources/Emulator.zbsp";
    std::ofstream((dir / "abi.zos").string()) << "var main() { return __ABI__; }\n";
    ToolRun run = zorvc("-b " + package + " -o " + out + " " + (dir / "abi.zos").string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(runImage(readFile(out)), 4);
    run = zorvc("-b " + (dir / "none.zbsp").string() + " -o " + out + " " + (dir / "abi.zos").string());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("zcc: error"), std::string::npos) << run.output;
}

} // namespace
} // namespace zorv::test
