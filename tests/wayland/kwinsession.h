#pragma once

// A private, headless KWin (Wayland, with its own Xwayland and session bus)
// for compositor tests, with the Wayland-native underlay filling its output:
// input through KWin's fake-input protocol, which takes the same path as a
// real pointer, screenshots through its ScreenShot2 D-Bus interface and
// window rules through its scripting interface. The test process opens no Qt
// GUI connection; what it learns comes from the compositor.

#include "compositorsession.h"
#include "harnesscommon.h"
#include "underlayprocess.h"

#include <QDBusConnection>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <QRect>

#include <memory>
#include <optional>

namespace e2e {

// Script text for "every window KWin manages", under either KWin's names:
// clientList() in KWin 5, windowList() in KWin 6.
inline constexpr char kKWinWindowsJs[] = "(workspace.windowList ? workspace.windowList() : workspace.clientList())";

class KWinSession : public CompositorSession
{
public:
    // `screen` is the output's size in logical pixels and `scale` its scale
    // (2 for a desktop at 200 %, 1.5 at 150 %): the output has screen x scale
    // device pixels, which screenshots show.
    explicit KWinSession(QSize screen = {1024, 768}, qreal scale = 1);
    ~KWinSession() override;

    // Starts the session bus, KWin and its Xwayland, connects, and starts the
    // underlay at `underlayPath`. Empty when all are up, a text starting with
    // kSkipPrefix when a program needed is not installed, otherwise what went
    // wrong.
    QString start(const QString &underlayPath);
    // The last thing that went wrong after start(), for failure messages.
    QString errorString() const override { return m_error; }
    // What KWin and the underlay wrote so far, for failure messages.
    QString log();

    QSize screenSize() const { return m_screen; }
    qreal scale() const { return m_scale; }
    // KWin's major version (5 or 6), once started.
    int kwinMajor() const { return m_kwinMajor; }

    // The environment a program of this KDE Plasma Wayland session gets:
    // WAYLAND_DISPLAY, DISPLAY (its Xwayland), the session bus, session type
    // and desktop name, and no QT_QPA_PLATFORM.
    QProcessEnvironment programEnvironment() const override;

    // --- input, through KWin's fake-input protocol ----------------------------
    // Each returns once KWin has dispatched it; false if the connection to
    // KWin failed.
    bool movePointer(QPoint screen) override;
    bool pressButton() override;
    bool releaseButton() override;

    QList<QPoint> underlayPresses() override { return m_underlay.presses(); }

    // --- the compositor's own state ----------------------------------------
    // The whole output as the compositor composes it; null on failure, with
    // errorString() set.
    QImage screenshot();

    // Runs a KWin script (JavaScript) once and leaves it loaded (a script
    // that watches KWin's signals goes on watching), under `name` if given
    // (KWin then refuses that name to anyone else); false on failure.
    bool runScript(const QString &source, const QString &name = {});
    // Unloads every script runScript left loaded.
    void unloadOwnScripts();

    // Read-only questions to KWin. `body` is script text that calls
    // out(text) for each answer; the answers, in order, or nullopt on
    // failure. The script is unloaded again.
    std::optional<QStringList> query(const QString &body);
    // The main window of process `pid` as KWin has it.
    struct WindowState {
        QRect frame;       // rounded to whole logical pixels
        QRectF exactFrame; // as KWin keeps it (KWin 6: in fractions of one)
        bool keepAbove = false;
    };
    std::optional<WindowState> windowOf(qint64 pid);
    // How many scripts KWin holds loaded beyond those it loaded itself at
    // start (KWin 6 loads scripts of its own), anyone's: each has a D-Bus
    // object (scripts given the same number share one).
    int loadedScripts();
    // Whether a script of that name is loaded.
    bool scriptLoaded(const QString &name);

private:
    bool fail(const QString &why);
    // What KWin wrote so far.
    const QString &kwinLog();
    bool startCompositor();
    bool connectFakeInput();
    bool setOutputScale();
    bool roundtrip();

    // KWin 6 without a GPU composes in software and then has no screenshot
    // service: it runs in a window on an Xvfb of its own (m_host), whose
    // pixels are the output's.
    QImage hostScreenshot();

    QSize m_screen;
    qreal m_scale = 1;
    int m_kwinMajor = 0;
    int m_ownStartScripts = 0; // loaded by KWin itself once it was up
    int allLoadedScripts();
    QProcess m_host;
    QString m_hostDisplay;
    QString m_error;
    QTemporaryDir m_dir;
    QString m_socket;
    QString m_x11Display;
    QString m_busAddress;
    QProcess m_bus;
    QProcess m_kwin;
    QString m_kwinLog;
    std::unique_ptr<QDBusConnection> m_dbus;
    struct Wayland;
    std::unique_ptr<Wayland> m_wl;
    UnderlayProcess m_underlay;
    int m_scripts = 0;
    QStringList m_ownScripts;
};

} // namespace e2e
