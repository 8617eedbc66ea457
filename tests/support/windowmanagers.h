#pragma once

// The window managers the harness can run on its servers, as a table: each
// entry says how to start one in a private configuration. Adding a manager
// is one more entry in windowmanagers.cpp.

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

namespace e2e {

// What a manager's policy changes for a borderless, fixed-size tool window,
// as measured on Xvfb: the expected data of the rows run under each manager.
struct WindowManagerPolicy {
    // Where the client lands at its first showing, from the place the
    // program asked for: a manager that takes that place for its frame's
    // corner puts the client in by the frame's left and top edges.
    QPoint placementOffset;
    // Whether stay-on-top shows as _NET_WM_STATE_ABOVE on the client.
    bool aboveState = true;
    // Whether the manager keeps the tool above an ordinary window that is
    // raised, with stay-on-top off (a tiling manager keeps floating windows
    // above tiled ones).
    bool keepsToolAboveRaisedWindows = false;
    // Whether an ordinary resizable window is tiled (laid over the screen)
    // instead of put where it asked to be.
    bool tilesOrdinaryWindows = false;
};

struct WindowManagerKind {
    const char *name;       // also the row name in data-driven tests
    const char *executable; // looked up on PATH
    // Writes the manager's configuration into `dir` (a private, empty
    // directory) and returns the arguments to start it with; empty
    // `error` on success.
    QStringList (*prepare)(const QString &dir, QString *error);
    // Runs under a D-Bus session bus of its own (dbus-run-session), as
    // desktop managers expect one.
    bool sessionBus = false;
    WindowManagerPolicy policy = {};
};

const QList<WindowManagerKind> &windowManagers();
// The program that gives a manager its own session bus.
constexpr const char *kSessionBusLauncher = "dbus-run-session";
const WindowManagerKind *findWindowManager(const QString &name);
bool isInstalled(const WindowManagerKind &kind);

// Which window manager runs on a server: none, or one of the table by name.
// `true` stands for the default manager, so options written with a bool
// keep their meaning.
class WindowManagerChoice
{
public:
    WindowManagerChoice(bool managed = false); // NOLINT(google-explicit-constructor): a bool means the default manager
    WindowManagerChoice(const char *name);     // NOLINT(google-explicit-constructor)
    WindowManagerChoice(QString name);         // NOLINT(google-explicit-constructor)
    static constexpr const char *kDefault = "openbox";

    explicit operator bool() const { return !m_name.isEmpty(); }
    QString name() const { return m_name; }

private:
    QString m_name;
};

} // namespace e2e
