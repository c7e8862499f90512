/*
 * Runs single built-in opcodes in small programs assembled in memory and checks the result
 * register, the RAM window, the fault state and the log. A test fills a TestImage with literals
 * and arrays, then call() appends the argument pushes, the opcode and HALT, loads the image and
 * runs it. The loaded machine is shared state, so further runs inside one test call SetUp() first
 * and use a new image or one with its code cleared. Pool addresses must be taken before call(),
 * since the image is built and loaded there.
 */
#include "RunnerFixture.h"

using namespace zorv::isa;

namespace {

// Base address of the RAM window: Ram + n in a program is zorv_vm.window[n] in the test. The
// window ends after offset 767, which is where the boundary cases below get their numbers.
constexpr uint32_t Ram = 0x20000000;

} // namespace

class BuiltinsTest : public RunnerFixture
{
protected:
    // Pushes the arguments (first argument topmost), runs the built-in and
    // halts; returns EAX.
    uint32_t call(TestImage &image, uint8_t opcode, std::vector<uint32_t> args)
    {
        // Pushed in reverse so that args[0] ends up on top; for {a, b} the program pushes b, then
        // a.
        for (auto it = args.rbegin(); it != args.rend(); ++it)
            image.op(SPVI, {*it});
        // The code is appended to the caller's image, so a second call() on the same image would
        // leave the first program in front, and that one halts first.
        image.op(opcode).op(HALT);
        load(image);
        run();
        return reg(EAX);
    }

    std::string ram(uint32_t offset, uint32_t n) const
    {
        // The explicit length keeps zero bytes in the result. Nothing is checked here, so offset +
        // n must stay within the window.
        return std::string(reinterpret_cast<const char *>(zorv_vm.window + offset), n);
    }
};

TEST_F(BuiltinsTest, SprintfConversions)
{
    struct Case {
        const char *format;
        std::vector<uint32_t> args;
        std::string expected;
    };
    // %d prints unsigned, %c keeps only the low byte (0x141 becomes 0x41, 'A'), and %p emits the
    // four bytes of the word lowest first. An unknown conversion is copied unchanged, while a lone
    // % at the end is dropped.
    const std::vector<Case> cases = {
        {"%x", {255}, "FF"},
        {"%b", {0}, "0"},
        {"%b", {5}, "101"},
        {"%o", {8}, "10"},
        {"%d", {4294967295u}, "4294967295"},
        {"%u%%", {7}, "7%"},
        {"%c", {0x141}, "A"},
        {"%p", {0x44434241}, "ABCD"},
        {"a%qb", {}, "a%qb"},
        {"end%", {}, "end"},
    };
    for (const Case &c : cases) {
        // The test framework runs SetUp() once per test, not per table row, so each row repeats
        // it.
        SetUp();
        TestImage image;
        std::vector<uint32_t> args = {Ram, image.literal(c.format)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(call(image, SPF, args), c.expected.size()) << c.format << log.str();
        EXPECT_EQ(ram(0, uint32_t(c.expected.size())), c.expected) << c.format;
        EXPECT_FALSE(faulted()) << c.format;
    }
}

TEST_F(BuiltinsTest, SprintfStringsAndRawBytes)
{
    TestImage image;
    const uint32_t name = image.literal("zorv");
    // %r takes two arguments, an address and a length: name + 1 with 2 selects "or". The result
    // counts 1 + 4 + 1 + 2 + 1 = 9 characters.
    EXPECT_EQ(call(image, SPF, {Ram + 10, image.literal("[%s|%r]"), name, name + 1, 2}), 9u);
    EXPECT_EQ(ram(10, 9), "[zorv|or]");
}

TEST_F(BuiltinsTest, SprintfBoundaries)
{
    // output past the end of the window
    TestImage tooLong;
    // Only two bytes fit at offsets 766 and 767. The result is 0 without a fault, and what was
    // already written stays in place.
    EXPECT_EQ(call(tooLong, SPF, {Ram + 766, tooLong.literal("abc")}), 0u);
    EXPECT_EQ(zorv_vm.window[767], 'b');
    EXPECT_FALSE(faulted());

    // %s whose text runs to the end of the image without a terminator
    SetUp();
    TestImage caller;
    const uint32_t format = caller.literal("%s");
    caller.op(SPVI, {0}).op(SPVI, {format}).op(SPVI, {Ram}).op(SPF).op(HALT);
    const uint32_t lastByte = uint32_t(caller.build().size()) - 1;
    // The first SPVI pushes the %s argument, with 0 as a placeholder. Its operand follows the
    // opcode byte and is replaced by the offset of the image's last byte, which is known only once
    // the image has been built.
    caller.patch32(36 + 1, lastByte);
    std::vector<uint8_t> bytes = caller.build();
    bytes.back() = 'x'; // the symbol section's length byte, no longer a terminator
    image_assign(bytes.data(), uint32_t(bytes.size()));
    ASSERT_EQ(vm_load(), 0);
    run();
    EXPECT_EQ(reg(EAX), 0u);
    EXPECT_TRUE(faulted());
    EXPECT_TRUE(logHas("tried reading past the end of the memory area")) << log.str();

    // %r longer than its area
    SetUp();
    TestImage raw;
    // 760 + 9 = 769, one byte more than the window holds.
    EXPECT_EQ(call(raw, SPF, {Ram, raw.literal("%r"), Ram + 760, 9}), 0u);
    EXPECT_TRUE(faulted());

    // destination below RAM, missing arguments
    SetUp();
    TestImage below;
    EXPECT_EQ(call(below, SPF, {0x100, below.literal("x")}), 0u);
    EXPECT_TRUE(logHas("illegal address at sprintf (00000100/08000000)"));
    SetUp();
    TestImage missing;
    // %d needs a third word, but only the destination and the format were pushed.
    EXPECT_EQ(call(missing, SPF, {Ram, missing.literal("%d")}), 0u);
    EXPECT_TRUE(faulted());
}

TEST_F(BuiltinsTest, SprintfToThePcLink)
{
    TestImage image;
    // With HAL_PC_TX as destination the text goes to printf, and the result is still its length, 4
    // for "v=12".
    EXPECT_EQ(call(image, SPF, {HAL_PC_TX, image.literal("v=%u"), 12}), 4u);
    EXPECT_TRUE(logHas("called printf(data=@TMP(v=12), size=4)")) << log.str();

    SetUp();
    TestImage tooLong;
    const std::string text(59, 'a');
    EXPECT_EQ(call(tooLong, SPF, {HAL_PC_TX, tooLong.literal(text)}), 0u);
    EXPECT_FALSE(logHas("called printf"));
}

TEST_F(BuiltinsTest, StoiFormats)
{
    struct Case { const char *text; uint32_t format; uint32_t expected; };
    // Decimal parsing stops at the first non-digit. Eleven nines give the value of ten nines
    // modulo 2^32, 9999999999 - 2 * 4294967296 = 1410065407. Hex is read in whole pairs, at most
    // four, so "ABC" yields 0xAB and the "e5" of the long text is ignored. An unknown format gives
    // 0 without a fault.
    const Case cases[] = {
        {"12ab", 'd', 12}, {"x12", 'd', 0}, {"99999999999", 'd', 1410065407u},
        {"7F", 'x', 0x7F}, {"ABC", 'x', 0xAB}, {"a1b2c3d4e5", 'x', 0xA1B2C3D4u},
        {"A", 'c', 'A'}, {"ABCD", 'p', 0x44434241}, {"12", 'z', 0},
    };
    for (const Case &c : cases) {
        SetUp();
        TestImage image;
        EXPECT_EQ(call(image, SCF, {image.literal(c.text), c.format}), c.expected) << c.text;
        EXPECT_FALSE(faulted()) << c.text;
    }
    SetUp();
    TestImage noData;
    // No literal was added, so the image has no data section behind DataBase.
    EXPECT_EQ(call(noData, SCF, {TestImage::DataBase, 'd'}), 0u);
    EXPECT_TRUE(logHas("tried reading data section at 0, which is missing"));
    EXPECT_TRUE(logHas("tried reading from illegal address 08000000"));

    SetUp();
    TestImage pastEnd;
    EXPECT_EQ(call(pastEnd, SCF, {Ram + 766, 'p'}), 0u);
    EXPECT_TRUE(faulted());
}

TEST_F(BuiltinsTest, MemcpyAreas)
{
    struct Case { const char *name; uint32_t dest, src, n, expected; bool fault; };
    // RAM destinations end at offset 256: 250 + 8 = 258 is refused although the window goes on. In
    // the wrapping case Ram + 8 + 0xFFFFFFFF comes out as Ram + 7, so comparing the end address
    // alone would accept it. Image address 0 is a valid source for the ROM but not for RAM.
    const Case cases[] = {
        {"ram to ram, overlapping", Ram + 1, Ram, 8, 8, false},
        {"whole pool", Ram, TestImage::DataBase, 6, 6, false},
        {"past the pool", Ram, TestImage::DataBase, 7, 0, true},
        {"image source", Ram, 0, 4, 0, true},
        {"into the stack", Ram + 256, Ram, 4, 0, true},
        {"running past RAM", Ram + 250, Ram, 8, 0, true},
        {"wrapping range", Ram + 8, Ram, 0xFFFFFFFF, 0, true},
        {"rom source", Ram, HAL_FLASH_USER, 4, 4, false},
        {"to the rom", HAL_FLASH_USER, Ram, 4, 4, false},
        {"to the rom from past the window", HAL_FLASH_USER, Ram + 766, 4, 0, true},
        {"to the rom from the image", HAL_FLASH_USER, 0, 4, 4, false},
    };
    for (const Case &c : cases) {
        SetUp();
        TestImage image;
        image.literal("hello"); // 6 pool bytes
        EXPECT_EQ(call(image, MCP, {c.dest, c.src, c.n}), c.expected) << c.name;
        EXPECT_EQ(faulted(), c.fault) << c.name << log.str();
    }
    SetUp();
    TestImage image;
    image.literal("hello");
    // The table checks only the count and the fault state; this run checks the bytes that arrive.
    call(image, MCP, {Ram, TestImage::DataBase, 6});
    EXPECT_EQ(ram(0, 5), "hello");
}

TEST_F(BuiltinsTest, MemcmpAndMemset)
{
    TestImage equal;
    const uint32_t a = equal.literal("abc");
    // a + 4 is just past the literal and its terminator; with length 0 the areas still compare
    // equal.
    EXPECT_EQ(call(equal, MCM, {a, a + 4, 0}), 0u);

    SetUp();
    TestImage differ;
    const uint32_t x = differ.literal("abc");
    const uint32_t y = differ.literal("abd");
    // A difference gives 1, the same value as a failed read, so only the fault state tells them
    // apart.
    EXPECT_EQ(call(differ, MCM, {x, y, 3}), 1u);

    // Each area is read only up to the end of the memory its address lies
    // in. An area running past it fails with a fault, its address in the log
    // line, and the result 1. The window's last four bytes (Ram + 764) are
    // stack slot 0, the first argument word pushed: n. Every case's data pool
    // starts with the bytes 04 00 00 00.
    const uint32_t Four = TestImage::DataBase;
    struct Bound { uint32_t s1, s2, n, overrun; };   // overrun 0: none
    // Offset 767 holds the top byte of n, which is 0 for these small lengths and so matches the
    // byte at Ram + 16.
    const Bound bounds[] = {
        {Four, Ram + 764, 4, 0}, {Four, Ram + 764, 5, Ram + 764},
        {Ram + 764, Four, 4, 0}, {Ram + 764, Four, 5, Ram + 764},
        {Ram + 16, Ram + 767, 1, 0}, {Ram + 16, Ram + 767, 2, Ram + 767},
        {Ram + 767, Ram + 767, 1, 0}, {Ram + 767, Ram + 767, 2, Ram + 767},
    };
    for (const Bound &b : bounds) {
        SetUp();
        const std::string what = std::to_string(b.s1) + ", " + std::to_string(b.s2) + ", " + std::to_string(b.n);
        TestImage image;
        image.rawData({4, 0, 0, 0});
        EXPECT_EQ(call(image, MCM, {b.s1, b.s2, b.n}), b.overrun ? 1u : 0u) << what;
        EXPECT_EQ(faulted(), b.overrun != 0) << what << log.str();
        if (b.overrun) {
            char address[16];
            std::snprintf(address, sizeof address, "%08x", b.overrun);
            EXPECT_TRUE(logHas(std::string("tried reading past the end of the memory area at ") + address))
                << what << log.str();
        }
    }

    SetUp();
    TestImage stack;
    // Only the low byte of 0x1AB is stored. 0x2F0 + 16 = 0x300 is exactly the window's end, and
    // unlike MCP this built-in may write over the stack area.
    EXPECT_EQ(call(stack, MES, {Ram + 0x2F0, 0x1AB, 16}), 16u);
    EXPECT_EQ(zorv_vm.window[0x2F0], 0xAB);
    EXPECT_FALSE(faulted());

    SetUp();
    TestImage beyond;
    EXPECT_EQ(call(beyond, MES, {Ram + 0x2F0, 0, 17}), 0u);
    EXPECT_TRUE(logHas("tried writing to illegal address at 200002f0"));
}

TEST_F(BuiltinsTest, Contains)
{
    TestImage image;
    const uint32_t one = image.literal("one");
    const uint32_t two = image.literal("two");
    const uint32_t words = image.array({one, two});
    const uint32_t numbers = image.array({5, 0xFFFFFFFF});
    const uint32_t empty = image.array({});
    const uint32_t probe = image.literal("two");
    EXPECT_EQ(call(image, MIN, {words, probe, 3}), 1u);

    struct Case { uint8_t opcode; std::vector<uint32_t> args; uint32_t expected; };
    // Searching for "ne", the tail of "one", finds nothing, so a match inside an entry does not
    // count. An empty array contains nothing, not even 0.
    const std::vector<Case> cases = {
        {MIN, {words, one + 1, 2}, 0},
        {MIN, {empty, probe, 3}, 0},
        {VIN, {numbers, 0xFFFFFFFF}, 1},
        {VIN, {numbers, 6}, 0},
        {VIN, {empty, 0}, 0},
    };
    for (const Case &c : cases) {
        SetUp();
        // The copy keeps the pool, so the addresses taken above stay valid; its code is cleared
        // because the earlier call() left a halting program in it.
        TestImage again = image;
        again.code.clear();
        EXPECT_EQ(call(again, c.opcode, c.args), c.expected);
        EXPECT_FALSE(faulted());
    }
    // a count byte that promises more entries than the area holds
    SetUp();
    TestImage bad;
    bad.rawData({200, 1, 2});
    EXPECT_EQ(call(bad, VIN, {TestImage::DataBase, 1}), 0u);
    EXPECT_TRUE(faulted());
}

TEST_F(BuiltinsTest, TimeFunctions)
{
    TestImage image;
    // The last word pushed is the time and the one below it the jump target, as the log line ms=3,
    // jmp=50 confirms. Each SRW operand equals the number of words pushed for the call before it.
    image.op(SPVI, {50}).op(SPVI, {3}).op(TIM).op(SRW, {2});
    image.op(SPVI, {50}).op(TIS).op(SRW, {1});
    image.op(SPVI, {100000}).op(DLY).op(SRW, {1}).op(WAK).op(HALT);
    load(image);
    EXPECT_EQ(run(), 9);
    EXPECT_EQ(hal_timer_count(), 0u);
    EXPECT_FALSE(zorv_vm.flags & VM_SUSP);
    EXPECT_TRUE(logHas("called zorv_hal_start_timer(ms=3, jmp=50)"));
    EXPECT_TRUE(logHas("called zorv_hal_delay(ms=100000)"));
}
