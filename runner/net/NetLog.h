#pragma once

#include <cstdint>

// Log flags of the network and emulator lines.
constexpr uint32_t LOG_NET_ERROR = 0x80;
constexpr uint32_t LOG_NET_WARNING = 0x81;
constexpr uint32_t LOG_NET_NOTE = 0x82;
constexpr uint32_t LOG_EMU_WARNING = 0x41;
constexpr uint32_t LOG_EMU_NOTE = 0x42;

void log_printf(uint32_t flags, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
