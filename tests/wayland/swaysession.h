#pragma once

// A private, headless sway for compositor tests, with the Wayland-native
// underlay filling its output. The tools run in it as native Wayland
// clients, as a sway session starts them. Input goes through sway's own seat
// (swaymsg's cursor commands, and a virtual pointer device where a command
// cannot do what a hand on a mouse does); what the test learns comes from
// sway's tree, from the underlay's reports and from screenshots taken through
// sway's screencopy (grim). The test process opens no Qt GUI connection.

#include "compositorsession.h"
#include "harnesscommon.h"
#include "underlayprocess.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVersionNumber>

#include <memory>
#include <optional>

namespace e2e {

class SwaySession : public CompositorSession
{
public:
    // `screen` is the output's mode in device pixels, `scale` its scale
    // (1.5 at 150 %): one output of screen / scale logical pixels, which
    // should be whole.
    explicit SwaySession(QSize screen = {1024, 768}, double scale = 1);
    ~SwaySession() override;

    // Starts sway, gives its seat a pointer and starts the underlay at
    // `underlayPath`. Empty when all are up, a text starting with kSkipPrefix
    // when a program needed is not installed, otherwise what went wrong.
    QString start(const QString &underlayPath);
    // The last thing that went wrong after start(), for failure messages.
    QString errorString() const override { return m_error; }
    // What sway and the underlay wrote so far, for failure messages.
    QString log();

    // The output's size in logical pixels, and its scale.
    QSize screenSize() const { return (QSizeF(m_screen) / m_scale).toSize(); }
    double scale() const { return m_scale; }
    // sway's version, once started.
    QVersionNumber version() const { return m_version; }

    // The environment a program of this sway session gets: WAYLAND_DISPLAY,
    // its runtime directory, SWAYSOCK, the session type and desktop name, and
    // no DISPLAY (no Xwayland) and no QT_QPA_PLATFORM.
    QProcessEnvironment programEnvironment() const override;

    // --- input, through sway's seat ----------------------------------------
    // Each returns once sway has handled it; false if sway refused it.
    // Puts the pointer at `screen` (swaymsg seat - cursor set).
    bool movePointer(QPoint screen) override;
    // The left button (swaymsg seat - cursor press|release button1).
    bool pressButton() override;
    bool releaseButton() override;
    // Moves the pointer by `delta` as a mouse does: relative motion of the
    // seat's pointer device. sway's own drags (an interactive move it runs
    // for a client) follow only such motion; the cursor commands place the
    // cursor without it.
    bool movePointerBy(QPoint delta);

    QList<QPoint> underlayPresses() override { return m_underlay.presses(); }

    // --- the compositor's own state ----------------------------------------
    // A window as sway's tree has it.
    struct Window {
        QRect frame; // the client's surface on the output
        bool floating = false;
    };
    // The window of process `pid`; nullopt when sway has none (or could not
    // be asked, with errorString() set).
    std::optional<Window> windowOf(qint64 pid);
    // The whole output as sway composes it; null on failure, with
    // errorString() set.
    QImage screenshot();

    // Runs swaymsg with `arguments` against this sway; its output, or nullopt
    // with errorString() set.
    std::optional<QByteArray> swaymsg(const QStringList &arguments);

private:
    bool fail(const QString &why);
    bool startCompositor();
    bool connectVirtualPointer();
    bool seatCommand(const QStringList &words);
    bool roundtrip();

    QSize m_screen;
    double m_scale = 1;
    QVersionNumber m_version;
    QString m_error;
    QTemporaryDir m_dir;
    QString m_swayRuntime;    // sway's XDG_RUNTIME_DIR
    QString m_programRuntime; // the programs' XDG_RUNTIME_DIR
    QString m_ipcSocket;
    QString m_waylandSocket; // full path
    QProcess m_sway;
    QString m_swayLog;
    struct Wayland;
    std::unique_ptr<Wayland> m_wl;
    UnderlayProcess m_underlay;
};

} // namespace e2e
