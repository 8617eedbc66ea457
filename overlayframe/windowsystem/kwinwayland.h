#pragma once

// The native Wayland backend under KDE's KWin. Wayland lets no client place
// its window or keep it above others, but KWin does both for a script loaded
// through its scripting interface on the session bus (org.kde.KWin,
// /Scripting). Each step (keep above on or off, a move) is one short script:
// written fresh into the user's runtime directory, loaded, run, deleted and
// unloaded again, so nothing of ours stays loaded in KWin. The pointer still
// cannot be moved: a nudge leaves it where it is.

#include "windowsystem_wayland.h"

#include <QPointer>
#include <QString>

#include <deque>
#include <memory>

class QDBusConnection;

namespace overlay::ws {

// The names of what KWin's scripting offers, which differ between KWin 5.27
// and Plasma 6's KWin.
struct KWinScriptApi {
    int majorVersion = 0;
    QString windowList;  // "clientList" (5.27) or "windowList" (6)
    QString windowAdded; // "clientAdded" (5.27) or "windowAdded" (6)
};

// The API for a KWin version as its support information states it ("KWin
// version: 5.27.5"); major version 0 when the text names none.
KWinScriptApi kwinScriptApiFor(const QString &supportInformation);

// What a step asks KWin to do with the program's own window.
struct KWinStep {
    enum class Kind { KeepAbove, MoveTo, MoveTopTo, MoveBy };
    Kind kind = Kind::KeepAbove;
    bool on = false;
    int x = 0;
    int y = 0;
    // Whether the window may not be known to KWin yet (just shown): then the
    // script also waits for it to appear.
    bool mayBeNew = false;
};

// The name a script of process `pid` is loaded under, `serial` counting the
// process's scripts.
QString kwinScriptName(qint64 pid, int serial);
// The script text for a step on the windows of process `pid`: it acts, then
// unloads itself. Only numbers go into it.
QByteArray kwinScript(const KWinScriptApi &api, qint64 pid, int serial, const KWinStep &step);

class KWinWaylandWindowSystem final : public WaylandWindowSystem
{
public:
    // This backend when KWin's scripting interface answers on the session bus
    // and runs a script of ours, else null.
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
    class Runner;
    explicit KWinWaylandWindowSystem(std::unique_ptr<Runner> runner);
    void placeAsShown(QWidget *window);

    std::unique_ptr<Runner> m_runner;
    bool m_keepAbove = false;
    // KWin stopped taking our scripts: the buttons go back to the desktop.
    bool m_refused = false;
};

} // namespace overlay::ws
