#pragma once

#include "Machine.h"

#include <cstdint>
#include <ostream>

// The emulated hardware layer: pins, clock, system block, ring buffer, PC
// link, messages, user ROM and the script timers, in process-wide state.

using FaultCallback = void (*)();

constexpr uint32_t HAL_ROM_BYTES = 1024;
constexpr uint32_t HAL_ROM_PAGE = 128;
constexpr uint32_t HAL_MSG_BYTES = 58;
constexpr uint32_t HAL_RING_STORE = 128;

// Peripheral blocks (bits 16-27) and registers.
enum : uint32_t {
    HAL_PIN_VALUE = 0x00, HAL_PIN_TOGGLE = 0x04, HAL_PIN_MODE = 0x08, HAL_PIN_DELAY = 0x0C, HAL_PIN_PWM = 0x10,
    HAL_TIME_BASE = 0x41000000, HAL_SYS_BASE = 0x41100000, HAL_RING_BASE = 0x41110000,
    HAL_PC_BASE = 0x41200000, HAL_MSG_BASE = 0x41300000, HAL_FLASH_BASE = 0x41400000,
    HAL_TIME_STRING = 0x4100001C, HAL_PC_TX = 0x41200000, HAL_MSG_RX = 0x41300008,
    HAL_MSG_TX = 0x4130000C, HAL_RING_BUF = 0x41110010, HAL_FLASH_USER = 0x41400004,
};

struct HalPin {
    uint16_t code;   // bits 4-7 port letter index, bits 0-3 pin number
    uint32_t mode;
    uint8_t value;
    uint32_t delay;
    uint32_t pwm;
};

struct HalMessage {
    uint16_t address;
    uint8_t port;
    uint32_t length;
    uint8_t data[HAL_MSG_BYTES];
};

// All hardware state back to its process-start values, and the hardware
// attached to the machine (zorv_hal_attach).
void zorv_hal_reset();

// Installs the machine's hooks (MachineHooks.h): the built-in functions, the
// peripheral blocks, zorv_hal_init at load and hal_asm_segv at a fault. The
// program calls it at start-up; the machine never calls this layer directly.
void zorv_hal_attach();

// Trace line, wake-up time, random seed, ROM erased to 0xFF.
void zorv_hal_init();

uint32_t zorv_hal_periph_get(uint32_t address, FaultCallback onFault);
uint32_t zorv_hal_periph_set(uint32_t address, uint32_t value, FaultCallback onFault);
uint32_t periph_read(uint32_t address, uint8_t *buffer, uint32_t length, FaultCallback onFault);
uint32_t periph_write(uint32_t address, const uint8_t *data, uint32_t length, FaultCallback onFault);

// The byte area a peripheral address stands for: the incoming message, the
// time text or the ROM. False (with a warning) for anything else.
bool zorv_hal_grab_address(uint32_t address, VmArea &area);

uint32_t zorv_hal_can_send_msg(uint32_t address, uint32_t port);
uint32_t zorv_hal_time_print(char *buffer); // needs 20 bytes; returns 19

// Time and timers (milliseconds of the wall clock).
uint64_t hal_now_ms();
uint32_t zorv_hal_delay(uint32_t ms);
uint32_t zorv_hal_sleep(uint32_t ms);
uint32_t zorv_hal_start_timer(uint32_t ms, uint32_t routine);
uint32_t zorv_hal_stop_timer(uint32_t routine);
void hal_timer_check();
void asm_clear_timers();
uint32_t hal_timer_count(); // also kept in the machine's vm_timers_queued for its run loops

// Suspends the process for ms milliseconds; returns early when a console
// event (Ctrl+C, Ctrl+Break, close) is pending so a script cannot block its
// own interruption.
void sleep_ms(uint32_t ms);

// Incoming message (length limited by the caller to 58).
void hal_msg_store(uint32_t address, uint32_t port, const uint8_t *data, uint32_t length);
const HalMessage &hal_message();

void hal_asm_segv();

// Ring buffer.
bool ring_init(uint32_t capacity);
uint32_t ring_push(uint8_t byte);
int ring_pop();
uint32_t ring_capacity();
uint32_t ring_count();

// Pins, ROM and the temporary peripheral storage of sprintf.
uint32_t pin_index(uint16_t code);
const HalPin &hal_pin(uint32_t index);
uint32_t hal_pin_count();
const char *pin_name(uint16_t code, char buffer[8]);
void pin_text(const HalPin &pin, std::ostream &out);
uint8_t *hal_rom();
void rom_dump(std::ostream &out);
uint8_t *hal_tmp_storage(); // HAL_MSG_BYTES bytes
