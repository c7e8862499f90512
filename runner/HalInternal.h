#pragma once

#include <cstdint>

// Shared between the files of the hardware layer only.
void hal_peripherals_reset();
void hal_set_wake_up(uint64_t ms);
void hal_timers_reset();
void hal_ring_reset();
