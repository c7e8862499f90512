#pragma once

#include <cstddef>
#include <cstdint>

// The single-client TCP server of the emulator and the debug server: one
// listening socket on the loopback address, at most one client, and a
// receive buffer that a mode-specific consumer drains.

constexpr size_t TCP_RECEIVE_BUFFER = 4096;

// Handed the whole buffered input; returns how many bytes it used.
using tcp_consumer_t = int (*)(const uint8_t *bytes, int count);

bool tcp_server_start(int port);
// False only on a failure; true when a client came and when none came within 1 s.
bool tcp_server_accept();
// Waits up to 2 s (idle) or 10 ms for input and hands it to the consumer.
// False when there is no client or it was dropped.
bool tcp_server_receive(tcp_consumer_t consumer, bool idle);
// As above with an explicit wait; 0 polls without waiting.
bool tcp_server_receive_wait(tcp_consumer_t consumer, int timeoutMs);
bool tcp_server_send(const uint8_t *bytes, size_t count);
bool tcp_server_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void tcp_server_close();

bool tcp_server_listening();
bool tcp_server_has_client();
// The client connection is closed; the listening socket stays.
void tcp_server_drop_client();
// Number of bytes waiting in the receive buffer.
int tcp_server_buffered();
