#pragma once

#include "Log.h"

// Log flags of the network and emulator lines.
constexpr uint32_t LOG_NET_ERROR = LOG_NET | LOG_ERROR;
constexpr uint32_t LOG_NET_WARNING = LOG_NET | LOG_WARNING;
constexpr uint32_t LOG_NET_NOTE = LOG_NET | LOG_NOTE;
constexpr uint32_t LOG_EMU_WARNING = LOG_EMU | LOG_WARNING;
constexpr uint32_t LOG_EMU_NOTE = LOG_EMU | LOG_NOTE;
