#pragma once

// One X server (with or without a window manager), perhaps a window beneath,
// and one program on it with its shaped window found: the fixture every
// end-to-end test of a tool starts from.

#include "harnesscommon.h"
#include "xclients.h"

#include <QTest>

#include <memory>
#include <utility>

namespace e2e {

struct SessionOptions {
    WindowManagerChoice windowManager; // none by default
    QSize screen{1024, 768};
    QRect beneath; // a window beneath the program, when not null
    QRgb beneathColour = 0xff20c040;
    QList<QSize> monitors{}; // as XServerOptions::monitors
    // false: no session bus for the program, and none that D-Bus could
    // launch for it (see App::withoutBusLauncher).
    bool sessionBus = true;
    int xftDpi = 0;       // as XServerOptions::xftDpi
    int xsettingsDpi = 0; // as XServerOptions::xsettingsDpi
};

class ToolSession
{
public:
    explicit ToolSession(QString program)
        : m_program(std::move(program))
    { }

    // Empty on success, a text starting with kSkipPrefix when the window
    // manager or the XSETTINGS manager asked for is not installed, otherwise
    // what went wrong.
    QString start(const SessionOptions &options);

    QPoint origin() const { return server->rootPosition(window); }
    QPoint at(QPoint windowPos) const { return origin() + windowPos; }
    void clickAt(QPoint windowPos) { server->click(at(windowPos)); }
    // Both shape kinds, compared: see XState::outline().
    QRegion shape() const { return server->outline(window); }

    std::unique_ptr<XServer> server;
    std::unique_ptr<App> app;
    std::unique_ptr<WindowBeneath> beneath;
    XWindow window = 0;
    QStringList environment; // "NAME=value" entries for the program, set before start()

private:
    QString m_program;
};

// Data rows "no window manager" and "openbox" of a bool column windowManager.
void addWindowManagerRows();
// Data rows "no window manager" and one for each window manager of the
// table, of a QString column windowManager ("" for none).
void addAllWindowManagerRows();
// One data row for each window manager of the table, of a QString column
// windowManager: for the behaviours every tool shares, run once per manager.
void addEachWindowManagerRows();
// The policy of the manager a server runs (all defaults for none).
WindowManagerPolicy policyOf(const XServer &server);

// QRegion as Qt Test prints it in a failed QCOMPARE, for failure messages.
QString describe(const QRegion &region);

} // namespace e2e
