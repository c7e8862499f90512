#pragma once

#include <cstdint>

// The debug server's line protocol: one command per line (a letter and its
// argument text), text replies, the script's output as "p" lines and a
// final "Q" line when the machine halts or faults.

// Consumer of the TCP server: takes at most one line per call.
int server_parse_line(const uint8_t *bytes, int count);

// The last parsed line: its letter, its argument text (escapes resolved)
// and the argument's length (0 = no line to handle).
char server_command();
const uint8_t *server_argument();
uint32_t server_argument_length();
void server_clear_line();

// Acts on the last parsed line, when there is one, and sends its replies;
// `running` is the serving loop's free-run state. The line is used up.
void server_handle_line(bool &running);

// The script's host output in the debug server: one "p" line.
void server_send_text(const uint8_t *text, uint32_t length);

// Serves the line protocol on 127.0.0.1:port until the machine halts or
// faults, the accept fails or a console event comes; then sends the "Q"
// line. False when the port could not be listened on (SEGV is set then).
bool debug_server_serve(int port);
