#pragma once

#include <cstdint>

// The one Zorv virtual machine of velmora-zdb, in process-wide state.

enum : unsigned { VM_EAX = 0, VM_EBX, VM_ECX, VM_EDX, VM_EIP, VM_EBP, VM_ESP };

enum : uint32_t {
    VM_ERROR_MASK = 0xFF,
    VM_SEGV = 0x100,
    VM_SUSP = 0x200,
    VM_IRQD = 0x400,
    VM_HALT = 0x800,
    VM_ACK_ON = 0x1000,
    VM_CRYPT = 0x2000,
};

// Error codes kept in the low byte of the flags word.
enum : int {
    VM_ERROR_UNCHANGED = -1,
    VM_ERROR_STACK_OVERFLOW = 7,
    VM_ERROR_STACK_CORRUPTION = 8,
    VM_ERROR_UNKNOWN_OPCODE = 9,
};

enum : unsigned { VEC_MAIN = 0, VEC_EXTI, VEC_MSG, VEC_ACK, VEC_SEGV, VEC_BSS, VEC_COUNT };

// Interrupt levels ("@ISR").
enum : uint32_t { ISR_MAIN = 0, ISR_TIMER = 1, ISR_MSG = 2, ISR_EXTI = 3, ISR_ACK = 4 };

constexpr uint32_t VM_REGISTERS = 7;
constexpr uint32_t VM_STACK_WORDS = 128;
constexpr uint32_t VM_RAM_BYTES = 256;
constexpr uint32_t VM_WINDOW_BYTES = VM_RAM_BYTES + 4 * VM_STACK_WORDS; // 768

constexpr uint32_t VM_IMAGE_END = 0x08000000;   // image offsets below this
constexpr uint32_t VM_DATA_BASE = 0x08000000;   // data pool (ROM)
constexpr uint32_t VM_DATA_LAST = 0x1FFFFFFF;
constexpr uint32_t VM_RAM_BASE = 0x20000000;    // memory window
constexpr uint32_t VM_RAM_LAST_WORD = 0x200000FC;
constexpr uint32_t VM_WINDOW_LAST = 0x3FFFFFFF;
constexpr uint32_t VM_PERIPH_BASE = 0x40000000;

struct VmState {
    uint32_t regs[VM_REGISTERS];
    uint32_t isr;                       // interrupt level
    uint8_t window[VM_WINDOW_BYTES];    // RAM, then the stack (slot i at byte 764 - 4i)
    uint32_t codeStart, codeEnd;        // image offsets of the code section
    uint32_t dataStart, dataEnd;        // image offsets of the data pool; 0 and 0 when none
    uint32_t vectors[VEC_COUNT];
    uint32_t flags;
};

extern VmState zorv_vm;

// Every field back to 0, as at process start.
void vm_reset();

// Validates the image in the store and resets the registers (0 or 1..6).
int vm_load();

// Executes the instruction at EIP; does not look at the flags.
void vm_step();

// The free run's fast path: steps while no script timer is queued and none
// of HALT, SEGV and SUSP is set, at most maxSteps; returns the steps done.
// Equivalent to that many timer checks and steps.
// Runs the decoded form of the code (see DecodedRun.h) unless the plain
// stepping loop was chosen with vm_set_decoded_run(false).
uint32_t vm_run_batch(uint32_t maxSteps);
void vm_set_decoded_run(bool on);
bool vm_decoded_run();

// Steps unless SEGV or HALT; then 10 for SEGV, 9 for HALT, else 0.
int vm_exec();
int vm_run();

uint32_t vm_flags();
uint32_t vm_result();
void vm_vectors(uint32_t out[VEC_COUNT]);
bool vm_can_interrupt(uint32_t level);

// Interrupt entries.
void vm_irq_timer(uint32_t routine);
void vm_irq_msg();
void vm_irq_exti(uint32_t pin, uint32_t level);
void vm_irq_ack(uint32_t status);

// Segmentation-fault entry.
void vm_segv();

// The address map (word loads and stores of the instructions).
uint32_t vm_read32(uint32_t address);
uint32_t vm_write32(uint32_t address, uint32_t value);

// A readable byte area: the source operands of the built-ins.
struct VmArea {
    const uint8_t *data;
    uint32_t size; // bytes readable from data
};
// False when the address resolves to nothing (an empty data section and an
// image overrun have faulted already).
bool vm_resolve(uint32_t address, VmArea &area);

// Stack slots; the checked forms fault (code 8) for a slot outside 0..127.
uint32_t vm_stack_slot(uint32_t slot);  // slot < 128, unchecked
bool vm_stack_get(uint64_t slot, uint32_t &value);
bool vm_stack_set(uint64_t slot, uint32_t value);

// Logs an error line (core category) and faults; stores the error code
// first unless it is VM_ERROR_UNCHANGED.
void vm_error(int code, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Called by vm_fault_report: marks the current step as faulted.
void vm_note_fault();
// Whether a fault happened since the last vm_step began.
bool vm_step_faulted();
