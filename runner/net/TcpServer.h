#pragma once

#include <cstddef>
#include <cstdint>

// The single-client TCP server of the emulator and the debug server: one
// listening socket on the loopback address, at most one client, a receive
// buffer that a mode-specific consumer drains, and an output queue.
//
// A client that reads slowly is not a failed client: what its socket does
// not take now waits, whole, in the output queue and goes out as the client
// reads. The serving loops run the machine only while nothing waits (a
// device's print waits for a full line the same way) and hand input to the
// consumer only while the queue has room for its replies, so requests are
// still read and answered. A client that takes nothing for
// TCP_STALL_LIMIT_MS while output waits, or whose socket fails, is dropped.

constexpr size_t TCP_RECEIVE_BUFFER = 4096;
// Room for what one slice of the machine may print (1024 steps of at most
// one frame each) and the replies to one receive buffer of requests.
constexpr size_t TCP_OUTPUT_QUEUE = 256 * 1024;
// Input is handed to the consumer only while this much of the queue is free:
// the replies to a full receive buffer of the shortest requests.
constexpr size_t TCP_REPLY_ROOM = 48 * 1024;
constexpr int TCP_STALL_LIMIT_MS = 10000;

// Handed the whole buffered input; returns how many bytes it used.
using tcp_consumer_t = int (*)(const uint8_t *bytes, int count);

bool tcp_server_start(int port);
// False only on a failure; true when a client came and when none came within 1 s.
bool tcp_server_accept();
// Waits up to 2 s (idle) or 10 ms for input and hands it to the consumer;
// waiting output goes out as the client takes it. False when there is no
// client or it was dropped.
bool tcp_server_receive(tcp_consumer_t consumer, bool idle);
// As above with an explicit wait; 0 polls without waiting.
bool tcp_server_receive_wait(tcp_consumer_t consumer, int timeoutMs);
// Sends the bytes whole: what the client's socket does not take now waits
// in the output queue. False without a client, when the socket failed, or
// when the queue has no room left (the client is dropped then).
bool tcp_server_send(const uint8_t *bytes, size_t count);
bool tcp_server_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void tcp_server_close();

bool tcp_server_listening();
bool tcp_server_has_client();
// The client connection is closed; the listening socket stays.
void tcp_server_drop_client();
// Number of bytes waiting in the receive buffer.
int tcp_server_buffered();
// Bytes sent but not yet taken by the client's socket.
size_t tcp_server_output_pending();
// Waits until the waiting output is out, the client is dropped or
// timeoutMs passed; true when nothing waits any more.
bool tcp_server_finish_output(int timeoutMs);
// The stall limit in milliseconds (tests shorten it).
void tcp_server_set_stall_limit(int ms);
