#pragma once

// Compositor test harness: a headless mutter (Wayland, with its own Xwayland)
// on a private session bus, the Wayland-native underlay filling its output,
// pointer input through mutter's own RemoteDesktop interface, and plain Xlib
// access to the Xwayland server's state. Input never goes through XTest: only
// the compositor's input path decides whether a click lands on an X window or
// on the Wayland window beneath it.

#include <QDBusConnection>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

struct _XDisplay;

namespace wl {

using XWindow = unsigned long;

// Polls `done` (processing events between short sleeps) until it holds or
// `timeoutMs` has passed; returns its last answer.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000);

class MutterSession
{
public:
    static constexpr QSize kOutput{1024, 768};

    MutterSession();
    ~MutterSession();
    MutterSession(const MutterSession &) = delete;
    MutterSession &operator=(const MutterSession &) = delete;

    // Empty when the compositor, its input and the underlay are up; a text
    // starting "skip:" when a needed program is not installed; otherwise
    // what went wrong.
    QString start(const QString &underlayPath);
    QString log() const; // mutter's and the underlay's stderr so far

    // An environment for a program that must run on Xwayland.
    QProcessEnvironment x11Environment() const;

    // --- pointer, through the compositor ----------------------------------
    // The position is kept here: mutter takes relative motion without
    // acceleration, and every target lies on the output.
    bool movePointer(QPoint to);
    bool pressButton();
    bool releaseButton();
    bool click(QPoint at);
    QPoint pointer() const { return m_pointer; }
    QString lastDBusError() const { return m_dbusError; }

    // --- the Wayland window beneath -------------------------------------
    // Every press the underlay reported so far, in order.
    QList<QPoint> underlayPresses();
    // Clicks at `at`, then at `probe` (off any tool), and reports whether the
    // underlay saw the press at `at` before the probe's own press arrived
    // (none if the probe's never came). No timeout decides a failure: the probe's
    // press reaches the underlay after any earlier press would have.
    std::optional<bool> clickReachesUnderlay(QPoint at, QPoint probe);

    // --- the Xwayland server ------------------------------------------------
    _XDisplay *display() const { return m_display; }
    XWindow root() const;
    // Viewable top-level client window of `pid`, 0 if none.
    XWindow windowOfPid(qint64 pid) const;
    QRect geometry(XWindow w) const; // in root coordinates
    QRegion boundingShape(XWindow w) const;
    bool isBoundingShaped(XWindow w) const;
    bool isManaged(XWindow w) const; // the window manager set WM_STATE
    QStringList netWmState(XWindow w) const;
    unsigned int pixel(XWindow w, QPoint windowPos) const; // 0xRRGGBB
    // Where Xwayland last saw the pointer, and the top-level it is over
    // (0 when over none of Xwayland's windows).
    QPair<QPoint, XWindow> xPointer() const;
    // Keeps the window above others, as the desktop's window menu does; a
    // click on the window beneath then cannot raise that above the tool.
    void setKeepAbove(XWindow w);
    void expose(XWindow w); // an Expose of the whole window
    void sync() const;

    // Repaints of a window as the server sees them (DAMAGE extension).
    void watchDamage(XWindow w);
    void clearDamage();
    bool waitForDamage(int timeoutMs = 10000);
    bool damaged(); // since the last clearDamage(), without waiting

private:
    bool callSession(const char *method, const QList<QVariant> &args);
    void readUnderlay();
    void stop();

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_mutter;
    QProcess m_underlay;
    QString m_wayland;
    QString m_xDisplay;
    QString m_xAuthority;
    QString m_busAddress;
    QString m_busName;
    QString m_sessionPath;
    QString m_dbusError;
    QByteArray m_underlayOut;
    QList<QPoint> m_presses;
    QSize m_underlaySize;
    QPoint m_pointer;
    _XDisplay *m_display = nullptr;
    XWindow m_damageWindow = 0;
    unsigned long m_damage = 0;
    int m_damageEventBase = 0;
    bool m_damaged = false;
};

} // namespace wl
