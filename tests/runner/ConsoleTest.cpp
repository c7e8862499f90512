/*
 * Drives the Console class inside the test process. Each test loads a small image into the global
 * machine zorv_vm, feeds command lines through a pipe, and compares the captured output, prompt
 * and error texts as well as the machine state left behind. Because zorv_vm is shared, an expected
 * context must be taken at the right moment: before the console runs for the starting state, after
 * it for the state the commands produced. Tests that loop over cases call SetUp again to begin
 * from a fresh image.
 */
#include "Console.h"
#include "ConsoleCommands.h"
#include "MachineDump.h"
#include "RunnerFixture.h"
#include "VmDumps.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <unistd.h>

// The interactive console in-process: commands from a pipe, texts captured.

using namespace zorv::isa;

namespace {

// These addresses follow from the code in consoleImage: main starts at 36 and takes 6 + 3 + 1
// bytes for STO, CPY and HALT, so the one-byte RET routines lie at 46, 47 and 48. Changing main
// moves them.
constexpr uint32_t ExtiRoutine = 46;
constexpr uint32_t MsgRoutine = 47;
constexpr uint32_t AckRoutine = 48;

// main: sto EBX, 5; cpy EAX, EBX; halt; then one `ret` routine per interrupt.
TestImage consoleImage()
{
    TestImage image;
    image.op(STO, {EBX, 5}).op(CPY, {EAX, EBX}).op(HALT);
    image.op(RET).op(RET).op(RET);
    image.vectors[1] = ExtiRoutine;
    image.vectors[2] = MsgRoutine;
    image.vectors[3] = AckRoutine;
    return image;
}

std::string context()
{
    // As the console showed it: before a quit set HALT.
    const uint32_t flags = zorv_vm.flags;
    zorv_vm.flags &= ~VM_HALT;
    std::ostringstream out;
    dump_context(out, vm_machine_view());
    // The flags are put back because tests still check VM_HALT after calling this.
    zorv_vm.flags = flags;
    return out.str();
}

// For a machine that was already halted when the console started, where the printed context does
// show HALT as set.
std::string contextAsItIs()
{
    std::ostringstream out;
    dump_context(out, vm_machine_view());
    return out.str();
}

// The three texts stay apart because the console gets a separate stream for each. freeRun carries
// the result of breakIn and stays false when the console starts through runVerbose.
struct ConsoleOutput {
    std::string out, prompt, errors;
    bool freeRun = false;
};

class ConsoleTest : public RunnerFixture {
protected:
    void SetUp() override
    {
        RunnerFixture::SetUp();
        load(consoleImage());
    }

    // The break-in procedure (or the verbose console) reading `input`.
    ConsoleOutput console(const std::string &input, bool verbose = false, bool fromStart = false)
    {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        // All input is written before anything reads it, on the same thread, so it has to fit into
        // the pipe's buffer or this call would block.
        EXPECT_EQ(write(fds[1], input.data(), input.size()), ssize_t(input.size()));
        // Closing the write end is what lets the console see the end of input after the last
        // command; otherwise it would wait for more.
        close(fds[1]);
        std::ostringstream out, prompt, errors;
        Console console(verbose, out, fds[0], prompt, errors);
        ConsoleOutput result;
        if (fromStart)
            console.runVerbose();
        else
            result.freeRun = console.breakIn();
        close(fds[0]);
        result.out = out.str();
        result.prompt = prompt.str();
        result.errors = errors.str();
        return result;
    }
};

struct CommandCase {
    std::string line;
    std::string output;
};

// Test names: the line with letters and digits kept, the rest as '_'.
void PrintTo(const CommandCase &c, std::ostream *out)
{
    std::string name = c.line.empty() ? std::string("empty") : c.line.substr(0, 28);
    // The cast is needed because std::isalnum is undefined for negative char values.
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    *out << name;
}

class ConsoleCommandTable : public ConsoleTest, public testing::WithParamInterface<CommandCase> {};

// The leading "> " belongs to the message itself; the prompts are captured in a different stream.
const std::string CommandList = "> commands:\n   (s)tep / (e)xti / (m)sg / (a)ck / (q)uit / (c)ont;\n"
                                "   (p)rint / s(t)ack / (r)am / (h)elp <command> for command syntax \n";

} // namespace

TEST_P(ConsoleCommandTable, LineGivesOutput)
{
    // Known values go into the first register and into the last window and stack slots, so that
    // the table can read both ends of the index ranges. They must be set before the context is
    // captured.
    zorv_vm.regs[EAX] = 0xDEADBEEF;
    zorv_vm.window[255] = 0xAB;
    vm_stack_set(127, 7);
    const std::string before = context();
    const ConsoleOutput result = console(GetParam().line + "\nq\n");
    EXPECT_EQ(result.out, before + GetParam().output);
    // One prompt for the line under test and one for the quit.
    EXPECT_EQ(result.prompt, "> > ");
    EXPECT_FALSE(result.freeRun);
    EXPECT_TRUE(zorv_vm.flags & VM_HALT); // quit
}

// Words are split at blanks only, so "print\t4" is one unknown word and brings up the command
// list. Indexes may be hexadecimal, and a word that is no number reads as 0 for print, while exti,
// msg and ack refuse it. Stack 127 and ram 255 are the last valid slots, 128 and 256 the first
// refused. The 60 characters between the quotes exceed the 58-byte message limit by 2.
INSTANTIATE_TEST_SUITE_P(
    Console, ConsoleCommandTable,
    testing::Values(
        CommandCase{"", CommandList},
        CommandCase{"help", CommandList},
        CommandCase{"h", CommandList},
        CommandCase{"frobnicate 1 2", CommandList},
        CommandCase{"print\t4", CommandList},
        CommandCase{"help exti", "> syntax: \"exti PIN\", where PIN=PXn\n"},
        CommandCase{"help msg", "> syntax: 'msg addr(as hex or 'bcst') src_port(decimal) data(hex or \"ascii\", no "
                                "spaces)'\n"},
        CommandCase{"help ack x", "> syntax: ack 0/1\n"},
        CommandCase{"help print", "> syntax: print i (print register <i>)\n"},
        CommandCase{"help ram", "> syntax: ram i (print ram contents at <i>)\n"},
        CommandCase{"help stack", "> syntax: stack i (print stack contents at <i>)\n"},
        CommandCase{"help e", "> help exti / msg / ack\n"},
        CommandCase{"exti PA0", "> syntax: \"exti PIN 0/1\", where PIN=PXn\n"},
        CommandCase{"e PA0 1 1", "> syntax: \"exti PIN 0/1\", where PIN=PXn\n"},
        CommandCase{"exti pa0 1", "> PIN must be P[A-I][0..15]\n"},
        CommandCase{"exti PA16 1", "> PIN must be P[A-I][0..15]\n"},
        CommandCase{"exti PJ1 1", "> PIN must be P[A-I][0..15]\n"},
        CommandCase{"exti PA01 1", "> PIN must be P[A-I][0..15]\n"},
        CommandCase{"exti PA0 2", "> STATE must be 1/0\n"},
        CommandCase{"exti PA0 x", "> STATE must be 1/0\n"},
        CommandCase{"exti PA0 -1", "> STATE must be 1/0\n"},
        CommandCase{"msg 1 2", "> syntax: 'msg addr(as dec, hex (with prefix), or 'bcst') src_port(decimal) "
                               "data(hex or \"ascii\", no spaces)'\n"},
        CommandCase{"msg 70000 2 00", "> address=70000 is not a valid address\n"},
        CommandCase{"m -1 2 00", "> address=-1 is not a valid address\n"},
        CommandCase{"msg nobody 2 00", "> address=nobody is not a valid address\n"},
        CommandCase{"msg 1 x 00", "> src_port=x is not an integer\n"},
        CommandCase{"msg bcst 2 \"" + std::string(60, 'a') + "\"",
                    "> maximum message size is 58 (overflowed by 2 bytes)\n"},
        CommandCase{"ack", "> ack 0/1\n"},
        CommandCase{"ack 2", "> ack 0/1; 2 is not an integer\n"},
        CommandCase{"a one", "> ack 0/1; one is not an integer\n"},
        CommandCase{"print", "> print <i>\n"},
        CommandCase{"print 4", "reg[4] = 36 (0x24)\n"},
        CommandCase{"p 0x4", "reg[4] = 36 (0x24)\n"},
        CommandCase{"print x", "reg[0] = 3735928559 (0xdeadbeef)\n"},
        CommandCase{"print 7", "register index 7 out of bounds\n"},
        CommandCase{"print -1", "register index -1 out of bounds\n"},
        CommandCase{"  print    0  ", "reg[0] = 3735928559 (0xdeadbeef)\n"},
        CommandCase{"stack 1 2", "> stack <i>\n"},
        CommandCase{"stack 127", "stack[127] = 7 (0x7)\n"},
        CommandCase{"t 128", "stack index 128 out of bounds\n"},
        CommandCase{"stack -1", "stack index -1 out of bounds\n"},
        CommandCase{"ram", "> ram <i>\n"},
        CommandCase{"ram 255", "ram[255] = 171 (0xab)\n"},
        CommandCase{"r 256", "ram index 256 out of bounds\n"},
        CommandCase{"ram -5", "ram index -5 out of bounds\n"}));

TEST_F(ConsoleTest, TwoPrintsInARowAreDecimalFirst)
{
    zorv_vm.regs[EBX] = 255;
    const std::string before = context();
    // The same command twice shows that the hexadecimal part of the first line does not carry
    // over: std::hex stays set on a stream until it is changed back.
    EXPECT_EQ(console("print 1\nprint 1\nq\n").out, before + "reg[1] = 255 (0xff)\nreg[1] = 255 (0xff)\n");
}

// "ack 0x1" in base 10 reads the 0; the value 0 is accepted.
TEST_F(ConsoleTest, AckReadsDecimalOnly)
{
    console("ack 0x1\nq\n");
    EXPECT_EQ(zorv_vm.isr, ISR_ACK);
    EXPECT_EQ(vm_stack_slot(zorv_vm.regs[ESP] - 1), 0u);
}

TEST_F(ConsoleTest, ExtiRaisesTheInterruptWithPinAndState)
{
    console("exti PA0 1\nq\n");
    EXPECT_EQ(zorv_vm.isr, ISR_EXTI);
    // The command only enters the routine and runs none of it, so the arguments are still on the
    // stack to be checked.
    EXPECT_EQ(zorv_vm.regs[EIP], ExtiRoutine);
    const uint32_t top = zorv_vm.regs[ESP];
    EXPECT_EQ(vm_stack_slot(top - 1), 0u); // pin, the first argument
    EXPECT_EQ(vm_stack_slot(top - 2), 1u); // state

    // A fresh machine is needed, since the first exti is still active and would refuse a second
    // one.
    SetUp();
    console("e PI15 0\nq\n");
    // The port letter counts from A = 0 in steps of 0x100000 and the pin number in steps of
    // 0x10000, so PI15 is 0x800000 + 0xF0000 = 0x8F0000.
    EXPECT_EQ(vm_stack_slot(zorv_vm.regs[ESP] - 1), 8u * 0x100000 + 15u * 0x10000);
    EXPECT_EQ(vm_stack_slot(zorv_vm.regs[ESP] - 2), 0u);
}

TEST_F(ConsoleTest, MsgStoresTheMessageAndRaisesTheInterrupt)
{
    struct Case {
        std::string line;
        uint16_t address;
        uint8_t port;
        std::string data;
    };
    // Hex data is read in pairs up to the first bad one: "0A0G" gives one byte, a lone last digit
    // is dropped, and "zz" gives an empty message that is still delivered. Number prefixes count,
    // so 0x10 is address 16 and 010 is octal 8. The last case has exactly the largest size
    // allowed, 58 bytes.
    const Case cases[] = {
        {"msg bcst 2 \"hi\"", 0xFFFF, 2, "hi"},
        {"msg 0x10 2 0A0B", 16, 2, "\x0A\x0B"},
        {"msg 1 2 0A0G", 1, 2, "\x0A"},
        {"msg 1 2 0a0", 1, 2, "\x0A"},
        {"m 1 3 zz", 1, 3, ""},
        {"msg 1 2 \"", 1, 2, ""},
        {"msg 1 2 \"a b", 1, 2, ""}, // the blank splits the words: four expected
        {"msg 010 0x2 \"" + std::string(58, 'x') + "\"", 8, 2, std::string(58, 'x')},
    };
    for (const Case &c : cases) {
        SetUp();
        const ConsoleOutput result = console(c.line + "\nq\n");
        if (c.line == "msg 1 2 \"a b") {
            EXPECT_EQ(zorv_vm.isr, ISR_MAIN);
            continue;
        }
        EXPECT_EQ(zorv_vm.isr, ISR_MSG) << c.line << result.out;
        EXPECT_EQ(zorv_vm.regs[EIP], MsgRoutine) << c.line;
        const HalMessage &message = hal_message();
        EXPECT_EQ(message.address, c.address) << c.line;
        EXPECT_EQ(message.port, c.port) << c.line;
        // The string is built from the stored length because message bytes need not end in a zero.
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(message.data), message.length), c.data) << c.line;
    }
}

TEST_F(ConsoleTest, InterruptsTheLevelDoesNotAllowAreRefused)
{
    // The first exti is accepted. The second exti and the msg are then refused, as msg ranks below
    // exti. The first ack outranks exti and gets in, after which the second ack and the last exti
    // are refused. That makes four refusals in this order, with ack as the level at the end.
    const ConsoleOutput result = console("exti PA0 1\nexti PA1 1\nmsg 1 2 00\nack 1\nack 1\nexti PA0 1\nq\n");
    EXPECT_NE(result.out.find("> already inside an _exti or higher IRQ - will not interrupt\n"
                              "> already inside a _msg or higher IRQ - will not interrupt\n"
                              "> already inside an _ack - will not interrupt\n"
                              "> already inside an _exti or higher IRQ - will not interrupt\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(zorv_vm.isr, ISR_ACK);
}

TEST_F(ConsoleTest, StepShowsTheNewStateAtThePrompt)
{
    const std::string before = context();
    const ConsoleOutput result = console("s\nprint 1\nq\n");
    EXPECT_EQ(zorv_vm.regs[EBX], 5u);
    // The second context is computed after the console has returned. It still matches what was
    // shown after the step, because print changes nothing and context() masks the HALT that quit
    // sets.
    EXPECT_EQ(result.out, before + context() + "reg[1] = 5 (0x5)\n");
    EXPECT_EQ(result.prompt, "> > > ");
}

TEST_F(ConsoleTest, ContHandsBackToTheFreeRun)
{
    const ConsoleOutput result = console("c\n");
    EXPECT_TRUE(result.freeRun);
    // cont takes one step itself before it returns true, and the caller is left to run the rest.
    EXPECT_EQ(zorv_vm.regs[EBX], 5u); // one step was taken
    EXPECT_FALSE(zorv_vm.flags & VM_HALT);
}

TEST_F(ConsoleTest, StepOnAHaltedMachineEndsAtOnce)
{
    zorv_vm.flags |= VM_HALT;
    const ConsoleOutput result = console("step\nprint 0\n");
    EXPECT_FALSE(result.freeRun);
    // A single prompt means that "print 0" was never read.
    EXPECT_EQ(result.prompt, "> ");
    EXPECT_EQ(result.out, contextAsItIs());
}

TEST_F(ConsoleTest, ARunThatHaltsEndsTheConsole)
{
    console("s\ns\n");
    // 36 + 6 + 3: the next instruction is the HALT.
    EXPECT_EQ(zorv_vm.regs[EIP], 45u);
    const ConsoleOutput result = console("cont\nprint 0\n");
    EXPECT_FALSE(result.freeRun);
    EXPECT_TRUE(zorv_vm.flags & VM_HALT);
    EXPECT_EQ(result.prompt, "> ");
}

TEST_F(ConsoleTest, EndOfInputEndsTheConsole)
{
    // No input at all, a last line without a newline, and blank lines only: each has to end with
    // HALT set.
    for (const std::string input : {"", "print 0", "\n\n"}) {
        SetUp();
        const ConsoleOutput result = console(input);
        EXPECT_FALSE(result.freeRun);
        EXPECT_TRUE(zorv_vm.flags & VM_HALT);
    }
}

TEST_F(ConsoleTest, InsideAnIsrTheConsoleAsksFirst)
{
    // Raising the interrupt directly puts the machine inside the exti routine before the console
    // opens.
    vm_irq_exti(0, 1);
    ConsoleOutput result = console("n\nq\n");
    const std::string question = "> VM is currently inside an ISR. Run till ISR exit?\n";
    EXPECT_EQ(result.out, question + context());
    EXPECT_EQ(zorv_vm.isr, ISR_EXTI);

    // "yes" runs the routine to its end, showing the context before each step.
    zorv_vm.flags &= ~VM_HALT; // set by the quit above
    const std::string inside = context();
    result = console("yes\nq\n");
    EXPECT_EQ(zorv_vm.isr, ISR_MAIN);
    EXPECT_EQ(zorv_vm.regs[EIP], 36u);
    // The routine is a single RET, so just one context appears between the question and the
    // context of main.
    EXPECT_EQ(result.out, question + inside + context());
    EXPECT_EQ(result.prompt, "> > ");
}

TEST_F(ConsoleTest, SleepingInsideAnIsrIsADeadlock)
{
    vm_irq_exti(0, 1);
    // A suspended machine inside an interrupt routine makes the console halt it and report an
    // error without printing a context.
    zorv_vm.flags |= VM_SUSP;
    const ConsoleOutput result = console("q\n");
    EXPECT_EQ(result.errors, "sleep(0) called inside ISR - this is a possible deadlock\n");
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(zorv_vm.flags & VM_HALT);
    EXPECT_FALSE(result.freeRun);
}

TEST_F(ConsoleTest, VerboseTracesEachStep)
{
    const ConsoleOutput result = console("s\nc\n", true, true);
    // The vector table is printed in hexadecimal: 24, 2e, 2f and 30 are 36, 46, 47 and 48. The
    // segv vector is not set and shows as 0.
    EXPECT_EQ(result.out.rfind("Executing code:\nmain\texti\tmsg\n24\t2e\t2f\nsegv\tack\tbss\n0\t30\t0\nContext:\n", 0), 0u)
        << result.out;
    EXPECT_NE(result.out.find(">>>>STEP 0\n>>>>Output of STEP 0\n%EAX\t0\t%EBX\t5\n"), std::string::npos);
    EXPECT_NE(result.out.find(">>>>STEP 1\n>>>>Output of STEP 1\n%EAX\t5\t%EBX\t5\n"), std::string::npos);
    // cont: step 1 did not halt, the traced free run goes on until halt ends it
    EXPECT_NE(result.out.find(">>>>STEP 2\n>>>>Output of STEP 2\n"), std::string::npos);
    EXPECT_NE(result.out.find("\tHALT:\tset\n\tACK_ON:\tclear\n\tCRYPT:\tclear\n<<<<<<<<<<<<<<<<<<<\n"),
              std::string::npos);
    EXPECT_EQ(result.out.find(">>>>STEP 3"), std::string::npos);
    // The prompts belong to "s" and "c"; none follows once the free run has reached the halt.
    EXPECT_EQ(result.prompt, "> > ");
}

TEST_F(ConsoleTest, VerboseContThatHaltsAtOnceShowsThePrompt)
{
    console("s\ns\n", true, true); // to the halt
    zorv_vm.flags &= ~VM_HALT;     // set by the end of input
    // This is the verbose break-in, not the start from the beginning. The step taken by cont
    // executes the HALT at 45, yet a prompt still follows, and print 4 then shows the address
    // after it, 46.
    const ConsoleOutput result = console("c\nprint 4\n", true);
    EXPECT_NE(result.out.find("<<<<<<<<<<<<<<<<<<<\nContext:\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("reg[4] = 46 (0x2e)\n"), std::string::npos) << result.out;
}

TEST(ConsoleCommands, WordsAndMessageData)
{
    EXPECT_EQ(console_words("  a  b\tc d "), (ConsoleWords{"a", "b\tc", "d"}));
    EXPECT_EQ(console_msg_data("\"hi\""), "hi");
    // The last character is dropped without a check that it is a quote.
    EXPECT_EQ(console_msg_data("\"hi!"), "hi");
    EXPECT_EQ(console_msg_data("\""), "");
    EXPECT_EQ(console_msg_data("\"\""), "");
    // Digits of either case are accepted, and the odd third one is ignored.
    EXPECT_EQ(console_msg_data("fF0"), "\xff");
    uint32_t pin = 0;
    EXPECT_TRUE(console_pin_value("PA0", pin));
    EXPECT_EQ(pin, 0u);
    EXPECT_TRUE(console_pin_value("PB10", pin));
    // Port B is index 1 and pin 10 is 0xA, which together make 0x1A0000.
    EXPECT_EQ(pin, 0x100000u + 0xA0000u);
    // Covers a lower-case name, a pin above 15, a missing number, a missing port letter, a port
    // past I, trailing text and extra leading zeros.
    for (const char *bad : {"pa0", "PA16", "PA", "P0", "PK1", "PA1x", "PA001"})
        EXPECT_FALSE(console_pin_value(bad, pin)) << bad;
}
