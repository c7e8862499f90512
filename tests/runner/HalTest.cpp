/*
 * Drives the simulated peripherals through their memory-mapped addresses and checks return values,
 * log lines and the number of faults raised. Word accesses go through the fixture's get and set,
 * and byte blocks through periph_read and periph_write; both routes pass the same fault callback.
 * That callback and the output sink are plain functions, so their results land in file-level
 * globals that SetUp clears before each test. Fault counts add up within a test, so a faulting
 * call added midway shifts the later expectations.
 */
#include "RunnerFixture.h"

#include <vector>

namespace {

int g_faults = 0;
void countFault() { ++g_faults; }

constexpr uint32_t PA0 = 0x40000000;
// Ports lie 0x100000 apart and pins 0x10000 apart, so port 1, pin 3 gives 0x40130000, the address
// the log check in Pins expects.
constexpr uint32_t PB3 = 0x40000000 + 1 * 0x100000 + 3 * 0x10000;
constexpr uint32_t RingAlloc = 0x41110000, RingQueue = 0x41110004, RingPull = 0x41110008, RingPush = 0x4111000C;

struct Output {
    std::vector<std::string> texts;
};
Output g_output;
void collect(const uint8_t *text, uint32_t length)
{
    // Builds the string from pointer and length, so the text needs no terminator and stays valid
    // after the callback returns.
    g_output.texts.emplace_back(reinterpret_cast<const char *>(text), length);
}

} // namespace

class HalTest : public RunnerFixture
{
protected:
    void SetUp() override
    {
        RunnerFixture::SetUp();
        g_faults = 0;
        g_output.texts.clear();
        // Runs after the base SetUp and gives each test fresh peripherals; Pins, for one, counts
        // on finding no pins but its own.
        zorv_hal_init();
    }
    uint32_t get(uint32_t address) { return zorv_hal_periph_get(address, countFault); }
    uint32_t set(uint32_t address, uint32_t value) { return zorv_hal_periph_set(address, value, countFault); }
};

TEST_F(HalTest, Pins)
{
    EXPECT_EQ(get(PA0), 0u);
    EXPECT_EQ(get(PA0 + HAL_PIN_MODE), 1u);
    // Any non-zero level is stored as 1, so the toggle that follows yields 0. Duty and delay keep
    // only the low byte: 0x1FF becomes 0xFF and 0x102 becomes 2, while the log still shows the
    // full duty, 511.
    EXPECT_EQ(set(PB3, 5), 1u);
    EXPECT_EQ(set(PB3 + HAL_PIN_TOGGLE, 0), 0u);
    EXPECT_EQ(set(PB3 + HAL_PIN_PWM, 0x1FF), 0xFFu);
    EXPECT_EQ(set(PB3 + HAL_PIN_DELAY, 0x102), 2u);
    EXPECT_EQ(get(PB3 + HAL_PIN_TOGGLE), 0u);
    EXPECT_EQ(g_faults, 1);
    EXPECT_TRUE(logHas("asm hal note: called read PA0\n"));
    EXPECT_TRUE(logHas("asm hal note: called PB3 = 1\n"));
    EXPECT_TRUE(logHas("asm hal note: called PB3 toggle\n"));
    EXPECT_TRUE(logHas("asm hal note: called set PB3 duty to 511\n"));
    EXPECT_TRUE(logHas("asm hal error: segmentation fault at zorv_hal_periph_get\n"));
    EXPECT_TRUE(logHas("called zorv_hal_periph_set(0x40130000, 5)"));
    // A pin is listed once it has been accessed: PA0 by the reads, then PB3, which therefore has
    // index 1.
    ASSERT_EQ(hal_pin_count(), 2u);
    std::ostringstream text;
    pin_text(hal_pin(1), text);
    EXPECT_EQ(text.str(), "PB3(mode=0x00000001, value=0)");
}

TEST_F(HalTest, RingBufferOfEight)
{
    EXPECT_EQ(get(RingPull), 0xFFFFFFFFu);
    EXPECT_EQ(set(RingPush, 1), 0u);
    EXPECT_EQ(set(RingAlloc, 8), 8u);
    std::vector<uint32_t> results;
    // One slot stays free to tell full from empty, so a size of 8 takes seven pushes and refuses
    // the last two with 0, without a fault. Only the low byte is stored: 0x100 + i comes back as
    // i.
    for (uint32_t i = 0; i < 9; ++i)
        results.push_back(set(RingPush, 0x100 + i));
    EXPECT_EQ(results, (std::vector<uint32_t>{1, 1, 1, 1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(get(RingQueue), 7u);
    for (uint32_t i = 0; i < 7; ++i)
        EXPECT_EQ(get(RingPull), i);
    EXPECT_EQ(get(RingPull), 0xFFFFFFFFu);
    EXPECT_EQ(g_faults, 0);
    EXPECT_EQ(set(RingAlloc, 4), 0u); // a second allocation faults
    EXPECT_EQ(g_faults, 1);
}

TEST_F(HalTest, RingBufferOfAnySize)
{
    // A refused size faults but does not use up the single allocation, so the request for 5 still
    // succeeds.
    EXPECT_EQ(set(RingAlloc, 128), 0u);
    EXPECT_EQ(g_faults, 1);
    EXPECT_EQ(set(RingAlloc, 5), 5u);
    // wrap around several times: the order survives a non-power-of-two size
    uint32_t next = 0, expected = 0;
    // Size 5 holds four bytes. The first round pushes four and later rounds three, and each pulls
    // three, so one byte is always left over and the positions keep wrapping.
    for (int round = 0; round < 10; ++round) {
        while (set(RingPush, next) == 1)
            ++next;
        EXPECT_EQ(get(RingQueue), 4u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(get(RingPull), (expected++) & 0xFF);
    }
    EXPECT_EQ(get(RingQueue), 1u);
    const uint8_t bytes[] = {1, 2, 3, 4};
    // One byte is still queued, so only three of the four fit; the call returns 0 although those
    // three are kept.
    EXPECT_EQ(periph_write(HAL_RING_BUF, bytes, 4, countFault), 0u); // fills up
    EXPECT_EQ(get(RingQueue), 4u);
}

TEST_F(HalTest, SystemBlock)
{
    // With 8 bytes of globals, the free RAM is 256 - 8 = 248 and starts at 0x20000008.
    zorv_vm.vectors[VEC_BSS] = 8;
    EXPECT_EQ(get(HAL_SYS_BASE + 0x00), 1024u);
    EXPECT_EQ(get(HAL_SYS_BASE + 0x04), 128u);
    EXPECT_EQ(get(HAL_SYS_BASE + 0x08), 248u);
    EXPECT_EQ(get(HAL_SYS_BASE + 0x0C), 0x20000008u);
    EXPECT_EQ(get(HAL_SYS_BASE + 0x14), 4u);
    EXPECT_EQ(set(HAL_SYS_BASE + 0x18, 65535), 0u);
    EXPECT_EQ(device_config().Address, 0u);
    EXPECT_EQ(set(HAL_SYS_BASE + 0x18, 0x1234), 0x1234u);
    EXPECT_EQ(get(HAL_SYS_BASE + 0x18), 0x1234u);
    EXPECT_EQ(set(HAL_SYS_BASE + 0x00, 1), 0u);
    EXPECT_EQ(get(HAL_SYS_BASE + 0x1C), 0u);
    EXPECT_EQ(g_faults, 2);
}

TEST_F(HalTest, TimeBlock)
{
    const uint32_t year = get(HAL_TIME_BASE);
    EXPECT_GE(year, 2020u);
    const uint32_t month = get(HAL_TIME_BASE + 4);
    EXPECT_GE(month, 1u);
    EXPECT_LE(month, 12u);
    EXPECT_EQ(set(HAL_TIME_BASE + 0x18, 5), 0u);
    EXPECT_TRUE(logHas("asm hal warning: silently ignore settime command"));
    EXPECT_EQ(g_faults, 0);
    EXPECT_EQ(get(HAL_TIME_STRING), 0u);
    EXPECT_TRUE(logHas("asm hal error: invalid gettime argument 28"));
    EXPECT_EQ(g_faults, 1);
    uint8_t text[20];
    // The filler makes a stray terminator visible: the string takes exactly 19 bytes, so text[19]
    // must stay 'x'. A buffer of 18 is refused with a fault, not cut short.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(periph_read(HAL_TIME_STRING, text, 19, countFault), 19u);
    EXPECT_EQ(text[4], '.');
    EXPECT_EQ(text[19], 'x'); // no room for the terminator
    EXPECT_EQ(periph_read(HAL_TIME_STRING, text, 18, countFault), 0u);
    EXPECT_EQ(g_faults, 2);
}

TEST_F(HalTest, FlashPagesAndUserArea)
{
    uint8_t *rom = hal_rom();
    EXPECT_EQ(rom[0], 0xFF);
    const uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Only 1024 - 1020 = 4 bytes fit, so the write is clipped. Starting at 1024 writes nothing,
    // and neither case faults.
    EXPECT_EQ(periph_write(HAL_FLASH_USER + 1020, ten, 10, countFault), 4u);
    EXPECT_EQ(rom[1023], 4);
    EXPECT_EQ(periph_write(HAL_FLASH_USER + 1024, ten, 10, countFault), 0u);
    EXPECT_EQ(periph_write(HAL_FLASH_USER + 128, ten, 10, countFault), 10u);
    EXPECT_EQ(rom[137], 10);
    // The erase reaches beyond the offset given: 130 also clears byte 137, while the bytes at 1020
    // survive for the read below.
    EXPECT_EQ(set(HAL_FLASH_BASE, 130), 0u);
    EXPECT_EQ(rom[137], 0xFF);
    EXPECT_EQ(get(HAL_FLASH_USER), HAL_FLASH_USER);
    uint8_t back[4];
    EXPECT_EQ(periph_read(HAL_FLASH_USER + 1020, back, 4, countFault), 4u);
    EXPECT_EQ(back[3], 4);
    EXPECT_TRUE(logHas("asm hal note: read [01020304]"));
    EXPECT_EQ(g_faults, 0);
}

TEST_F(HalTest, HostOutputAndMessages)
{
    run_mode_set(RUN_MODE_EMULATOR);
    script_output_set_sink(collect);
    const std::string hello = "hello";
    EXPECT_EQ(periph_write(HAL_PC_TX, reinterpret_cast<const uint8_t *>(hello.data()), 5, countFault), 5u);
    // 58 bytes is the longest accepted text; 59 is refused whole, returns 0 and never reaches the
    // sink.
    const std::vector<uint8_t> big(59, 'a');
    EXPECT_EQ(periph_write(HAL_PC_TX, big.data(), 59, countFault), 0u);
    EXPECT_EQ(periph_write(HAL_MSG_TX, big.data(), 58, countFault), 58u);
    ASSERT_EQ(g_output.texts.size(), 2u);
    EXPECT_EQ(g_output.texts[0], "hello");

    run_mode_set(RUN_MODE_LOCAL);
    EXPECT_EQ(periph_write(HAL_PC_TX, big.data(), 3, countFault), 3u);
    EXPECT_EQ(g_output.texts.size(), 2u); // dropped in the console

    const uint8_t data[3] = {7, 8, 9};
    hal_msg_store(0x1234, 0x13, data, 3);
    EXPECT_EQ(get(HAL_MSG_BASE), 0x1234u);
    EXPECT_EQ(get(HAL_MSG_BASE + 4), 3u);
    EXPECT_EQ(get(HAL_MSG_BASE + 0x10), 3u);
    uint8_t buffer[3] = {};
    // A buffer shorter than the message gets nothing, and the message stays available for the
    // full-size read that follows.
    EXPECT_EQ(periph_read(HAL_MSG_RX, buffer, 2, countFault), 0u);
    EXPECT_EQ(periph_read(HAL_MSG_RX, buffer, 3, countFault), 3u);
    EXPECT_EQ(buffer[2], 9);
    EXPECT_EQ(set(HAL_MSG_BASE, 0x10000), 1u);
    EXPECT_EQ(get(HAL_MSG_BASE + 0x14), 0u);
    EXPECT_TRUE(logHas("called zorv_hal_can_send_msg(addr=0x1, port=0)"));
    EXPECT_EQ(g_faults, 0);
}

TEST_F(HalTest, GrabAddress)
{
    VmArea area;
    EXPECT_TRUE(zorv_hal_grab_address(HAL_MSG_RX, area));
    EXPECT_EQ(area.size, HAL_MSG_BYTES);
    EXPECT_TRUE(zorv_hal_grab_address(HAL_FLASH_USER + 1000, area));
    // The size is what remains up to the end of the area: 1024 - 1000 = 24.
    EXPECT_EQ(area.size, 24u);
    EXPECT_FALSE(zorv_hal_grab_address(HAL_FLASH_USER + 1024, area));
    EXPECT_FALSE(zorv_hal_grab_address(PA0, area));
    EXPECT_TRUE(logHas("asm hal warning: address is invalid"));
}

TEST_F(HalTest, TimersRunInDueOrderOnePerCheck)
{
    TestImage image;
    image.op(zorv::isa::HALT);
    const uint32_t first = image.here();
    image.op(zorv::isa::RET);
    load(image);
    zorv_hal_start_timer(0, 100);
    zorv_hal_start_timer(0, 200);
    zorv_hal_start_timer(0, 100);
    zorv_hal_start_timer(100000, 100);
    EXPECT_EQ(hal_timer_count(), 4u);
    // Three timers are due, but one check starts just one handler. The machine then leaves level
    // 0, so the next check starts none and three timers remain.
    hal_timer_check();
    EXPECT_EQ(reg(VM_EIP), 100u);
    EXPECT_EQ(zorv_vm.isr, ISR_TIMER);
    hal_timer_check(); // not at level 0: nothing
    EXPECT_EQ(hal_timer_count(), 3u);
    // Stopping removes every timer with that handler, both the due one and the distant one,
    // leaving only the timer for 200.
    zorv_hal_stop_timer(100);
    EXPECT_EQ(hal_timer_count(), 1u);
    (void)first;
}

TEST_F(HalTest, DelaySuspendsUntilItsTime)
{
    // Even a zero delay suspends the machine; it takes a timer check to resume it.
    zorv_hal_delay(0);
    EXPECT_TRUE(zorv_vm.flags & VM_SUSP);
    hal_timer_check();
    EXPECT_FALSE(zorv_vm.flags & VM_SUSP);
    zorv_hal_delay(100000);
    hal_timer_check();
    EXPECT_TRUE(zorv_vm.flags & VM_SUSP);
}
