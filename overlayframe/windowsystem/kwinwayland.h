#pragma once

// The native Wayland backend under KDE's KWin. Wayland lets no client place
// its window or keep it above others, but KWin does both for a script loaded
// through its scripting interface on the session bus (org.kde.KWin,
// /Scripting). Each step (keep above on or off, a move) is one short script
// (kwinscript.h), run by a KWinScriptRunner. The pointer still cannot be
// moved: a nudge leaves it where it is.

#include "windowsystem_wayland.h"

#include <QString>

#include <memory>

namespace overlay::ws {

class KWinScriptRunner;

class KWinWaylandWindowSystem final : public WaylandWindowSystem
{
public:
    // This backend when KWin's scripting interface answers on the session
    // bus, else null. Whether KWin also runs our scripts is asked without
    // waiting, so that the window shows as quickly as without KWin: a probe
    // goes first in the queue of steps, and should KWin drop or refuse it,
    // the buttons it would serve go back to the desktop, as on any later
    // refusal.

    static std::unique_ptr<WindowSystem> makeIfKWin();
    ~KWinWaylandWindowSystem() override;

    QString name() const override;
    WindowAbilities abilities() const override;
    void prepareWindow(QWidget *window) override;
    void setStaysOnTop(QWidget *window, bool onTop) override;
    void moveTop(QWidget *window, int top) override;
    void nudge(QWidget *window, int dy) override;
    void showAgain(QWidget *window) override;

private:
    explicit KWinWaylandWindowSystem(std::unique_ptr<KWinScriptRunner> runner);
    void placeAsShown(QWidget *window);
    void refuse();
    // Asks KWin whether it runs our scripts to their end.
    void probe();

    std::unique_ptr<KWinScriptRunner> m_runner;
    bool m_keepAbove = false;
    // KWin stopped taking our scripts: the buttons go back to the desktop.
    bool m_refused = false;
};

} // namespace overlay::ws
