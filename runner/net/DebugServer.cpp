/*
 * Serves a text protocol over TCP that controls the global machine. debug_server_serve is the
 * loop: server_parse_line, its receive callback, leaves one line in g_line and the shared argument
 * buffer, server_handle_line carries it out and clears it, and a running machine then gets a slice
 * of steps. Script output goes out separately through server_send_text. A parsed line must be
 * handled before the next is parsed, since both use the same state.
 */
#include "DebugServer.h"

#include "ConsoleEvents.h"
#include "FaultReport.h"
#include "Hal.h"
#include "Machine.h"
#include "NetLog.h"
#include "RunModes.h"
#include "RunSlice.h"
#include "Slip.h"
#include "TcpServer.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint8_t LF = '\n';
constexpr uint8_t CR = '\r';
// One less than the capacity, which leaves room for the line feed stored behind the longest
// argument.
constexpr uint32_t MAX_ARGUMENT = SLIP_CAPACITY - 1;  // 1023

struct LineState {
    char command = 0;
    uint32_t length = 0;
};
LineState g_line;

// The argument text shares the emulator decoder's buffer; one mode runs per process.
uint8_t *argumentBuffer() { return slip_decoder.buffer; }

// The argument as a C string for the number readers.
const char *argumentText()
{
    // The argument in the decoder's buffer ends with a line feed, not a zero, so sscanf needs this
    // terminated copy. The next call overwrites it.
    static char text[SLIP_CAPACITY + 1];
    std::memcpy(text, argumentBuffer(), g_line.length);
    text[g_line.length] = 0;
    return text;
}

bool sendLetterLine(char letter)
{
    return tcp_server_printf("%c\n", letter);
}

void sendStack()
{
    // Each slot takes 11 characters, as in "0x0000002a,".
    static char text[1 + 11 * VM_STACK_WORDS + 2];
    size_t n = 0;
    text[n++] = 's';
    // ESP counts the words on the stack. It is capped because a larger register value would run
    // past the slots and past text.
    uint32_t depth = zorv_vm.regs[VM_ESP];
    if (depth > VM_STACK_WORDS)
        depth = VM_STACK_WORDS;
    for (uint32_t slot = 0; slot < depth; ++slot)
        n += size_t(std::snprintf(text + n, sizeof text - n, "0x%08x,", vm_stack_slot(slot)));
    // An empty stack gives "s" and a line feed; otherwise the line feed replaces the last comma.
    if (depth == 0)
        text[n++] = '\n';
    else
        text[n - 1] = '\n';
    tcp_server_send(reinterpret_cast<const uint8_t *>(text), n);
}

void sendRam()
{
    static char text[1 + 5 * VM_RAM_BYTES + 2];
    size_t n = 0;
    text[n++] = 'm';
    for (uint32_t i = 0; i < VM_RAM_BYTES; ++i)
        n += size_t(std::snprintf(text + n, sizeof text - n, "0x%02x,", zorv_vm.window[i]));
    text[n - 1] = '\n';
    tcp_server_send(reinterpret_cast<const uint8_t *>(text), n);
}

void handleCommand(bool &running)
{
    const char letter = g_line.command;
    switch (letter) {
    case 'R':
        // Restarts at the main vector but stays stopped until a P; the other registers and the
        // flags are left as they are.
        zorv_vm.regs[VM_EIP] = zorv_vm.vectors[VEC_MAIN];
        running = false;
        break;
    case 'P': running = true; break;
    case 'C': running = false; break;
    case 'S': vm_step_unless_sleeping(); break;
    case 'E': {
        unsigned pin = 0, level = 0;
        // Each event has its own ceiling: ISR_MSG here, ISR_TIMER for M and ISR_EXTI for A. A
        // level equal to the ceiling still passes.
        if (zorv_vm.isr > ISR_MSG)
            tcp_server_printf("ecannot interrupt\n");
        else if (std::sscanf(argumentText(), "%x,%u", &pin, &level) != 2)
            tcp_server_printf("einvalid format\n");
        else
            vm_irq_exti(pin, level);
        break;
    }
    case 'M':
        if (zorv_vm.isr > ISR_TIMER) {
            tcp_server_printf("ecannot interrupt\n");
        } else if (g_line.length > HAL_MSG_BYTES) {
            tcp_server_printf("emessage too long\n");
        } else {
            hal_msg_store(0xFFFF, 2, argumentBuffer(), g_line.length);
            vm_irq_msg();
        }
        break;
    case 'A': {
        unsigned status = 0;
        if (zorv_vm.isr > ISR_EXTI)
            tcp_server_printf("ecannot interrupt\n");
        else if (std::sscanf(argumentText(), "%u", &status) != 1)
            tcp_server_printf("einvalid format\n");
        else
            vm_irq_ack(status);
        break;
    }
    // The serving loop sees this flag at the end of the same round and finishes with the Q line.
    case 'X': zorv_vm.flags |= VM_SEGV; break;
    case 'r': {
        const uint32_t *r = zorv_vm.regs;
        tcp_server_printf("r0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x,0x%08x\n", r[0], r[1], r[2], r[3],
                          r[4], r[5], r[6]);
        break;
    }
    case 's': sendStack(); break;
    case 'm': sendRam(); break;
    default: break;
    }
    // The letter is echoed after the replies, for refused and unknown commands too, so it marks
    // their end.
    sendLetterLine(letter);
}

} // namespace

// Returns the number of bytes used up. 0 means that no complete line is there yet, and g_line is
// then unchanged.
int server_parse_line(const uint8_t *b, int n)
{
    if (n <= 0)
        return 0;
    // Leading line feeds are used up by themselves, without touching g_line.
    if (b[0] == LF) {
        int feeds = 0;
        while (feeds < n && b[feeds] == LF)
            ++feeds;
        return feeds;
    }
    int end = 1;
    while (end < n && b[end] != LF)
        ++end;
    if (end == n)
        return 0;

    g_line.command = char(b[0]);
    g_line.length = 0;
    uint8_t *argument = argumentBuffer();
    // Undoes the escapes: a CR b becomes a LF b, and a CR CR b becomes a CR b. A CR just before
    // the line feed is dropped, so CR LF endings work. That case comes first, which keeps b[j + 1]
    // inside the line below. Bytes beyond MAX_ARGUMENT are lost, but the whole line is still used
    // up.
    for (int j = 1; j < end && g_line.length < MAX_ARGUMENT;) {
        if (b[j] == CR && j == end - 1) {
            ++j;
        } else if (b[j] == CR && b[j + 1] == CR) {
            argument[g_line.length++] = CR;
            j += 2;
        } else if (b[j] == CR) {
            // A carriage return and a character stand for a line feed and it.
            argument[g_line.length++] = LF;
            if (g_line.length < MAX_ARGUMENT)
                argument[g_line.length++] = b[j + 1];
            j += 2;
        } else {
            argument[g_line.length++] = b[j++];
        }
    }
    argument[g_line.length] = LF;

    int used = end + 1;
    while (used < n && b[used] == LF)
        ++used;
    return used;
}

char server_command() { return g_line.command; }
const uint8_t *server_argument() { return argumentBuffer(); }
uint32_t server_argument_length() { return g_line.length; }
void server_clear_line() { g_line.length = 0; }

void server_handle_line(bool &running)
{
    // A bare letter has length 0 and counts as no line: "P1" is acted on, "P" is not.
    if (g_line.length == 0)
        return;
    handleCommand(running);
    g_line.length = 0;
}

void server_send_text(const uint8_t *text, uint32_t length)
{
    // Sized for the worst case, where every byte is a carriage return and doubles, plus the letter
    // and the line feed.
    static uint8_t out[1 + 2 * HAL_MSG_BYTES + 1];
    if (length > HAL_MSG_BYTES)
        length = HAL_MSG_BYTES;
    size_t n = 0;
    out[n++] = 'p';
    for (uint32_t i = 0; i < length; ++i) {
        // A line feed would end the protocol line, so it travels as a single CR: a LF b is sent as
        // "pa", CR, "b".
        if (text[i] == LF) {
            out[n++] = CR;
        } else if (text[i] == CR) {
            out[n++] = CR;
            out[n++] = CR;
        } else {
            out[n++] = text[i];
        }
    }
    out[n++] = LF;
    tcp_server_send(out, n);
}

bool debug_server_serve(int port)
{
    run_mode_set(RUN_MODE_SERVER);
    script_output_set_sink(server_send_text);
    g_line = LineState{};
    if (!tcp_server_start(port)) {
        zorv_vm.flags |= VM_SEGV;
        return false;
    }
    bool running = true;
    for (;;) {
        if (const uint32_t events = console_take()) {
            log_printf(LOG_EMU_NOTE, "signal %d caught", int(events));
            break;
        }
        if (!tcp_server_has_client()) {
            // The result also sets the run state, so the machine runs as soon as a new client is
            // connected.
            running = tcp_server_accept();
            if (!running) {
                zorv_vm.flags |= VM_HALT;
                break;
            }
            // Accept can succeed without a client; going round again lets console events be
            // noticed.
            if (!tcp_server_has_client())
                continue;
            g_line = LineState{};
        }
        const int waitMs = running ? run_slice_wait_ms() : 2000;
        if (!tcp_server_receive_wait(server_parse_line, waitMs))
            continue;
        // Handled before the slice, so a C stops the machine before it takes another step.
        server_handle_line(running);
        if (running)
            run_slice();
        if (zorv_vm.flags & (VM_HALT | VM_SEGV))
            break;
    }
    // The two numbers in the hexadecimal their "0x" announces.
    tcp_server_printf("Q0x%x,0x%x\n", zorv_vm.regs[VM_EAX], zorv_vm.flags);
    // What the client has not taken yet still reaches it, the Q line last.
    tcp_server_finish_output(TCP_STALL_LIMIT_MS);
    return true;
}
