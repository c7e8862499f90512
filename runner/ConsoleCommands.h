#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// The console commands that act on the machine without running it: raising
// the _exti, _msg and _ack interrupts and printing registers, stack slots
// and RAM bytes. Each writes its message (or nothing) to `out`; a refused
// command changes nothing.

using ConsoleWords = std::vector<std::string>;

// The line split at blanks; runs of blanks give no empty words.
ConsoleWords console_words(const std::string &line);

extern const char *const ConsoleCommandList;

void console_help(const ConsoleWords &words, std::ostream &out);
void console_exti(const ConsoleWords &words, std::ostream &out);
void console_msg(const ConsoleWords &words, std::ostream &out);
void console_ack(const ConsoleWords &words, std::ostream &out);
void console_print(const ConsoleWords &words, std::ostream &out);
void console_stack(const ConsoleWords &words, std::ostream &out);
void console_ram(const ConsoleWords &words, std::ostream &out);

// The pin value of a pin name "P" X n (X from A to I, n from 0 to 15): the
// offset of the pin's register block; false for any other text.
bool console_pin_value(const std::string &name, uint32_t &value);

// The data word of a msg command: text between double quotes (the last
// character dropped whatever it is; a lone quote is an empty message), or
// hex byte pairs up to the first pair that is not one.
std::string console_msg_data(const std::string &word);
