#pragma once

// Clients on a harness server: a program under test, and a plain window the
// harness makes itself to stand beneath a tool.

#include "xserver.h"

#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

namespace e2e {

// A program under test, started on the harness server with DISPLAY set and
// the xcb platform forced.
class App
{
public:
    App(XServer &server, QString program, QStringList arguments = {});
    ~App();
    App(const App &) = delete;
    App &operator=(const App &) = delete;

    void setEnv(const QString &name, const QString &value);
    void unsetEnv(const QString &name);
    // With no session bus in its environment, libdbus starts one itself
    // through dbus-launch (package dbus-x11, found by its own path, not
    // through PATH), which hides how a program fares on a machine without
    // one. This runs the program where that launcher cannot run: in a mount
    // namespace of its own with /dev/null in its place. Where the launcher
    // is not installed nothing is needed; where it is and no namespace can
    // be made (not root), false, with *why saying so.
    bool withoutBusLauncher(QString *why);

    bool start(int timeoutMs = 10000);
    QString errorString() const { return m_error; }
    qint64 pid() const { return m_pid; }
    bool isRunning();

    // The first viewable client window of this process; with `requireShape`
    // it must also carry a bounding shape. 0 on timeout.
    XWindow waitForWindow(int timeoutMs = 10000, bool requireShape = true);
    QList<XWindow> clientWindows() const;

    // Exit code, or -1 on timeout or a crash (the process is left running on
    // timeout).
    int waitForExit(int timeoutMs = 10000);
    bool crashed() const;
    QString stderrText();
    QString stdoutText();
    void kill();

private:
    void drain();

    XServer &m_server;
    QProcess m_process;
    QString m_program;
    QStringList m_arguments;
    QString m_busLauncherHidden; // the launcher to cover, if any
    QProcessEnvironment m_env;
    QString m_error;
    QByteArray m_stderr;
    QByteArray m_stdout;
    qint64 m_pid = 0;
};

// An ordinary (managed, not override-redirect) window created by the harness
// on its own connection, painted in one colour, that records the button
// presses and keys it gets: a click on a see-through pixel of a tool must
// land here.
class WindowBeneath
{
public:
    struct Press {
        int button = 0;
        QPoint windowPos;
        QPoint rootPos;
    };
    struct Key {
        unsigned long keysym = 0;
        QString text; // from XLookupString, in the locale's encoding
    };

    WindowBeneath(XServer &server, const QRect &rootRect, QRgb colour);
    ~WindowBeneath();
    WindowBeneath(const WindowBeneath &) = delete;
    WindowBeneath &operator=(const WindowBeneath &) = delete;

    // Maps the window and waits until it is viewable where asked.
    bool show(int timeoutMs = 5000);
    XWindow id() const { return m_window; }
    QRgb colour() const { return m_colour; }

    // Restacks just below `sibling` (a client of another program), through
    // the window manager when there is one.
    // Returns whether the server shows it there.
    bool stackBelow(XWindow sibling);
    void raise();
    void focus(); // gives it the keyboard focus directly

    QList<Press> presses(); // all so far
    QList<Key> keys();      // all so far, modifier keys left out

private:
    void drain();

    XServer &m_server;
    XConnection m_connection; // its own, so its events never mix with the harness's
    XWindow m_window = 0;
    QRect m_rect;
    QRgb m_colour;
    QList<Press> m_presses;
    QList<Key> m_keys;
};

} // namespace e2e
