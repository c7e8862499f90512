/*
 * Runs the real velmora-zdb program as a child process and checks its exit code, standard output
 * and standard error. Images are assembled with TestImage, turned into strings by asText, and
 * passed on standard input or as files in a temporary directory that the fixture makes for each
 * test and empties afterwards. The expected texts are literal, so a changed message or exit code
 * has to be changed here too. Signal and damaged-image tests use the same runChild call, with time
 * limits that turn a hang into a failure.
 */
#include "ChildProcess.h"
#include "TestImage.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace zorv::isa;

namespace {

const std::string Zdb = std::string(ZORV_BIN_DIR) + "/velmora-zdb";

std::string asText(const std::vector<uint8_t> &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::string returns42()
{
    TestImage image;
    image.op(STO, {EAX, 42}).op(HALT);
    return asText(image.build());
}

std::string faultsAtUnknownOpcode()
{
    // Code starts at offset 36, so the byte 0x37 (55) sits there and the fault is reported at the
    // next address, 37 (0x25).
    TestImage image;
    image.bytes({0x37});
    return asText(image.build());
}

class CliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp fills in the X characters in place, so the template must be a writable array.
        char pattern[] = "/tmp/zdb-cli-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        // rmdir removes only an empty directory, so the files go first. A path that does not exist
        // just makes std::remove fail, which is ignored.
        for (const std::string &file : files)
            std::remove(file.c_str());
        rmdir(dir.c_str());
    }
    std::string file(const std::string &name, const std::string &content)
    {
        const std::string path = dir + "/" + name;
        // The temporary stream closes at the end of this statement, so the content is written out
        // before a child opens the path.
        std::ofstream(path, std::ios::binary) << content;
        files.push_back(path);
        return path;
    }
    std::string dir;
    std::vector<std::string> files;
};

} // namespace

TEST_F(CliTest, ArgumentsAndInputTable)
{
    const std::string good = file("good.zcs", returns42());
    const std::string tooShort = file("short.zcs", std::string(35, '\0'));
    // 36 bytes just pass the length check. 'x' is 0x78, so two neighbours read as the bad bom
    // 0x7878.
    const std::string garbage = file("garbage.zcs", std::string(36, 'x'));
    const std::string faulting = file("fault.zcs", faultsAtUnknownOpcode());
    // The child writes this file through -o, so it has to be registered here for TearDown to
    // remove it.
    files.push_back(dir + "/out.log");

    struct Case {
        std::vector<std::string> args;
        std::string input;
        int exitCode;
        std::string err;
    };
    // Exit codes by cause: 1 for a bad command line, 2 for an unreadable file, 3 for input under
    // 36 bytes, 4 for an output path that cannot be written, 5 when initialization fails or there
    // is no data, 6 for a port that is not an integer. A script that crashes still exits with 0,
    // and only the "null [crashed]" result tells it apart. With -o the log lines leave standard
    // error, but the return value line stays there.
    const std::vector<Case> cases = {
        {{good}, "", 0, "Return value: 42\n"},
        {{}, returns42(), 0, "Return value: 42\n"},
        {{"-", "ignored"}, returns42(), 0, "Return value: 42\n"},
        {{dir + "/missing.zcs"}, "", 2, "Input file " + dir + "/missing.zcs is not readable\n"},
        {{dir}, "", 2, "Input file " + dir + " is not readable\n"},
        {{tooShort}, "", 3, "File is invalid - at least 36 bytes expected\n"},
        {{}, "0123456789", 3, "Input is invalid - at least 36 bytes expected\n"},
        {{garbage}, "", 5, "asm error: invalid bom 0x7878\nInitialization failed with code 2\n"},
        {{"-l", "info", "--no-core", garbage}, "", 5, "Initialization failed with code 2\n"},
        {{"-o", dir + "/no/such/dir", good}, "", 4, "Cannot write to " + dir + "/no/such/dir\n"},
        {{"--foo"}, "", 1, "Unknown option 'foo'.\n"},
        {{"--"}, "", 1, "Unknown option ''.\n"},
        {{good, "-p"}, "", 1, "Missing value after '-p'.\n"},
        {{"--port", "5"}, "", 1, "Missing value after '--port'.\n"},
        {{"--verbose="}, "", 1, "Unexpected value after '--verbose'.\n"},
        {{"-d", "-e"}, "", 5, "No data\n"},
        {{"-djx", good}, "", 1, "JSON and XML options are mutually exclusive\n"},
        {{"-e", "-p", "abc", good}, "", 6, "invalid port abc - is not an integer\n"},
        {{"-g", "--port=", good}, "", 6, "invalid port  - is not an integer\n"},
        {{faulting}, "", 0,
         "asm error: unknown opcode 55\nasm error: segmentation fault at 0x00000025\n"
         "Return value: null [crashed]\n"},
        {{"-l", "info", "--no-core", faulting}, "", 0,
         "asm error: segmentation fault at 0x00000025\nReturn value: null [crashed]\n"},
        {{"-o", "-", faulting}, "", 0, "Return value: null [crashed]\n"},
        {{"-o", dir + "/out.log", faulting}, "", 0, "Return value: null [crashed]\n"},
    };
    for (const Case &c : cases) {
        const ChildResult result = runChild(Zdb, c.args, withInput(c.input));
        std::string shown;
        for (const std::string &arg : c.args)
            shown += arg + " ";
        EXPECT_FALSE(result.timedOut) << shown;
        EXPECT_EQ(result.exitCode, c.exitCode) << shown << "\n" << result.err;
        EXPECT_EQ(result.err, c.err) << shown;
    }
    std::ifstream logFile(dir + "/out.log");
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string logged((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(logged, "asm error: unknown opcode 55\nasm error: segmentation fault at 0x00000025\n");
}

TEST_F(CliTest, OutputDashMovesTheLogToStandardOutput)
{
    const ChildResult result = runChild(Zdb, {"-o", "-"}, withInput(faultsAtUnknownOpcode()));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "asm error: unknown opcode 55\nasm error: segmentation fault at 0x00000025\n");
}

TEST_F(CliTest, HelpAndVersion)
{
    const ChildResult version = runChild(Zdb, {"-v"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "velmora-zdb 0.5.0 (c) The Zorv developers.\n");

    // Help wins over what surrounds it: a value given to --help, an unknown letter after h in a
    // cluster and an unknown option later on the line are not reported.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"-h"}, {"--help=x"}, {"-hx"}, {"--no-core", "--help", "--bad"}}) {
        const ChildResult help = runChild(Zdb, args);
        EXPECT_EQ(help.exitCode, 0);
        // rfind with position 0 can match only at the start, so this is a starts-with test.
        EXPECT_EQ(help.out.rfind("velmora-zdb 0.5.0 (c) The Zorv developers.\nUsage: " + Zdb + " [options]\n", 0), 0u)
            << help.out;
        EXPECT_NE(help.out.find("\n -p, --port <port>  \tServer/emulator port (default: 5542)\n"), std::string::npos);
        EXPECT_NE(help.out.find("\n --verbose          \tVerbose output.\n"), std::string::npos);
    }
    const ChildResult versionFirst = runChild(Zdb, {"-vh"});
    EXPECT_EQ(versionFirst.out, version.out);
}

TEST_F(CliTest, HostTraceLinesWithLogHal)
{
    TestImage image;
    const uint32_t format = image.literal("n=%u");
    // Arguments go on the stack last one first: the value 7, then the format, then the destination
    // 0x41200000. The formatted text "n=7" has 3 characters, which gives both the length in the
    // trace line and the return value 3.
    image.op(SPVI, {7}).op(SPVI, {format}).op(SPVI, {0x41200000}).op(SPF).op(HALT);
    const ChildResult result = runChild(Zdb, {"-l", "info", "--log-hal"}, withInput(asText(image.build())));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.err.find("asm hal note: called zorv_hal_init\n"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("asm hal note: called periph_write(0x41200000, @TMP(n=7), 3)\n"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("Return value: 3\n"), std::string::npos);
}

// Scripts that never end by themselves: the console events end them. Each
// script first reads pin PA0, whose trace line shows that the run (and so
// the signal handling) has started.
TEST_F(CliTest, EndlessScriptsEndOnConsoleEvents)
{
    TestImage loop;
    // The pin read takes the six bytes from 36 to 41, so the jump to 42 lands on the STO itself
    // and the pin is read only once.
    loop.op(RRUI, {EBX, 0x40000000}).op(STO, {EIP, 42});
    TestImage sleeper;
    // Six bytes of pin read and five of SPVI put SLP at 47, so the jump repeats the sleep without
    // the pin read.
    sleeper.op(RRUI, {EBX, 0x40000000}).op(SPVI, {0xFFFFFFFF}).op(SLP).op(STO, {EIP, 47});
    TestImage suspended;
    suspended.op(RRUI, {EBX, 0x40000000}).op(SPVI, {0xFFFFFFFF}).op(DLY).op(STO, {EIP, 47});
    struct Case { const char *name; std::string image; int signalNumber; };
    const Case cases[] = {
        {"loop, SIGINT", asText(loop.build()), SIGINT},
        {"loop, SIGQUIT", asText(loop.build()), SIGQUIT},
        {"loop, SIGTERM", asText(loop.build()), SIGTERM},
        {"loop, SIGHUP", asText(loop.build()), SIGHUP},
        {"sleep, SIGINT", asText(sleeper.build()), SIGINT},
        {"delay, SIGINT", asText(suspended.build()), SIGINT},
    };
    for (const Case &c : cases) {
        const std::string path = file("endless.zcs", c.image);
        ChildOptions options;
        options.signalNumber = c.signalNumber;
        options.signalAfterMs = 0;
        // Waiting for this line instead of a fixed delay matters: a signal that came before the
        // handler was installed would kill the process by its default action.
        options.signalFrom = "asm hal note: called read PA0\n";
        options.timeoutMs = 10000;
        const ChildResult result = runChild(Zdb, {"-l", "info", "--log-hal", path}, options);
        EXPECT_FALSE(result.timedOut) << c.name;
        EXPECT_EQ(result.exitCode, 0) << c.name << " (signal " << result.termSignal << ")" << result.err;
        EXPECT_NE(result.err.find("Return value: "), std::string::npos) << c.name;
        EXPECT_EQ(result.err.find("crashed"), std::string::npos) << c.name << result.err;
        // The event is taken within a host call or two, not a batch of
        // steps later (a sleep returns at once while an event is pending).
        size_t sleeps = 0;
        for (size_t at = result.err.find("called zorv_hal_sleep"); at != std::string::npos;
             at = result.err.find("called zorv_hal_sleep", at + 1))
            ++sleeps;
        EXPECT_LE(sleeps, 3u) << c.name;
    }
}

// Corrupted images through the real program: each ends with one of its
// exit codes (a crash would show as a signal, a hang as a timeout).
TEST_F(CliTest, CorruptedImagesNeverCrash)
{
    TestImage image;
    image.literal("%s %r %x");
    image.op(SPVI, {3}).op(SPVI, {0x08000000}).op(SPVI, {0x20000000}).op(SPF).op(HALT);
    const std::string valid = asText(image.build());
    // The fixed seed gives the same sequence on each run, so a failing round can be repeated by
    // its number.
    std::mt19937 random(99);
    for (int round = 0; round < 40; ++round) {
        std::string bytes = valid;
        // One to four writes; two may hit the same byte or store the value already there, so a
        // round can change less than that.
        const int flips = 1 + int(random() % 4);
        for (int i = 0; i < flips; ++i)
            bytes[random() % bytes.size()] = char(random());
        // Every third round also cuts the image to between 36 and size - 1 bytes: short enough to
        // lose data, long enough to get past the length check.
        if (round % 3 == 0)
            bytes.resize(36 + random() % (bytes.size() - 36));
        ChildOptions options = withInput(bytes);
        // The limit lies well after the signal at 1000 ms, so a looping script has four seconds to
        // stop before it counts as hung.
        options.timeoutMs = 5000;
        options.signalNumber = SIGTERM; // for mutations that loop forever
        options.signalAfterMs = 1000;
        const ChildResult result = runChild(Zdb, {}, options);
        EXPECT_FALSE(result.timedOut) << round;
        if (result.termSignal) {
            // Only our own SIGTERM may end it, when it lands just as the
            // handler is removed at the exit.
            EXPECT_EQ(result.termSignal, SIGTERM) << round << result.err;
            continue;
        }
        EXPECT_GE(result.exitCode, 0) << round << result.err;
        EXPECT_LE(result.exitCode, 6) << round;
    }
}

TEST_F(CliTest, LogLevelNames)
{
    TestImage image;
    image.op(STO, {EBX, 5}).op(RWUP, {EBX, 0x41000018}).op(HALT); // a clock write: a hal warning
    const std::string bytes = asText(image.build());
    const std::string warning = "asm hal warning: silently ignore settime command\n";
    struct Case { std::vector<std::string> args; bool shown; };
    // The warning needs both --log-hal and a level that admits it. The default level hides it,
    // level names are case-sensitive ("WARN" does not work as "warn"), and --no-core suppresses it
    // even at info.
    const Case cases[] = {
        {{"--log-hal"}, false},
        {{"-l", "warn", "--log-hal"}, true},
        {{"-l", "WARN", "--log-hal"}, false},
        {{"-l", "info", "--log-hal", "--no-core"}, false},
        {{"--level=info", "--log-hal"}, true},
        {{"-l", "warn"}, false},
    };
    for (const Case &c : cases) {
        const ChildResult result = runChild(Zdb, c.args, withInput(bytes));
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err.find(warning) != std::string::npos, c.shown) << c.args.front() << result.err;
    }
}
