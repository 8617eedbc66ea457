// Picks the window-system backend once, from the platform Qt runs on.

#include "kwinwayland.h"
#include "logging.h"
#include "mutterxwayland.h"
#include "windowsystem.h"
#include "windowsystem_wayland.h"
#include "windowsystem_x11.h"
#include "x11support.h"

#include <QGuiApplication>

namespace overlay::ws {

std::unique_ptr<WindowSystem> makeWindowSystem(const QString &platformName)
{
    if (platformName == QLatin1String("xcb")) {
        xcb_connection_t *c = x11::qtConnection();
        if (c == nullptr)
            return std::make_unique<WindowSystem>();
        if (auto mutter = MutterXwaylandWindowSystem::makeIfMutter(c))
            return mutter;
        return std::make_unique<X11WindowSystem>(c);
    }
    // Qt names its Wayland platforms "wayland", "wayland-egl", ...
    if (platformName.startsWith(QLatin1String("wayland"))) {
        // Under KWin the desktop places and stacks the window when asked
        // through its scripting interface; elsewhere those stay the user's.
        if (auto kwin = KWinWaylandWindowSystem::makeIfKWin())
            return kwin;
        return std::make_unique<WaylandWindowSystem>();
    }
    return std::make_unique<WindowSystem>();
}

WindowSystem &windowSystem()
{
    static const std::unique_ptr<WindowSystem> chosen = [] {
        const QString platform = QGuiApplication::platformName();
        auto ws = makeWindowSystem(platform);
        qCDebug(lcWindowSystem).noquote() << "platform" << platform << "- backend:" << ws->name();
        if (lcWindowSystem().isDebugEnabled() && platform == QLatin1String("xcb")) {
            // Costs round trips, so only asked for the diagnostics.
            const QString wm = x11::windowManagerName(x11::qtConnection());
            qCDebug(lcWindowSystem).noquote()
                << "window manager:" << (wm.isEmpty() ? QStringLiteral("none found") : wm);
        }
        return ws;
    }();
    return *chosen;
}

} // namespace overlay::ws
