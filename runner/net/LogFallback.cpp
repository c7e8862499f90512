// Temporary stand-in for the runner's log output until both meet.
#include "NetLog.h"

#include <cstdarg>
#include <cstdio>

void log_printf(uint32_t flags, const char *format, ...)
{
    char text[511];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    fprintf(stderr, "asm %s%s%s\n", (flags & 0x40) ? "emu " : (flags & 0x80) ? "net " : "",
            (flags & 3) == 0 ? "error: " : (flags & 3) == 2 ? "note: " : "warning: ", text);
}
