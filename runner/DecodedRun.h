#pragma once

#include <cstdint>

// The machine's fast free run: the code section decoded once into records
// (handler and operands ready, frequent sequences fused) and run by threaded
// dispatch. It behaves exactly as the same number of plain steps: the same
// instruction count, faults at the same instruction, the same stops. Anything
// unusual (faults, built-ins, peripherals, jumps into data or into the middle
// of an instruction) runs through the plain step.

// Runs at most maxSteps instructions of zorv_vm over the given image view
// while none of HALT, SEGV and SUSP is set and no script timer is queued;
// returns the instructions run. The decoded form is rebuilt when the image or
// the code section's bounds changed since the last call.
uint32_t decoded_run_batch(uint32_t maxSteps, const uint8_t *image, uint32_t size);

// Drops the decoded form (the next batch decodes again).
void decoded_run_reset();
