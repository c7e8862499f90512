#pragma once

#include "MachineState.h"

#include <cstdint>

// The one Zorv virtual machine of velmora-zdb, in process-wide state: load,
// steps and runs, interrupt entries, the address map and the fault entry.

// Every field back to 0, as at process start.
void vm_reset();

// Validates the image in the store and resets the registers (0 or 1..6).
int vm_load();

// Executes the instruction at EIP; does not look at the flags.
void vm_step();

// The free run's fast path: steps while no script timer is queued and none
// of HALT, SEGV and SUSP is set, at most maxSteps; returns the steps done.
// Equivalent to that many timer checks and steps. A pending console event
// ends it after the next step that is not a plain computation (a host call
// that returns early on the event, say).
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

// The machine's reads of the image store (ImageStore.h): an overrun is a
// machine fault (vm_fault_report), never a read outside the buffer. After
// it, image_read returns nullptr (so callers must check), image_read_u8 the
// image's first byte (0 when empty) and the wider reads 0.
const uint8_t *image_read(uint32_t offset, uint32_t n);
uint8_t image_read_u8(uint32_t offset);
uint16_t image_read_u16(uint32_t offset);
uint32_t image_read_u32(uint32_t offset);

// Stack slots; the checked forms fault (code 8) for a slot outside 0..127.
uint32_t vm_stack_slot(uint32_t slot);  // slot < 128, unchecked
bool vm_stack_get(uint64_t slot, uint32_t &value);
bool vm_stack_set(uint64_t slot, uint32_t value);

// Logs an error line (core category) and faults; stores the error code
// first unless it is VM_ERROR_UNCHANGED.
void vm_error(int code, const char *format, ...) __attribute__((format(printf, 2, 3)));
