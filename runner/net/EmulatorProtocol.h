#pragma once

#include <cstddef>
#include <cstdint>

// The emulated device of velmora-zdb: device packets in SLIP frames with an
// 8-bit sum, control commands (port 1), HAL operations (port 3), messages
// for the script (port 0), and the script's text output as packets.

// Consumer of the TCP server: every byte goes to the SLIP decoder.
int emu_feed(const uint8_t *bytes, int count);

// One decoded frame (packet bytes and the sum byte): checked, dispatched,
// answered with at most one reply.
void emu_handle_frame(const uint8_t *frame, size_t length);

// The script's host output in the emulator: one text packet to the client.
void emu_send_text(const uint8_t *text, uint32_t length);

// Serves the emulated device on 127.0.0.1:port until a console event.
// False when the port could not be listened on (SEGV is set then).
bool emulator_serve(int port);
