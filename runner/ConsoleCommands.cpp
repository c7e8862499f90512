/*
 * Carries out the console commands that inspect the machine or raise an interrupt in it.
 * console_words() splits the typed line, and a command receives the whole list with its own name
 * as word 0. The interrupt commands share one path: refuse if the running handler ranks too high,
 * check the word count, check the values, and only then call the vm_irq function. The printing
 * commands check the word count and the index before they read the machine. Errors appear only as
 * text on the stream; the commands return nothing.
 */
#include "ConsoleCommands.h"

#include "Hal.h"
#include "Machine.h"
#include "TextNumbers.h"

#include <cstdio>

namespace {

constexpr uint32_t MessageBytes = 58;

// Gives -1 for a character that is no hex digit, which console_msg_data() takes as the end of the
// data.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string hexText(uint32_t value)
{
    // Eight hex digits for a full 32-bit value, plus the terminator.
    char text[9];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// "name[i] = value (0xvalue)\n"
void writeValue(std::ostream &out, const char *name, int index, uint32_t value)
{
    out << name << '[' << std::to_string(index) << "] = " << std::to_string(value) << " (0x" << hexText(value)
        << ")\n";
}

// Needs at least two words; the callers check the count first.
int indexWord(const ConsoleWords &words)
{
    bool ok;
    return parse_int(words[1], 0, ok); // a word that is no number counts as 0
}

} // namespace

const char *const ConsoleCommandList = "> commands:\n"
                                       "   (s)tep / (e)xti / (m)sg / (a)ck / (q)uit / (c)ont;\n"
                                       "   (p)rint / s(t)ack / (r)am / (h)elp <command> for command syntax \n";

ConsoleWords console_words(const std::string &line)
{
    ConsoleWords words;
    size_t at = 0;
    while (at < line.size()) {
        // For "p  3" the first word runs from 0 to 1, the next start is 3, and "3" reaches the end
        // of the line. Trailing blanks find no start and end the loop.
        const size_t start = line.find_first_not_of(' ', at);
        if (start == std::string::npos)
            break;
        size_t end = line.find(' ', start);
        if (end == std::string::npos)
            end = line.size();
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

void console_help(const ConsoleWords &words, std::ostream &out)
{
    if (words.size() < 2) {
        out << ConsoleCommandList;
        return;
    }
    // Topics are matched by their full name; a short form such as "e" gets the closing hint.
    const std::string &topic = words[1];
    if (topic == "exti")
        out << "> syntax: \"exti PIN\", where PIN=PXn\n";
    else if (topic == "msg")
        out << "> syntax: 'msg addr(as hex or 'bcst') src_port(decimal) data(hex or \"ascii\", no spaces)'\n";
    else if (topic == "ack")
        out << "> syntax: ack 0/1\n";
    else if (topic == "print")
        out << "> syntax: print i (print register <i>)\n";
    else if (topic == "ram")
        out << "> syntax: ram i (print ram contents at <i>)\n";
    else if (topic == "stack")
        out << "> syntax: stack i (print stack contents at <i>)\n";
    else
        out << "> help exti / msg / ack\n";
}

bool console_pin_value(const std::string &name, uint32_t &value)
{
    if (name.size() < 3 || name.size() > 4 || name[0] != 'P' || name[1] < 'A' || name[1] > 'I')
        return false;
    // Two digits are accepted only from 10 to 15, so PA05 and PA16 are both refused.
    unsigned number;
    if (name.size() == 3 && name[2] >= '0' && name[2] <= '9')
        number = unsigned(name[2] - '0');
    else if (name.size() == 4 && name[2] == '1' && name[3] >= '0' && name[3] <= '5')
        number = 10 + unsigned(name[3] - '0');
    else
        return false;
    // The letter counts in steps of 0x100000 and the number in steps of 0x10000. As 15 * 0x10000
    // stays below one letter step, no two pins share a value. PC12 gives 0x200000 + 0xC0000 =
    // 0x2C0000.
    value = uint32_t(name[1] - 'A') * 0x100000 + number * 0x10000;
    return true;
}

void console_exti(const ConsoleWords &words, std::ostream &out)
{
    if (zorv_vm.isr > ISR_MSG) {
        out << "> already inside an _exti or higher IRQ - will not interrupt\n";
        return;
    }
    if (words.size() != 3) {
        out << "> syntax: \"exti PIN 0/1\", where PIN=PXn\n";
        return;
    }
    uint32_t pin;
    if (!console_pin_value(words[1], pin)) {
        out << "> PIN must be P[A-I][0..15]\n";
        return;
    }
    bool ok;
    // A negative number turns into a large unsigned one, -1 into 0xFFFFFFFF, so the single
    // comparison below refuses it as well.
    const uint32_t state = uint32_t(parse_int(words[2], 0, ok));
    if (!ok || state > 1) {
        out << "> STATE must be 1/0\n";
        return;
    }
    vm_irq_exti(pin, state);
}

std::string console_msg_data(const std::string &word)
{
    if (!word.empty() && word[0] == '"')
        return word.size() >= 2 ? word.substr(1, word.size() - 2) : std::string();
    std::string data;
    // Works in pairs: "4a6F7" gives the bytes 0x4A and 0x6F, and the last digit is dropped because
    // it has no partner.
    for (size_t i = 0; i + 1 < word.size(); i += 2) {
        const int high = hexValue(word[i]), low = hexValue(word[i + 1]);
        if (high < 0 || low < 0)
            break;
        data += char(high << 4 | low);
    }
    return data;
}

void console_msg(const ConsoleWords &words, std::ostream &out)
{
    if (zorv_vm.isr > ISR_TIMER) {
        out << "> already inside a _msg or higher IRQ - will not interrupt\n";
        return;
    }
    // The line is split at blanks even inside quotes, so a text containing a blank makes a fifth
    // word and is refused here.
    if (words.size() != 4) {
        out << "> syntax: 'msg addr(as dec, hex (with prefix), or 'bcst') src_port(decimal) data(hex or \"ascii\", "
               "no spaces)'\n";
        return;
    }
    // Starts as true because "bcst" skips parse_int() and leaves it untouched.
    bool ok = true;
    const uint32_t address = words[1] == "bcst" ? 0xFFFF : uint32_t(parse_int(words[1], 0, ok));
    if (!ok || address > 0xFFFF) {
        out << "> address=" << words[1] << " is not a valid address\n";
        return;
    }
    const uint32_t port = uint32_t(parse_int(words[2], 0, ok));
    if (!ok) {
        out << "> src_port=" << words[2] << " is not an integer\n";
        return;
    }
    const std::string data = console_msg_data(words[3]);
    // Exactly 58 bytes pass; 60 are refused as overflowed by 2.
    if (data.size() > MessageBytes) {
        out << "> maximum message size is " << std::to_string(MessageBytes) << " (overflowed by "
            << std::to_string(data.size() - MessageBytes) << " bytes)\n";
        return;
    }
    // Stored first, so that the message is in place when its interrupt is raised.
    hal_msg_store(address, port, reinterpret_cast<const uint8_t *>(data.data()), uint32_t(data.size()));
    vm_irq_msg();
}

void console_ack(const ConsoleWords &words, std::ostream &out)
{
    if (zorv_vm.isr > ISR_EXTI) {
        out << "> already inside an _ack - will not interrupt\n";
        return;
    }
    if (words.size() != 2) {
        out << "> ack 0/1\n";
        return;
    }
    bool ok;
    const uint32_t status = uint32_t(parse_int(words[1], 10, ok));
    if (!ok || status > 1) {
        out << "> ack 0/1; " << words[1] << " is not an integer\n";
        return;
    }
    vm_irq_ack(status);
}

void console_print(const ConsoleWords &words, std::ostream &out)
{
    if (words.size() != 2) {
        out << "> print <i>\n";
        return;
    }
    const int index = indexWord(words);
    // Must come before the array is read. As an unsigned number -1 is 4294967295 and fails like an
    // index past the end.
    if (uint32_t(index) >= VM_REGISTERS)
        out << "register index " << std::to_string(index) << " out of bounds\n";
    else
        writeValue(out, "reg", index, zorv_vm.regs[index]);
}

// Indexes are compared as unsigned numbers, so a negative one is out of
// bounds too.
void console_stack(const ConsoleWords &words, std::ostream &out)
{
    if (words.size() != 2) {
        out << "> stack <i>\n";
        return;
    }
    const int index = indexWord(words);
    if (uint32_t(index) >= VM_STACK_WORDS)
        out << "stack index " << std::to_string(index) << " out of bounds\n";
    else
        writeValue(out, "stack", index, vm_stack_slot(uint32_t(index)));
}

void console_ram(const ConsoleWords &words, std::ostream &out)
{
    if (words.size() != 2) {
        out << "> ram <i>\n";
        return;
    }
    const int index = indexWord(words);
    if (uint32_t(index) >= VM_RAM_BYTES)
        out << "ram index " << std::to_string(index) << " out of bounds\n";
    else
        writeValue(out, "ram", index, zorv_vm.window[index]);
}
