#include "ChildProcess.h"
#include "MarkupCheck.h"
#include "SignalledProcess.h"
#include "TestImage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

// The console of the real velmora-zdb: break-in by signal, commands on
// standard input, the verbose start and the verbose run summary.

using namespace zorv::isa;

namespace {

const std::string Zdb = std::string(ZORV_BIN_DIR) + "/velmora-zdb";

std::string asText(const std::vector<uint8_t> &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

size_t count(const std::string &text, const std::string &part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// An endless main: sto EIP, 36.
std::string endlessImage()
{
    TestImage image;
    image.op(STO, {EIP, 36});
    return asText(image.build());
}

} // namespace

TEST(ConsoleProcess, BreakInBySignalReachesThePrompt)
{
    for (int signalNumber : {SIGINT, SIGQUIT}) {
        TemporaryDirectory directory;
        const std::string path = directory.write("endless.zcs", endlessImage());
        SignalledProcess zdb(Zdb, {path}, "print 4\nquit\n", directory.path());
        EXPECT_TRUE(zdb.signal(signalNumber));
        EXPECT_EQ(zdb.finish(), 0) << zdb.err();
        const std::string out = zdb.out();
        EXPECT_EQ(out.rfind("Context:\n", 0), 0u) << out;
        EXPECT_NE(out.find("> reg[4] = 36 (0x24)\n> "), std::string::npos) << out;
        EXPECT_NE(zdb.err().find("Return value: 0\n"), std::string::npos) << zdb.err();
    }
}

TEST(ConsoleProcess, ContRunsFreelyUntilTheNextBreak)
{
    TemporaryDirectory directory;
    const std::string path = directory.write("endless.zcs", endlessImage());
    SignalledProcess zdb(Zdb, {path}, "cont\nq\n", directory.path());
    EXPECT_TRUE(zdb.signal(SIGINT));
    EXPECT_TRUE(zdb.waitForOutput("> ")); // the prompt that reads "cont"
    EXPECT_TRUE(zdb.signal(SIGINT));
    EXPECT_EQ(zdb.finish(), 0) << zdb.err();
    EXPECT_EQ(count(zdb.out(), "Context:\n"), 2u) << zdb.out();
}

TEST(ConsoleProcess, VerboseStartsAtThePromptAndEndsAtEndOfInput)
{
    TestImage image;
    image.op(STO, {EAX, 7}).op(HALT);
    TemporaryDirectory directory;
    const std::string path = directory.write("seven.zcs", asText(image.build()));
    const ChildResult result = runChild(Zdb, {"--verbose", path}, withInput("s\n"));
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out.rfind("Executing code:\nmain\texti\tmsg\n24\t0\t0\nsegv\tack\tbss\n0\t0\t0\nContext:\n", 0), 0u)
        << result.out;
    EXPECT_NE(result.out.find("> >>>>STEP 0\n>>>>Output of STEP 0\n%EAX\t7\t"), std::string::npos) << result.out;
    EXPECT_EQ(count(result.out, "> "), 2u); // the second prompt meets the end of the input
    // The verbose run summary: context, stack and RAM, then the result.
    const std::string &err = result.err;
    const size_t summary = err.find("EOF / HLT\nContext:\n%EAX\t7\t");
    ASSERT_NE(summary, std::string::npos) << err;
    const size_t stack = err.find("Stack:\n 0x00000000  0x00000000", summary);
    const size_t ram = err.find("RAM:\n 0x00  0x00", stack);
    EXPECT_NE(stack, std::string::npos) << err;
    EXPECT_NE(ram, std::string::npos) << err;
    EXPECT_NE(err.find("Return value: 7\n", ram), std::string::npos) << err;
}

TEST(ConsoleProcess, ConsoleOutputGoesToTheOutputFileAndThePromptToStandardOutput)
{
    TemporaryDirectory directory;
    const std::string path = directory.write("endless.zcs", endlessImage());
    const std::string output = directory.path() + "/console.txt";
    const ChildResult result = runChild(Zdb, {"--verbose", "-o", output, path}, withInput("p 4\n"));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "> > ");
    std::ifstream in(output);
    std::stringstream file;
    file << in.rdbuf();
    EXPECT_EQ(file.str().rfind("Executing code:\n", 0), 0u);
    EXPECT_NE(file.str().find("reg[4] = 36 (0x24)\n"), std::string::npos) << file.str();
}

// At the prompt, Ctrl+C changes nothing and a close event ends the console,
// although the input stays open.
TEST(ConsoleProcess, CloseEventEndsTheWaitAtThePrompt)
{
    for (int closeSignal : {SIGTERM, SIGHUP}) {
        TemporaryDirectory directory;
        const std::string path = directory.write("endless.zcs", endlessImage());
        SignalledStreams streams;
        streams.inputHeldOpen = true;
        SignalledProcess zdb(Zdb, {"--verbose", path}, "", directory.path(), streams);
        ASSERT_TRUE(zdb.waitForOutput("> "));
        ASSERT_TRUE(zdb.signal(SIGINT));
        ASSERT_TRUE(zdb.writeInput("print 4\n"));
        ASSERT_TRUE(zdb.waitForOutput("> reg[4] = 36 (0x24)\n> ")) << zdb.out();
        ASSERT_TRUE(zdb.signal(closeSignal));
        EXPECT_EQ(zdb.finish(), 0) << closeSignal << zdb.err();
        EXPECT_NE(zdb.err().find("Return value: "), std::string::npos) << closeSignal << zdb.err();
    }
}

// An event that comes while a trace line waits on a full pipe ends the run
// and loses no output: the line is finished and the result still comes.
TEST(ConsoleProcess, EventWhileOutputWaitsOnAFullPipeLosesNothing)
{
    TestImage image;
    image.op(RRUI, {EBX, 0x40000000}).op(STO, {EIP, 36}); // reads PA0 (a trace line) for ever
    TemporaryDirectory directory;
    const std::string path = directory.write("reads.zcs", asText(image.build()));
    SignalledStreams streams;
    streams.errorsPiped = true;
    SignalledProcess zdb(Zdb, {"-l", "info", "--log-hal", path}, "", directory.path(), streams);
    ASSERT_TRUE(zdb.waitUntilWritingIsHeldUp());
    ASSERT_TRUE(zdb.signal(SIGINT));
    ASSERT_TRUE(zdb.drainErrors(60000));
    EXPECT_EQ(zdb.finish(), 0);
    const std::string err = zdb.err();
    const size_t result = err.rfind("Return value: ");
    ASSERT_NE(result, std::string::npos) << err.substr(err.size() > 400 ? err.size() - 400 : 0);
    const std::string trace = err.substr(0, result);
    EXPECT_GT(count(trace, "asm hal note: called read PA0\n"), 100u); // what filled the pipe
    EXPECT_EQ(count(trace, "asm hal note: "), count(trace, "asm hal note: called "));
    EXPECT_EQ(count(trace, "\n"), count(trace, "asm hal note: called "));
}
