#pragma once

#include <cstdint>
#include <istream>

// The process-wide image store: the bytecode image that velmora-zdb runs or
// disassembles. It knows nothing of the machine: a read that would pass the
// end reports it by its result, never reads outside the buffer; the machine's
// reads (image_read and its kin in Machine.h) make that a machine fault.

// Pointer to the n bytes at offset (n may be 0), valid until the image
// changes; nullptr when they pass the end.
const uint8_t *image_bytes(uint32_t offset, uint32_t n);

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
