#include "ServingModes.h"

#include "DebugServer.h"
#include "EmulatorProtocol.h"
#include "Log.h"
#include "RunModes.h"

namespace {
bool g_listenFailed = false;

// The reason is written past the log filter: the IDE starts the emulator
// with net lines filtered, and must still learn why it ended.
void reportListenFailure(uint16_t port)
{
    g_listenFailed = true;
    log_stream() << "asm net error: cannot listen on 127.0.0.1:" << port << "\n";
    log_stream().flush();
}
} // namespace

bool serving_listen_failed() { return g_listenFailed; }

void emulator_run(uint16_t port)
{
    if (!emulator_serve(port))
        reportListenFailure(port);
}

void debug_server_run(uint16_t port)
{
    if (!debug_server_serve(port))
        reportListenFailure(port);
}
