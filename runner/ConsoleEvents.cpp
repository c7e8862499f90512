/*
 * Turns process signals into event bits that the program polls. The handler only sets a bit in a
 * shared atomic word, and console_take() later collects and clears that word from normal code, so
 * the response to an event runs outside the signal handler. Subscribing installs the handlers once
 * and registers their removal at exit.
 */
#include "ConsoleEvents.h"

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace {

struct ConsoleEventState {
    std::atomic<uint32_t> subscribed{0};
    std::atomic<uint32_t> pending{0};
    std::atomic<bool> installed{false};
};
static_assert(std::atomic<uint32_t>::is_always_lock_free, "signal handler needs lock-free atomics");
static_assert(std::atomic<bool>::is_always_lock_free, "signal handler needs lock-free atomics");

ConsoleEventState g_events;

const int HandledSignals[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};

void handler(int signalNumber)
{
    const uint32_t bit = console_event_bit(signalNumber);
    // Repeated signals of one kind merge into a single bit until the next console_take().
    if (bit & g_events.subscribed.load(std::memory_order_relaxed))
        g_events.pending.fetch_or(bit, std::memory_order_relaxed);
}

void restoreAtExit()
{
    console_unsubscribe();
}

} // namespace

uint32_t console_event_bit(int signalNumber)
{
    switch (signalNumber) {
    case SIGINT: return CONSOLE_CTRL_C;
    case SIGQUIT: return CONSOLE_CTRL_BREAK;
    case SIGHUP:
    case SIGTERM: return CONSOLE_CLOSE;
    default: return 0;
    }
}

int console_event_type(uint32_t bit)
{
    switch (bit) {
    case CONSOLE_CTRL_C: return SIGINT;
    case CONSOLE_CTRL_BREAK: return SIGQUIT;
    // SIGHUP represents both signals that map to this bit. A value with several bits set gives -1.
    case CONSOLE_CLOSE: return SIGHUP;
    default: return -1;
    }
}

void console_subscribe(uint32_t mask)
{
    if (g_events.installed.exchange(true))
        return;
    // Set before the handlers are installed, since the handler drops a signal whose bit is not yet
    // in the mask.
    g_events.subscribed.store(mask);
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Output blocked on a full pipe or terminal carries on after an event
    // instead of failing (and taking the stream's later lines with it). The
    // waits an event must end return on it all the same: poll, select and
    // nanosleep are never restarted.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : HandledSignals) {
        if (console_event_bit(signalNumber) & mask)
            sigaction(signalNumber, &action, nullptr);
    }
    std::atexit(restoreAtExit);
}

void console_unsubscribe()
{
    if (!g_events.installed.load())
        return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : HandledSignals) {
        if (console_event_bit(signalNumber) & g_events.subscribed.load())
            sigaction(signalNumber, &action, nullptr);
    }
    // Cleared last, because the loop above needs the mask to know which signals to reset.
    g_events.subscribed.store(0);
}

uint32_t console_take()
{
    if (g_events.pending.load(std::memory_order_relaxed) == 0)
        return 0;
    // Reads and clears in one step, so a signal cannot slip in between and be lost.
    return g_events.pending.exchange(0);
}

bool console_pending()
{
    return g_events.pending.load(std::memory_order_relaxed) != 0;
}
