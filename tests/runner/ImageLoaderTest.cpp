/*
 * Checks how vm_load() accepts or refuses an image and what state it leaves in the machine, and
 * how the image store bounds its reads and writes. Most tests build a small valid image, damage or
 * extend it, load it, then compare the return code, the log and the registers. The machine, image
 * and log are shared state, so tests that load several images call SetUp() again before the next
 * one.
 */
#include "RunnerFixture.h"

using namespace zorv::isa;

namespace {

std::vector<uint8_t> minimalImage()
{
    TestImage image;
    image.op(STO, {EAX, 42}).op(HALT);
    return image.build();
}

// One image with the expected result of vm_load() and the exact log text; the text is compared
// only when the code is not 0.
struct LoadCase {
    const char *name;
    std::vector<uint8_t> bytes;
    int code;
    const char *line;
};

// Overwrites a little-endian field in place. The offsets used below are 0 for the mark, 2 for the
// magic, 4 for the revision, 8 for the code tag, 10 for the code length and 12 for the main
// vector.
void set16(std::vector<uint8_t> &b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

} // namespace

class ImageLoaderTest : public RunnerFixture {};

TEST_F(ImageLoaderTest, LoadResultsTable)
{
    std::vector<LoadCase> cases;
    cases.push_back({"valid", minimalImage(), 0, ""});
    {
        // The mark 0xFFFE is stored as FE FF; exchanging the two bytes makes it read as 0xFEFF,
        // which gets its own message.
        auto b = minimalImage(); b[0] = 0xFF; b[1] = 0xFE;
        cases.push_back({"swapped mark", b, 2, "asm error: Wrong platform endianness\n"});
    }
    {
        auto b = minimalImage(); set16(b, 0, 0x1234);
        cases.push_back({"bad mark", b, 2, "asm error: invalid bom 0x1234\n"});
    }
    {
        auto b = minimalImage(); set16(b, 2, 0xA0A2);
        cases.push_back({"bad magic", b, 3, "asm error: invalid header a0a2\n"});
    }
    {
        auto b = minimalImage(); set16(b, 4, 6);
        cases.push_back({"revision 6", b, 4, "asm error: unsupported language revision 0.6\n"});
    }
    {
        // The high byte is the major and the low byte the minor number, so 0x0105 is reported as
        // 1.5 and the plain 6 above as 0.6.
        auto b = minimalImage(); set16(b, 4, 0x0105);
        cases.push_back({"revision 1.5", b, 4, "asm error: unsupported language revision 1.5\n"});
    }
    {
        auto b = minimalImage(); set16(b, 4, 0);
        cases.push_back({"revision 0", b, 0, ""});
    }
    {
        auto b = minimalImage(); b[8] = 'X';
        cases.push_back({"no code tag", b, 5, "asm error: bytecode section not found: XC\n"});
    }
    {
        // Code starts at offset 12 and its vectors take 24 bytes, so 36 is the lowest valid entry
        // and 35 just misses it.
        auto b = minimalImage(); set16(b, 12, 35);
        cases.push_back({"main in vectors", b, 6, "asm error: invalid main entry 35 for 12+24\n"});
    }
    {
        auto b = minimalImage(); set16(b, 10, 0x7000);
        cases.push_back({"code past the end", b, 1, "asm error: code truncated\n"});
    }
    for (const LoadCase &c : cases) {
        // The log is compared as a whole, so text left from the previous case would fail this one.
        SetUp();
        image_assign(c.bytes.data(), uint32_t(c.bytes.size()));
        EXPECT_EQ(vm_load(), c.code) << c.name;
        if (c.code != 0)
            EXPECT_EQ(log.str(), c.line) << c.name;
        else
            EXPECT_FALSE(faulted()) << c.name;
    }
}

// Every prefix of a valid image: a clean code or fault, never a read past it.
TEST_F(ImageLoaderTest, TruncatedAtEveryByte)
{
    TestImage image;
    image.literal("hello");
    image.op(STO, {EAX, 1}).op(HALT);
    const std::vector<uint8_t> bytes = image.build();
    for (size_t length = 0; length < bytes.size(); ++length) {
        SetUp();
        image_assign(bytes.data(), uint32_t(length));
        const int code = vm_load();
        // Some prefixes still load, such as one cut behind the complete code section; those are
        // run for a few steps to exercise the shortened image.
        if (code == 0)
            run(10);
        EXPECT_GE(code, 0);
        EXPECT_LE(code, 6);
    }
}

TEST_F(ImageLoaderTest, DataSectionDetection)
{
    TestImage withData;
    withData.literal("ab");
    withData.op(HALT);
    load(withData);
    // The four bytes between are the data section's tag and length. The data itself is three
    // bytes: 'a', 'b' and the terminating zero.
    EXPECT_EQ(zorv_vm.dataStart, zorv_vm.codeEnd + 4);
    EXPECT_EQ(zorv_vm.dataEnd, zorv_vm.dataStart + 3);

    TestImage without;
    without.op(HALT);
    load(without);
    EXPECT_EQ(zorv_vm.dataStart, 0u);
    EXPECT_EQ(zorv_vm.dataEnd, 0u);

    // "DT" right at the end without its length: no data section, no fault
    SetUp();
    std::vector<uint8_t> bytes = without.build();
    // Takes off the trailing section's tag and length, so that the new tag stands directly behind
    // the code, where the loader looks for data.
    bytes.resize(bytes.size() - 4);
    bytes.push_back('D');
    bytes.push_back('T');
    image_assign(bytes.data(), uint32_t(bytes.size()));
    EXPECT_EQ(vm_load(), 0);
    EXPECT_FALSE(faulted());
    EXPECT_EQ(zorv_vm.dataStart, 0u);
}

TEST_F(ImageLoaderTest, LoadResetsRegistersAndClearsBss)
{
    TestImage image;
    image.op(HALT);
    // This vector is a byte count, not an address: bytes 0 to 7 of the window are cleared and byte
    // 8 keeps its 0xAA.
    image.vectors[5] = 8;
    zorv_vm.flags = VM_SEGV;
    std::memset(zorv_vm.window, 0xAA, sizeof zorv_vm.window);
    zorv_vm.regs[EBX] = 3;
    zorv_vm.isr = 2;
    load(image);
    EXPECT_EQ(reg(EBX), 0u);
    EXPECT_EQ(reg(EIP), 36u);
    EXPECT_EQ(zorv_vm.isr, 0u);
    EXPECT_TRUE(faulted()); // the flags word stays
    EXPECT_EQ(zorv_vm.window[7], 0);
    EXPECT_EQ(zorv_vm.window[8], 0xAA);
}

TEST_F(ImageLoaderTest, BssLargerThanRamFaults)
{
    TestImage image;
    image.op(HALT);
    image.vectors[5] = 100000;
    load(image);
    EXPECT_TRUE(faulted());
    EXPECT_TRUE(logHas("bss size 100000 exceeds"));
}

TEST_F(ImageLoaderTest, StoreReadsAreBounded)
{
    const uint8_t five[5] = {1, 2, 3, 4, 5};
    image_assign(five, 5);
    // Offset 1 is the last one with four bytes left in a five-byte image.
    EXPECT_EQ(image_read_u32(1), 0x05040302u);
    EXPECT_FALSE(faulted());
    EXPECT_EQ(image_read_u32(2), 0u); // size - 3
    EXPECT_TRUE(faulted());
    // In 32 bits, 0xFFFFFFFF + 2 wraps to 1, so a plain check of the sum would let this through.
    // An empty read at the very end is still valid.
    EXPECT_EQ(image_read(0xFFFFFFFF, 2), nullptr);
    EXPECT_NE(image_read(5, 0), nullptr);

    image_clear();
    EXPECT_EQ(image_read(0, 1), nullptr);
    EXPECT_EQ(image_read_u8(0), 0);
    EXPECT_EQ(image_read_u16(0), 0);

    const uint8_t bytes[3] = {7, 8, 9};
    image_assign(five, 5);
    // Writing past the end grows the image to 100 + 3 bytes and fills the gap with zeros.
    image_write(100, bytes, 3);
    EXPECT_EQ(image_size(), 103u);
    EXPECT_EQ(image_read_u8(99), 0);
    EXPECT_EQ(image_read_u8(101), 8);
    EXPECT_FALSE(image_write(0xFFFFFFFF, bytes, 3));
}

TEST_F(ImageLoaderTest, EmptyImageFailsAsBadMark)
{
    // Reads outside the image give 0, hence the mark 0x0000 in the message.
    EXPECT_EQ(vm_load(), 2);
    EXPECT_TRUE(logHas("invalid bom 0x0000"));
    EXPECT_TRUE(faulted());
}
