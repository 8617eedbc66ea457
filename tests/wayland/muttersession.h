#pragma once

// Compositor test harness: a headless mutter (Wayland, with its own Xwayland)
// on a private session bus, the Wayland-native underlay filling its output,
// pointer input through mutter's own RemoteDesktop interface, and the
// Xwayland server's state read as the X harness reads any server's (XState).
// Input never goes through XTest: only the compositor's input path decides
// whether a click lands on an X window or on the Wayland window beneath it.

#include "compositorsession.h"
#include "harnesscommon.h"
#include "underlayprocess.h"
#include "xstate.h"

#include <QList>
#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace e2e {

class MutterSession : public CompositorSession, public XState
{
public:
    explicit MutterSession(QSize screen = {1024, 768});
    ~MutterSession() override;

    // Starts mutter, its Xwayland and the remote desktop session, and the
    // underlay at `underlayPath`. Empty when all are up and a click reaches
    // the underlay, a text starting with kSkipPrefix when a program needed is
    // not installed, otherwise what went wrong.
    QString start(const QString &underlayPath);
    // The last input request mutter refused, for failure messages.
    QString errorString() const override { return m_error; }
    QString log(); // what mutter and the underlay wrote to stderr so far

    QSize screenSize() const { return m_screen; }
    // Whether mutter's Xwayland has the XWAYLAND extension (23.1 and later).
    bool xwaylandHasExtension() const;

    // The environment a program of this session gets: DISPLAY (its
    // Xwayland) and its authority, WAYLAND_DISPLAY, the session bus and
    // session type, and no QT_QPA_PLATFORM.
    QProcessEnvironment programEnvironment() const override;

    // --- input, through mutter's RemoteDesktop interface ---------------------
    // The position is kept here: mutter takes relative motion without
    // acceleration, and every target lies on the output. Each returns once
    // mutter has taken the request; false if it refused it.
    bool movePointer(QPoint screen) override;
    bool pressButton() override;
    bool releaseButton() override;

    QList<QPoint> underlayPresses() override { return m_underlay.presses(); }

    // --- the Xwayland server (the rest through XState) ----------------------
    // Whether the window manager took the window in (WM_STATE is Normal).
    bool isManaged(XWindow w) const;
    // Keeps the window above others, as the desktop's window menu does; a
    // click on the window beneath then cannot raise that above the tool.
    void setKeepAbove(XWindow w);
    void expose(XWindow w); // an Expose of the whole window

    // Repaints of a window as the server sees them (DAMAGE extension).
    void watchDamage(XWindow w);
    void clearDamage();
    bool waitForDamage();
    bool damaged(); // since the last clearDamage(), without waiting

private:
    bool callSession(const char *method, const QList<QVariant> &args);
    void stop();

    QSize m_screen;
    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_mutter;
    UnderlayProcess m_underlay;
    QString m_wayland;
    QString m_xDisplay;
    QString m_xAuthority;
    QString m_busAddress;
    QString m_busName;
    QString m_sessionPath;
    QString m_error;
    QPoint m_pointer;
    std::unique_ptr<XConnection> m_x;
    unsigned long m_damage = 0;
    int m_damageEventBase = 0;
    bool m_damaged = false;
};

} // namespace e2e
