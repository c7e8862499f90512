/*
 * Filters and prefixes log lines against one process-wide mask and sends those that pass to a
 * redirectable stream. log_enabled alone decides; log_begin and log_printf both ask it, so a new
 * mask applies from the next line on. The mask starts at 0, which lets nothing through, errors
 * included, because each accepting path needs a category bit in it.
 */
#include "Log.h"

#include "NullStream.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>

namespace {

uint32_t g_mask = 0;
std::ostream *g_stream = nullptr;
NullStream g_nullStream;

NullStream &nullStream()
{
    return g_nullStream;
}

} // namespace

void log_set_mask(uint32_t mask)
{
    g_mask = mask;
}

uint32_t log_mask()
{
    return g_mask;
}

void log_set_stream(std::ostream *stream)
{
    g_stream = stream;
}

std::ostream &log_stream()
{
    return g_stream ? *g_stream : std::cerr;
}

bool log_enabled(uint32_t flags)
{
    // A larger number is less severe: a mask level of 1 passes levels 0 and 1 and stops 2.
    if ((g_mask & LOG_LEVEL_MASK) < (flags & LOG_LEVEL_MASK))
        return false;
    const uint32_t categories = flags & (LOG_HAL | LOG_CORE | LOG_EMU | LOG_NET | LOG_SYS);
    if (categories == 0)
        return (g_mask & LOG_CORE) != 0;
    if ((g_mask & categories) == 0)
        return false;
    // hal lines need the core bit as well; emu, net and sys lines do not
    if (flags <= 32 && (g_mask & LOG_CORE) == 0)
        return false;
    return true;
}

std::ostream &log_begin(uint32_t flags)
{
    if (!log_enabled(flags))
        return nullStream();
    std::ostream &out = log_stream();
    out << "asm ";
    if (flags & LOG_HAL)
        out << "hal ";
    if (flags & LOG_EMU)
        out << "emu ";
    if (flags & LOG_NET)
        out << "net ";
    // Sys lines read "warning" whatever their level bits hold.
    if (flags & LOG_SYS) {
        out << "sys warning: ";
    } else {
        switch (flags & LOG_LEVEL_MASK) {
        case LOG_ERROR: out << "error: "; break;
        case LOG_NOTE: out << "note: "; break;
        default: out << "warning: "; break;
        }
    }
    return out;
}

void log_printf(uint32_t flags, const char *format, ...)
{
    if (!log_enabled(flags))
        return;
    char buffer[511];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    log_begin(flags) << buffer << '\n';
}
