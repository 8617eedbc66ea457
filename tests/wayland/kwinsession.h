#pragma once

// A private, headless KWin (Wayland, with its own Xwayland and session bus)
// for compositor tests: input through KWin's fake-input protocol, which takes
// the same path as a real pointer, screenshots through its ScreenShot2 D-Bus
// interface and window rules through its scripting interface. The test
// process opens no Qt GUI connection; what it learns comes from the
// compositor.

#include <QDBusConnection>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace wltest {

class KWinSession
{
public:
    explicit KWinSession(QSize screen = {1024, 768});
    ~KWinSession();
    KWinSession(const KWinSession &) = delete;
    KWinSession &operator=(const KWinSession &) = delete;

    // Empty when KWin can be run here, otherwise why not.
    static QString unavailableReason();

    // Starts the session bus, KWin and its Xwayland, and connects; on
    // failure errorString() says why.
    bool start();
    QString errorString() const { return m_error; }
    // What KWin wrote so far, for failure messages.
    QString log() const;

    QSize screenSize() const { return m_screen; }

    // The environment a program of this KDE Plasma Wayland session gets:
    // WAYLAND_DISPLAY, DISPLAY (its Xwayland), the session bus, session type
    // and desktop name, and no QT_QPA_PLATFORM.
    QProcessEnvironment sessionEnvironment() const;

    // --- input, through the compositor -----------------------------------
    void movePointer(QPoint screen);
    void press();
    void release();
    void click(QPoint screen);

    // --- the compositor's own state ----------------------------------------
    // The whole output as the compositor composes it; null on failure, with
    // errorString() set.
    QImage screenshot();

    // Runs a KWin script (JavaScript) once; false on failure.
    bool runScript(const QString &source);

private:
    bool fail(const QString &why);
    bool connectFakeInput();
    void roundtrip();

    QSize m_screen;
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
    int m_scripts = 0;
};

// A program run inside the session that reports on stdout, one line each.
class SessionProgram
{
public:
    SessionProgram(const KWinSession &session, const QString &program, const QStringList &arguments = {},
                   const QProcessEnvironment &extra = {});
    ~SessionProgram();
    SessionProgram(const SessionProgram &) = delete;
    SessionProgram &operator=(const SessionProgram &) = delete;

    bool running() const { return m_process.state() == QProcess::Running; }
    // Lines printed so far (reads what is pending first).
    QStringList lines();
    QString errorOutput();
    // Closes the program (SIGTERM, then SIGKILL).
    void stop();

private:
    QProcess m_process;
    QStringList m_lines;
    QByteArray m_partial;
    QByteArray m_stderr;
};

// The underlay's "press X Y" lines as points.
QList<QPoint> pressesIn(const QStringList &lines);

} // namespace wltest
