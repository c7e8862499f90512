/*
 * Runs small programs on the virtual machine and checks registers, stack, flags and log
 * afterwards. A test assembles a TestImage, passes it to load() and calls run(), which gives 9 for
 * a halt, 10 for a fault and 0 when the step budget runs out first. Interrupt tests call the entry
 * functions directly between loading and running. The machine is global, so tests with several
 * programs call SetUp() before the next one.
 */
#include "RunnerFixture.h"

#include "MachineHooks.h"

#include <random>

using namespace zorv::isa;

namespace {

// The program puts x into EBX and y into ECX. Some opcodes write the result over their first
// operand, others into EAX, hence the target field.
struct BinaryCase {
    uint8_t opcode;
    uint32_t x, y;
    unsigned target; // register that holds the result
    uint32_t expected;
};

} // namespace

class MachineTest : public RunnerFixture {};

TEST_F(MachineTest, ArithmeticAtItsEdges)
{
    // Values are unsigned and wrap at 32 bits: 0xFFFFFFFF + 2 gives 1, and 0xFFFFFFFF is not less
    // than 1. Shift counts use their low five bits, so a shift by 33 is a shift by 1.
    const BinaryCase cases[] = {
        {ADD, 0xFFFFFFFF, 2, EBX, 1},
        {SUB, 0, 1, EBX, 0xFFFFFFFF},
        {MUL, 0x10000, 0x10000, EBX, 0},
        {DIV, 0xFFFFFFFF, 2, EBX, 0x7FFFFFFF},
        {REM, 0xFFFFFFFF, 10, EBX, 5},
        {SHL, 1, 33, EBX, 2},
        {SHR, 0x80000000, 33, EBX, 0x40000000},
        {FLIP, 0xF0F0, 0xFF00, EBX, 0x0FF0},
        {CMP, 7, 7, EAX, 1},
        {LOR, 0, 0, EAX, 0},
        {LAND, 3, 0, EAX, 0},
        {LESS, 0xFFFFFFFF, 1, EAX, 0},
        {LEQ, 1, 1, EAX, 1},
        {FRAC, 0xFFFFFFFF, 2, EAX, 0x7FFFFFFF},
        {BWL, 1, 33, EAX, 2},
        {BWR, 0xFFFFFFFF, 31, EAX, 1},
        {MOD, 10, 3, EAX, 1},
        {XOR, 6, 3, EAX, 5},
        {CAT, 4, 1, EAX, 5},
        {MASK, 6, 3, EAX, 2},
    };
    for (const BinaryCase &c : cases) {
        SetUp();
        TestImage image;
        image.op(STO, {EBX, c.x}).op(STO, {ECX, c.y}).op(c.opcode, {EBX, ECX}).op(HALT);
        load(image);
        EXPECT_EQ(run(), 9) << info(c.opcode).mnemonic;
        EXPECT_EQ(reg(c.target), c.expected) << info(c.opcode).mnemonic;
    }
}

TEST_F(MachineTest, ImmediateAndUnaryForms)
{
    TestImage image;
    image.op(STO, {EBX, 0x80000000}).op(SHRV, {EBX, 63})   // by 31
        .op(STO, {ECX, 7}).op(DIVV, {ECX, 2})
        .op(STO, {EDX, 0}).op(BNT, {EDX}).op(SSVI, {0, 9}) // EAX = 9 after ssvi
        .op(NOT, {EDX}).op(HALT);
    load(image);
    EXPECT_EQ(run(), 9);
    EXPECT_EQ(reg(EBX), 1u);
    EXPECT_EQ(reg(ECX), 3u);
    // This is the complement of the 0 in EDX, written by the last not over the 9 from ssvi.
    EXPECT_EQ(reg(EAX), 0xFFFFFFFFu);
}

TEST_F(MachineTest, DivisionByZeroFaults)
{
    // ECX is not set by the program, so the divisor is the 0 it holds after loading. The dividend
    // in EBX must survive the fault.
    for (uint8_t opcode : {DIV, REM, FRAC, MOD}) {
        SetUp();
        TestImage image;
        image.op(STO, {EBX, 5}).op(opcode, {EBX, ECX}).op(HALT);
        load(image);
        EXPECT_EQ(run(), 10);
        EXPECT_TRUE(logHas("asm error: division by zero")) << log.str();
        EXPECT_EQ(reg(EBX), 5u);
    }
    for (uint8_t opcode : {DIVV, MODV}) {
        SetUp();
        TestImage image;
        image.op(opcode, {EBX, 0}).op(HALT);
        load(image);
        EXPECT_EQ(run(), 10);
    }
}

TEST_F(MachineTest, JumpsAndRegisterWrites)
{
    // Jump targets are not known while the code is being written, so placeholders go in first and
    // are patched once here() has given the addresses.
    TestImage image;
    image.op(STO, {EAX, 0});
    const uint32_t jump = image.here();
    image.op(JMP, {0, 0});                 // EAX = 0: second target
    image.op(HALT);                        // skipped
    const uint32_t second = image.here();
    image.op(STO, {EBX, 0}).op(CPY, {EIP, EBX}); // patched to a halt below
    const uint32_t end = image.here();
    image.op(STO, {EAX, 77}).op(HALT);
    image.patch32(jump + 1, 0xDEAD);
    // jmp holds two targets, at bytes 1 and 5. With EAX = 0 the second is taken, so the first gets
    // an address that would fault if it were used.
    image.patch32(jump + 5, second);
    // The immediate of sto starts at byte 2, behind the opcode and the register. Copying EBX into
    // EIP then acts as a jump to the final part.
    image.patch32(second + 2, end);
    load(image);
    EXPECT_EQ(run(), 9);
    EXPECT_EQ(reg(EAX), 77u);
}

TEST_F(MachineTest, PushesStopAt127Words)
{
    TestImage image;
    // The first push fills slot 126 and raises ESP to 127; the second is refused and leaves ESP
    // there. The reported address is the one behind the failing push: 36 + 6 + 5 + 5 = 52, or
    // 0x34.
    image.op(STO, {ESP, 126}).op(SPVI, {1}).op(SPVI, {2}).op(HALT);
    load(image);
    EXPECT_EQ(run(), 10);
    EXPECT_EQ(reg(ESP), 127u);
    EXPECT_EQ(errorCode(), 7u);
    EXPECT_TRUE(logHas("asm error: stack overflow\n"));
    EXPECT_TRUE(logHas("asm error: segmentation fault at 0x00000034\n")) << log.str();
}

TEST_F(MachineTest, ReleasingWords)
{
    TestImage ok;
    ok.op(SRW, {0}).op(HALT);
    load(ok);
    EXPECT_EQ(run(), 9);

    SetUp();
    TestImage bad;
    // Nothing has been pushed, so releasing even one word would take ESP below 0.
    bad.op(SRW, {1}).op(HALT);
    load(bad);
    EXPECT_EQ(run(), 10);
    EXPECT_EQ(errorCode(), 8u);
    EXPECT_TRUE(logHas("stack corruption"));
}

TEST_F(MachineTest, CallAndReturn)
{
    TestImage image;
    // Slot 0 keeps the caller's EBP, slot 1 is room for the return address and slot 2 holds the
    // argument 5.
    image.op(SPVR, {EBP}).op(SPVI, {0}).op(SPVI, {5});   // frame record, one argument
    const uint32_t call = image.here();
    // The 3 is the number of words in the frame, so EBP becomes 3 - 3 = 0 in the function. There
    // stos reads slot EBP + 2, the argument, and the addition makes it 6.
    image.op(CALL, {0, 3}).op(HALT);             // ret pops the whole frame
    const uint32_t function = image.here();
    image.op(STOS, {EAX, 2}).op(ADDV, {EAX, 1}).op(RET);
    // The call uses the low 16 bits of its target, so this must still reach the function.
    image.patch32(call + 1, 0xFFFF0000 | function);        // high bits are dropped
    load(image);
    EXPECT_EQ(run(), 9);
    EXPECT_EQ(reg(EAX), 6u);
    EXPECT_EQ(reg(ESP), 0u);
    EXPECT_EQ(reg(EBP), 0u);
}

TEST_F(MachineTest, StackIndicesOutsideTheStackFault)
{
    // Valid slots are 0 to 127, and these programs compute an index outside them. Several land
    // exactly on 128, such as EBP 100 + 28, while others rely on 32-bit wrapping, where a check of
    // the sum alone could be fooled.
    struct Case { const char *name; TestImage image; };
    std::vector<Case> cases;
    {
        TestImage i; i.op(SPVI, {1}).op(CALL, {36, 5}).op(HALT); // more words than the stack holds
        cases.push_back({"call", i});
    }
    {
        TestImage i; i.op(STO, {EBP, 127}).op(RET);
        cases.push_back({"ret after sto EBP", i});
    }
    {
        // The return address would be at EBP + 1, which wraps around to slot 0; the access has to
        // fault all the same.
        TestImage i; i.op(STO, {EBP, 0xFFFFFFFF}).op(RET);
        cases.push_back({"ret with wrapping EBP", i});
    }
    {
        TestImage i; i.op(STO, {EBP, 100}).op(SSVI, {28, 1});
        cases.push_back({"ssvi", i});
    }
    {
        // 0xFFFFFF00 + 255 is 0xFFFFFFFF, still far above the last slot.
        TestImage i; i.op(STO, {EBP, 0xFFFFFF00}).op(STOS, {EAX, 255});
        cases.push_back({"stos", i});
    }
    {
        TestImage i; i.op(STO, {EBP, 127}).op(SAD, {EAX, 1});
        cases.push_back({"sad", i});
    }
    {
        TestImage i; i.op(STO, {ESP, 1000}).op(SPVI, {1});
        cases.push_back({"push above the stack", i});
    }
    {
        // interrupt return whose saved words lie below slot 0
        TestImage i; i.op(SPVI, {0}).op(SPVI, {0xFFFFFFFF}).op(RET);
        cases.push_back({"interrupt return", i});
    }
    {
        TestImage i; i.op(MCP).op(HALT); // built-in without arguments
        cases.push_back({"built-in arguments", i});
    }
    for (Case &c : cases) {
        SetUp();
        load(c.image);
        EXPECT_EQ(run(), 10) << c.name;
        EXPECT_TRUE(logHas("segmentation fault at")) << c.name;
    }
}

TEST_F(MachineTest, RegisterOperandsAboveSixFault)
{
    TestImage image;
    // Written as raw bytes: the registers are numbered 0 to 6, so 7 is the first invalid operand.
    image.bytes({ADD, 0, 7}).op(HALT);
    load(image);
    EXPECT_EQ(run(), 10);
    EXPECT_TRUE(logHas("invalid register operand 7"));
}

TEST_F(MachineTest, UnknownOpcodesAndTables)
{
    TestImage image;
    // A table is data for other instructions to read. Execution that reaches it faults just like
    // an undefined opcode.
    image.op(TBL, {0});
    load(image);
    EXPECT_EQ(run(), 10);
    EXPECT_EQ(errorCode(), 9u);
    EXPECT_TRUE(logHas("unknown opcode 253"));

    SetUp();
    TestImage unknown;
    unknown.bytes({0x37});
    load(unknown);
    EXPECT_EQ(run(), 10);
    EXPECT_TRUE(logHas("unknown opcode 55"));
}

TEST_F(MachineTest, RunningOffTheCode)
{
    TestImage image;
    image.op(NOP);
    load(image);
    EXPECT_EQ(run(), 10);
    EXPECT_TRUE(logHas("tried executing beyond text section"));

    // operands cut off by the end of the image
    SetUp();
    TestImage cut;
    cut.op(STO, {EAX, 1});
    std::vector<uint8_t> bytes = cut.build();
    // Sets the low byte of the code length to 24 vector bytes plus the six bytes of sto.
    bytes[10] = 24 + 6; // code claims its bytes, but the image ends early
    // Removes the four bytes of the trailing section and then three bytes of the instruction, so
    // the claimed length reaches past the end and loading already fails.
    bytes.resize(bytes.size() - 4 - 3);
    image_assign(bytes.data(), uint32_t(bytes.size()));
    EXPECT_EQ(vm_load(), 1);
}

TEST_F(MachineTest, WordAccessesFollowTheAddressMap)
{
    TestImage image;
    // 0x200000FC is the last word below the stack, whose lowest slot is at 0x20000100. The value
    // also ends up in EAX.
    image.op(STO, {EBX, 0x12345678}).op(RWUP, {EBX, 0x200000FC}).op(RRUI, {ECX, 0x200000FC}).op(HALT);
    load(image);
    EXPECT_EQ(run(), 9);
    EXPECT_EQ(reg(ECX), 0x12345678u);
    EXPECT_EQ(reg(EAX), 0x12345678u);

    SetUp();
    TestImage refused;
    // EAX is 0 after loading, so the first write goes to address 0, inside the image, and is
    // refused.
    refused.op(RWUI, {EAX, 5}).op(STO, {EBX, 0x200000FD}).op(RWUI, {EBX, 1}).op(HALT);
    load(refused);
    EXPECT_EQ(run(), 10);
    EXPECT_TRUE(logHas("tried writing .text or .data section at 00000000")) << log.str();

    SetUp();
    TestImage stackLoad;
    // sad yields the address of slot 0, but a word read through that address faults: the stack is
    // reached by the stack instructions, not by this one.
    stackLoad.op(SPVI, {1}).op(SAD, {EBX, 0}).op(RRUR, {ECX, EBX}).op(HALT);
    load(stackLoad);
    EXPECT_EQ(run(), 10);
    EXPECT_EQ(reg(EBX), 0x200002FCu);

    SetUp();
    TestImage rom;
    const uint32_t words = rom.array({0xAABBCCDD});
    // The array is a count byte and four data bytes, so its word starts at +1. Reading at +2 would
    // need one byte beyond the array and faults. Address 0 is readable and gives the image's mark
    // and magic.
    rom.op(RRUI, {EBX, words + 1}).op(RRUI, {ECX, 0}).op(RRUI, {EDX, words + 2}).op(HALT);
    load(rom);
    EXPECT_EQ(run(), 10);
    EXPECT_EQ(reg(EBX), 0xAABBCCDDu);
    EXPECT_EQ(reg(ECX), 0xA0A1FFFEu);
}

TEST_F(MachineTest, InterruptFlagInstructions)
{
    TestImage image;
    // irqd leaves the previous state of the flag in EAX: 0 the first time, 1 the second. irqe does
    // the same, so EAX ends as 1 although the flag is clear again.
    image.op(IRQD).op(CPY, {EBX, EAX}).op(IRQD).op(CPY, {ECX, EAX}).op(IRQE).op(HALT);
    load(image);
    EXPECT_EQ(run(), 9);
    EXPECT_EQ(reg(EBX), 0u);
    EXPECT_EQ(reg(ECX), 1u);
    EXPECT_EQ(reg(EAX), 1u);
    EXPECT_EQ(zorv_vm.flags & VM_IRQD, 0u);
}

TEST_F(MachineTest, ExecOnHaltedAndFaultedMachine)
{
    TestImage image;
    image.op(NOP).op(HALT);
    load(image);
    // With both flags set the fault wins over the halt, so the result is 10 and not 9, and no
    // instruction is executed.
    zorv_vm.flags |= VM_SEGV | VM_HALT;
    EXPECT_EQ(vm_exec(), 10);
    EXPECT_EQ(reg(EIP), 36u);
    EXPECT_TRUE(vm_can_interrupt(1));
}

TEST_F(MachineTest, ExtiEntryAndInterruptReturn)
{
    TestImage image;
    image.op(NOP).op(HALT);
    const uint32_t exti = image.here();
    // Overwrites registers on purpose, so that the checks below prove that ret brings back the
    // saved values and not just the address.
    image.op(STOS, {EAX, 2}).op(STOS, {EBX, 3}).op(STO, {ECX, 99}).op(RET);
    image.vectors[1] = exti;
    load(image);
    zorv_vm.regs[EAX] = 11;
    zorv_vm.regs[ECX] = 33;
    // Entering the routine takes ten stack words: from 118 they end exactly at 128, the full
    // stack. From 119, tried further down, the last word has no room and the entry faults.
    zorv_vm.regs[ESP] = 118;
    vm_irq_exti(0x10000, 1);
    EXPECT_FALSE(faulted());
    EXPECT_EQ(zorv_vm.isr, ISR_EXTI);
    EXPECT_EQ(reg(ESP), 128u);
    // The routine has four instructions, so this budget ends right after ret, before the main
    // program goes on.
    EXPECT_EQ(run(4), 0);
    // restored after the routine
    EXPECT_EQ(reg(EIP), 36u);
    EXPECT_EQ(reg(EAX), 11u);
    EXPECT_EQ(reg(ECX), 33u);
    EXPECT_EQ(reg(ESP), 118u);
    EXPECT_EQ(zorv_vm.isr, ISR_MAIN);

    zorv_vm.regs[ESP] = 119;
    vm_irq_exti(0, 0);
    EXPECT_TRUE(faulted());
    EXPECT_EQ(errorCode(), 7u);
    EXPECT_TRUE(logHas("stack overflow at internal function call"));
}

TEST_F(MachineTest, InterruptWithoutVectorChangesNothing)
{
    TestImage image;
    image.op(HALT);
    load(image);
    // None of these vectors is set, so the calls must return without pushing a frame or moving
    // EIP.
    vm_irq_exti(0, 1);
    vm_irq_msg();
    vm_irq_ack(1);
    EXPECT_EQ(reg(ESP), 0u);
    EXPECT_EQ(reg(EIP), 36u);
}

TEST_F(MachineTest, SegvEntryBuildsTheRoutinesFrame)
{
    TestImage image;
    image.op(HALT);
    const uint32_t segv = image.here();
    image.op(HALT);
    image.vectors[4] = segv;
    load(image);
    zorv_vm.regs[EAX] = 5;
    zorv_vm.regs[ESP] = 9;
    // The frame is built from slot 0 up, over the old stack contents, so ESP becomes 5 whatever it
    // was before. Slots 2 to 4 pass the old ESP, EAX and EIP to the routine.
    vm_segv();
    EXPECT_TRUE(faulted());
    EXPECT_EQ(reg(EIP), segv);
    EXPECT_EQ(reg(ESP), 5u);
    EXPECT_EQ(vm_stack_slot(2), 9u);
    EXPECT_EQ(vm_stack_slot(3), 5u);
    EXPECT_EQ(vm_stack_slot(4), 36u);
    EXPECT_TRUE(logHas("asm hal note: called hal_asm_segv"));
}

// Arbitrary bytes as code, at every start position: each run ends in a
// halt, a fault or the step budget, never outside the machine.
TEST_F(MachineTest, ArbitraryCodeStaysInsideTheMachine)
{
    // A fixed seed gives the same programs on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    log_set_mask(0);
    for (int round = 0; round < 300; ++round) {
        SetUp();
        log_set_mask(0);
        TestImage image;
        image.literal("%s%r%p%x");
        for (int i = 0; i < 64; ++i) {
            const uint8_t byte = uint8_t(random());
            image.code.push_back(byte == SLP ? uint8_t(NOP) : byte); // sleep would block the test
        }
        // The main entry falls within the 64 code bytes, at 36 to 99. The two interrupt entries
        // below range from 0 to 199 and may also lie before or behind the code.
        image.vectors[0] = 36 + random() % 64;
        image.vectors[1] = random() % 200;
        image.vectors[4] = random() % 200;
        load(image);
        run(2000);
        vm_irq_exti(random(), 1);
        vm_segv();
        // Clears halt and fault, so that execution goes on from whatever registers and stack the
        // first run and the entries left behind.
        zorv_vm.flags = 0;
        run(2000);
    }
    for (unsigned opcode = 0; opcode < 256; ++opcode) {
        SetUp();
        log_set_mask(0);
        TestImage image;
        // Eight operand bytes are enough even for jmp with its two immediates. All bits set gives
        // invalid registers and the largest indices and addresses.
        image.bytes({uint8_t(opcode), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        load(image);
        run(5);
    }
    // There is no result to compare: the test passes when all programs have ended without crashing
    // the process.
    SUCCEED();
}

TEST_F(MachineTest, EntryPointsOutsideTheCode)
{
    TestImage image;
    image.op(HALT);
    image.vectors[0] = 5000; // past the code: fails at the first step
    load(image);
    EXPECT_EQ(run(), 10);
    EXPECT_TRUE(logHas("asm error: tried executing beyond text section\n"));

    // the image emptied under a loaded machine (the emulator can do this)
    SetUp();
    TestImage code;
    code.op(NOP).op(HALT);
    load(code);
    // The registers keep their loaded values, so the machine still tries to fetch from 36, which
    // is the 0x24 in the message.
    image_clear();
    EXPECT_EQ(run(), 10);
    EXPECT_TRUE(logHas("segmentation fault at 0x00000024"));
}

TEST_F(MachineTest, JumpIntoTheMiddleOfAnInstruction)
{
    // the immediate of the first sto holds "halt": jumping at it halts there
    TestImage image;
    // The immediate starts at 38 and is stored as 00 00 FE 00, which puts the halt opcode at 40.
    // After that one-byte instruction EIP is 41.
    image.op(STO, {EBX, 0x00FE0000}).op(STO, {EIP, 36 + 4}).op(HALT);
    load(image);
    EXPECT_EQ(run(), 9);
    EXPECT_EQ(reg(EIP), 36u + 5);
}

// The machine reaches the built-ins and the peripherals only through the hooks
// the hardware installs: without them each is a machine fault, never a call
// through an empty entry.
TEST_F(MachineTest, DetachedFromTheHardwareBuiltinsAndPeripheralsFault)
{
    struct Case {
        const char *name;
        TestImage image;
        const char *line;
    };
    TestImage builtin, read, write;
    builtin.op(MCP).op(HALT);
    read.op(RRUI, {EBX, HAL_SYS_BASE}).op(HALT);
    write.op(STO, {EBX, HAL_SYS_BASE}).op(RWUI, {EBX, 1}).op(HALT);
    const Case cases[] = {
        {"built-in", builtin, "asm error: no built-in functions attached"},
        {"peripheral read", read, "asm error: segmentation fault at"},
        {"peripheral write", write, "asm error: segmentation fault at"},
    };
    for (const Case &c : cases) {
        SetUp();
        // Has to come before load(), because loading already calls the hardware's init through the
        // hooks; the check below confirms that it did not happen.
        vm_set_hooks(VmHooks{});
        load(c.image);
        EXPECT_FALSE(logHas("called zorv_hal_init")) << c.name;
        EXPECT_EQ(run(), 10) << c.name;
        EXPECT_TRUE(logHas(c.line)) << c.name << "\n" << log.str();
        EXPECT_FALSE(logHas("called zorv_hal_periph")) << c.name;
    }

    SetUp();
    vm_set_hooks(VmHooks{});
    zorv_hal_attach();
    load(builtin);
    EXPECT_TRUE(logHas("called zorv_hal_init"));
    // The result is ignored: the built-in still has no arguments and faults for that reason. What
    // counts is that the message about missing functions is gone.
    run();
    EXPECT_FALSE(logHas("no built-in functions attached")) << log.str();
}
