#pragma once

#include <cstdint>
#include <istream>

// The process-wide image store: the bytecode image that velmora-zdb runs or
// disassembles. Every read is bounds-checked; an overrun is a machine fault
// (vm_fault_report), never a read outside the buffer.

// Pointer to the n bytes at offset (n may be 0), valid until the image
// changes. On overrun: fault and nullptr, so callers must check.
const uint8_t *image_read(uint32_t offset, uint32_t n);

// On overrun: fault, then the image's first byte (0 when empty) or 0.
uint8_t image_read_u8(uint32_t offset);
uint16_t image_read_u16(uint32_t offset);
uint32_t image_read_u32(uint32_t offset);

uint32_t image_size();

// Raw access for the hot path and the readers that do their own bounds
// checks; nullptr when the image is empty.
const uint8_t *image_data();

// Grows the image (new bytes 0) when offset + n passes its end, then copies.
// Returns false, changing nothing, when offset + n passes the 32-bit range.
bool image_write(uint32_t offset, const uint8_t *data, uint32_t n);

void image_clear();

// Changes whenever the image's bytes or size may have changed, so that
// derived forms (the machine's decoded code) know when to rebuild.
uint32_t image_generation();

// Replaces the image by every byte remaining in the stream; returns the size.
uint32_t image_load(std::istream &stream);

// Replaces the image by the bytes given.
uint32_t image_assign(const uint8_t *data, uint32_t n);
