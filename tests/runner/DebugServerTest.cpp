// The debug server's line protocol: the line parser in-process, then
// velmora-zdb -g against real loopback clients.
#include "DebugServer.h"
#include "LoopbackClient.h"
#include "NetTestImage.h"
#include "ZdbProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <iterator>

namespace {

constexpr int WAIT_MS = 3000;

struct ParseCase {
    std::string input;
    int used;
    std::string argument;  // empty: no line to handle
};

} // namespace

TEST(DebugServerLine, ParsesOneLinePerCall)
{
    const ParseCase cases[] = {
        {"", 0, ""},
        {"S", 0, ""},
        {"S \r", 0, ""},
        {"\n\n\nS", 3, ""},
        {"S\n", 2, ""},
        {"S \n", 3, " "},
        {"r \n\n\nX \n", 5, " "},
        {"M a\rAb\n", 7, " a\nAb"},
        {"M \r\r\n", 5, " \r"},
        {"M x\r\n", 5, " x"},
        {"E 10000,1\nA 1\n", 10, " 10000,1"},
    };
    for (const ParseCase &c : cases) {
        server_clear_line();
        const int used = server_parse_line(reinterpret_cast<const uint8_t *>(c.input.data()), int(c.input.size()));
        EXPECT_EQ(used, c.used) << c.input;
        const std::string argument(reinterpret_cast<const char *>(server_argument()), server_argument_length());
        EXPECT_EQ(argument, c.argument) << c.input;
        if (!c.argument.empty()) {
            EXPECT_EQ(server_command(), c.input[0]);
        }
    }
}

TEST(DebugServerLine, LongLinesAreCut)
{
    const std::string line = "M" + std::string(3000, 'z') + "\n";
    server_clear_line();
    EXPECT_EQ(server_parse_line(reinterpret_cast<const uint8_t *>(line.data()), int(line.size())),
              int(line.size()));
    EXPECT_EQ(server_argument_length(), 1023u);
    std::string binary(600, '\0');
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = char(i % 9 == 0 ? '\r' : i * 7);
    binary += "\n";
    server_clear_line();
    EXPECT_GT(server_parse_line(reinterpret_cast<const uint8_t *>(binary.data()), int(binary.size())), 0);
    EXPECT_LE(server_argument_length(), 1023u);
}

namespace {

class DebugServerTest : public ::testing::Test
{
protected:
    void startWith(const std::vector<uint8_t> &image)
    {
        m_port = LoopbackClient::freePort();
        const std::string path = ZdbProcess::writeTempFile("dbg-image", image);
        ASSERT_TRUE(m_zdb.start({"-g", "-l", "info", "--log-emu", "--log-net", "-p", std::to_string(m_port), path}));
        ASSERT_TRUE(m_client.connectTo(m_port)) << m_zdb.errorOutput();
    }
    void TearDown() override
    {
        m_client.close();
        m_zdb.stop(SIGKILL, 2000);
    }
    std::string line()
    {
        std::string text;
        if (!m_client.readLine(text, WAIT_MS))
            ADD_FAILURE() << "no line\n" << m_zdb.errorOutput();
        return text;
    }
    // Sends a command and returns the lines up to and including its letter line.
    std::vector<std::string> command(const std::string &text)
    {
        EXPECT_TRUE(m_client.send(text));
        std::vector<std::string> lines;
        const std::string letterLine = std::string(1, text[0]) + "\n";
        for (int i = 0; i < 8; ++i) {
            lines.push_back(line());
            if (lines.back() == letterLine || lines.back().empty())
                break;
        }
        return lines;
    }

    int m_port = 0;
    ZdbProcess m_zdb;
    LoopbackClient m_client;
};

using Lines = std::vector<std::string>;

} // namespace

TEST_F(DebugServerTest, ScriptOutputUntilTheFinalLine)
{
    startWith(NetTestImage::hello("a\nb\rc", 42));
    std::vector<std::string> printed;
    std::string text;
    while (m_client.readLine(text, WAIT_MS) && text[0] == 'p')
        printed.push_back(text);
    EXPECT_EQ(printed, Lines{"pa\rb\r\rc\n"});
    EXPECT_EQ(text, "Q0x2a,0x800\n");
    EXPECT_EQ(m_zdb.waitExit(5000), 0);
    EXPECT_NE(m_zdb.errorOutput().find("Return value: 42"), std::string::npos) << m_zdb.errorOutput();
}

TEST_F(DebugServerTest, CommandsAndReplies)
{
    startWith(NetTestImage::counter());
    EXPECT_EQ(command("C \n"), Lines{"C\n"});
    EXPECT_EQ(command("R \n"), Lines{"R\n"});
    const Lines regs = command("r \n");
    ASSERT_EQ(regs.size(), 2u);
    EXPECT_EQ(regs[0].substr(0, 1), "r");
    EXPECT_EQ(regs[0].size(), 1 + 7 * 11u);
    EXPECT_EQ(regs[0].substr(45, 10), "0x00000024");  // EIP = main
    // The machine ran before C arrived: EBX counts on from where it stopped.
    const unsigned long ebx = std::stoul(regs[0].substr(12, 10), nullptr, 16);
    EXPECT_EQ(command("S \n"), Lines{"S\n"});
    // A bare letter is no command: the next reply belongs to the next line.
    ASSERT_TRUE(m_client.send("S\nr \n"));
    const std::string after = line();
    EXPECT_EQ(after.substr(0, 12), "r0x00000000,");
    EXPECT_EQ(std::stoul(after.substr(12, 10), nullptr, 16), ebx + 1);
    EXPECT_EQ(after.substr(45, 10), "0x0000002a");
    EXPECT_EQ(line(), "r\n");
    ASSERT_TRUE(m_client.send("s \n"));
    EXPECT_EQ(line(), "s\n");  // ESP = 0: no slots
    EXPECT_EQ(line(), "s\n");
    const Lines ram = command("m \n");
    ASSERT_EQ(ram.size(), 2u);
    EXPECT_EQ(ram[0].size(), 1 + 256 * 5u);
    EXPECT_EQ(ram[0].substr(0, 11), "m0x00,0x00,");
    EXPECT_EQ(command("E x,1\n"), (Lines{"einvalid format\n", "E\n"}));
    EXPECT_EQ(command("E 10000,1\n"), Lines{"E\n"});  // no _exti routine: nothing happens
    EXPECT_EQ(command("A x\n"), (Lines{"einvalid format\n", "A\n"}));
    EXPECT_EQ(command("A 7\n"), Lines{"A\n"});
    EXPECT_EQ(command("M " + std::string(57, 'q') + "\n"), Lines{"M\n"});
    EXPECT_EQ(command("M " + std::string(58, 'q') + "\n"), (Lines{"emessage too long\n", "M\n"}));
    EXPECT_EQ(command("Z whatever\n"), Lines{"Z\n"});
    EXPECT_EQ(command(std::string("\x01\xff\x80 garbage\n")), Lines{"\x01\n"});
    // Several lines in one write are all answered.
    ASSERT_TRUE(m_client.send("C \nZ \nY \n"));
    EXPECT_EQ(line(), "C\n");
    EXPECT_EQ(line(), "Z\n");
    EXPECT_EQ(line(), "Y\n");
    EXPECT_EQ(command("X \n"), Lines{"X\n"});
    EXPECT_EQ(line(), "Q0x0,0x100\n");
    EXPECT_EQ(m_zdb.waitExit(5000), 0);
}

TEST_F(DebugServerTest, MessageEscapesReachTheScript)
{
    startWith(NetTestImage::echo());
    // The argument is everything after the letter, its blank included.
    ASSERT_TRUE(m_client.send("M a\rAb\r\rc\n"));
    EXPECT_EQ(line(), "M\n");
    EXPECT_EQ(line(), "p a\rAb\r\rc\n");
}

TEST_F(DebugServerTest, InterruptLevelsGateTheInterruptCommands)
{
    startWith(NetTestImage::stuckInExti());
    // The pin is read in hexadecimal after leading blanks.
    EXPECT_EQ(command("E 10000,1\n"), Lines{"E\n"});
    const Lines stack = command("s \n");
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[0].size(), 1 + 10 * 11u);
    EXPECT_EQ(stack[0].substr(stack[0].size() - 22), "0x00000001,0x00010000\n");
    EXPECT_EQ(command("E 1,1\n"), (Lines{"ecannot interrupt\n", "E\n"}));
    EXPECT_EQ(command("M hello\n"), (Lines{"ecannot interrupt\n", "M\n"}));
    EXPECT_EQ(command("A 3\n"), Lines{"A\n"});  // no _ack routine: nothing happens
}

namespace {

// The interrupt commands at each interrupt level: 0 main, 1 timer, 2 message,
// 3 exti, 4 ack. Each command is allowed up to its highest level and refused
// above it.
struct InterruptGate {
    const char *line;
    unsigned highestLevel;
    std::vector<uint32_t> arguments;  // as the routine finds them, last on top
};

const InterruptGate interruptGates[] = {
    {"E 2b,7\n", 2, {7, 0x2b}},
    {"M hi\n", 1, {}},
    {"A 9\n", 3, {9}},
};

class DebugServerGateTest : public DebugServerTest,
                            public ::testing::WithParamInterface<std::tuple<unsigned, size_t>>
{
protected:
    // The stack slots from slot 0 to the top, read with s.
    std::vector<uint32_t> stack()
    {
        EXPECT_TRUE(m_client.send("s \n"));
        const std::string slots = line();
        EXPECT_EQ(line(), "s\n");
        std::vector<uint32_t> words;
        for (size_t at = 1; at + 10 <= slots.size(); at += 11)
            words.push_back(uint32_t(std::stoul(slots.substr(at, 10), nullptr, 16)));
        return words;
    }
    // Brings the machine into the routine of the level; all of them loop for good.
    void enterLevel(unsigned level)
    {
        uint32_t timerRoutine = 0;
        startWith(NetTestImage::stuckInEveryInterrupt(level == 1, &timerRoutine));
        if (level == 1) {
            // The timer of 0 ms fires within the first steps.
            uint32_t eip = 0;
            for (int i = 0; i < 200 && eip != timerRoutine; ++i)
                eip = uint32_t(std::stoul(command("r \n")[0].substr(45, 10), nullptr, 16));
            ASSERT_EQ(eip, timerRoutine) << "the timer routine did not start";
        }
        const char *const entries[] = {nullptr, nullptr, "M x\n", "E 1,1\n", "A 1\n"};
        if (entries[level]) {
            const std::string entry = entries[level];
            ASSERT_EQ(command(entry), Lines{entry.substr(0, 1) + "\n"});
        }
    }
};

} // namespace

TEST_P(DebugServerGateTest, AllowedUpToItsLevelOnly)
{
    const unsigned level = std::get<0>(GetParam());
    const InterruptGate &gate = interruptGates[std::get<1>(GetParam())];
    enterLevel(level);
    const std::vector<uint32_t> before = stack();
    const std::string letterLine = std::string(1, gate.line[0]) + "\n";
    const bool allowed = level <= gate.highestLevel;
    const Lines reply = allowed ? Lines{letterLine} : Lines{"ecannot interrupt\n", letterLine};
    EXPECT_EQ(command(gate.line), reply);
    const std::vector<uint32_t> after = stack();
    if (!allowed) {
        EXPECT_EQ(after, before) << "a refused command enters nothing";
        return;
    }
    // The routine's frame: four registers, the level it interrupted, EIP,
    // EBP, the end mark, then its arguments.
    ASSERT_EQ(after.size(), before.size() + 8 + gate.arguments.size());
    EXPECT_EQ(after[before.size() + 4], level);
    EXPECT_EQ(std::vector<uint32_t>(after.end() - long(gate.arguments.size()), after.end()), gate.arguments);
}

INSTANTIATE_TEST_SUITE_P(Levels, DebugServerGateTest,
                         ::testing::Combine(::testing::Values(0u, 1u, 2u, 3u, 4u),
                                            ::testing::Range(size_t(0), std::size(interruptGates))),
                         [](const ::testing::TestParamInfo<DebugServerGateTest::ParamType> &info) {
                             return std::string(1, interruptGates[std::get<1>(info.param)].line[0]) + "_at_level_"
                                  + std::to_string(std::get<0>(info.param));
                         });

TEST_F(DebugServerTest, NewClientFindsMachineRunning)
{
    startWith(NetTestImage::counter());
    EXPECT_EQ(command("C \n"), Lines{"C\n"});
    // Leave with half a line and a line too long for the buffer.
    ASSERT_TRUE(m_client.send("r"));
    m_client.close();
    ASSERT_TRUE(m_client.connectTo(m_port));
    // The half line is gone: this is a blank command with a blank argument.
    const std::string first = command("  \n")[0];
    EXPECT_EQ(first, " \n");
    auto ebx = [this] { return std::stoul(command("r \n")[0].substr(12, 10), nullptr, 16); };
    const unsigned long before = ebx();
    unsigned long after = before;
    for (int i = 0; i < 200 && after == before; ++i)
        after = ebx();
    EXPECT_NE(after, before);

    ASSERT_TRUE(m_client.send(std::string(5000, 'x')));
    EXPECT_TRUE(m_client.waitClosed(WAIT_MS));
    ASSERT_TRUE(m_client.connectTo(m_port));
    EXPECT_EQ(command("C \n"), Lines{"C\n"});
}

TEST_F(DebugServerTest, InterruptEndsWithFinalLine)
{
    startWith(NetTestImage::counter());
    EXPECT_EQ(command("C \n"), Lines{"C\n"});
    ASSERT_EQ(m_zdb.stop(SIGINT), 0);
    EXPECT_EQ(line().substr(0, 4), "Q0x0");
}
