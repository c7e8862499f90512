#pragma once

#include <cstdint>

// The plain step over a given image view, for the machine's own run loops.
// Executes the instruction at EIP exactly as vm_step does.
void vm_step_in(const uint8_t *image, uint32_t size);
