/*
 * Launches the server first, then points this process's environment at it, dropping inherited Qt
 * platform and Wayland settings before overlay::prepareEnvironment runs.
 */
#include "ownserver.h"

#include "benchstart.h"
#include "platformchoice.h"

namespace bench {

std::unique_ptr<e2e::XServer> startOwnServer(const char *name)
{
    auto server = startServer(name);
    if (!server)
        return nullptr;
    qputenv("DISPLAY", server->displayName().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", server->runtimeDir().toLocal8Bit());
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("WAYLAND_DISPLAY");
    overlay::prepareEnvironment();
    return server;
}

} // namespace bench
