/*
 * Provides the two kinds of client a test puts on an X server. App runs the program under test as
 * a child process: its environment is prepared first, start() launches it, and its windows are
 * then found through the server by process id. WindowBeneath is a plain window on an Xlib
 * connection of its own, which records the button and key presses that reach it. Requests on that
 * connection are followed by a sync, so that the server has handled them before its state is
 * queried elsewhere. Both gather output or events only when asked, through their drain() methods.
 */
#include "xclients.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

namespace e2e {

namespace {
// Where libdbus looks for its launcher (its build's bin directory).
constexpr const char *kBusLauncherPath = "/usr/bin/dbus-launch";
} // namespace

// ---------------------------------------------------------------------------
// App

App::App(XServer &server, QString program, QStringList arguments)
    : m_server(server)
    , m_program(std::move(program))
    , m_arguments(std::move(arguments))
    , m_env(QProcessEnvironment::systemEnvironment())
{
    // m_env began as a copy of the test's own environment, so each entry set here replaces an
    // inherited one. Later setEnv() calls can still override them, up to start().
    m_env.insert(QStringLiteral("DISPLAY"), server.displayName());
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), server.runtimeDir());
    if (server.sessionBusAddress().isEmpty())
        m_env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    else
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), server.sessionBusAddress());
    // Nothing of the desktop the tests run from may leak into the program.
    for (const char *name : {"WAYLAND_DISPLAY", "SESSION_MANAGER", "XAUTHORITY", "DESKTOP_STARTUP_ID",
                             "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI"})
        m_env.remove(QString::fromLatin1(name));
}

App::~App()
{
    kill();
}

void App::setEnv(const QString &name, const QString &value)
{
    m_env.insert(name, value);
}

void App::unsetEnv(const QString &name)
{
    m_env.remove(name);
}

bool App::withoutBusLauncher(QString *why)
{
    // Without an address libdbus would try to launch a bus itself, so removing the variable is
    // enough only where the launcher does not exist.
    m_env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    const QString launcher = QString::fromLatin1(kBusLauncherPath);
    if (!QFileInfo::exists(launcher))
        return true;
    // Hiding the launcher takes a bind mount in a private mount namespace, which needs root and
    // the unshare tool.
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty()) {
        *why = QStringLiteral("%1 is installed and only root can hide it from the program").arg(launcher);
        return false;
    }
    // Only noted here. start() does the hiding, so this must be called before it.
    m_busLauncherHidden = launcher;
    return true;
}

bool App::start(int timeoutMs)
{
    // The environment is handed over at this point, so changes made to m_env later do not reach
    // the running program.
    m_process.setProcessEnvironment(m_env);
    if (m_busLauncherHidden.isEmpty()) {
        m_process.setProgram(m_program);
        m_process.setArguments(m_arguments);
    } else {
        // unshare and the shell exec in turn: the process, and so the
        // window's _NET_WM_PID, stays the program's.
        m_process.setProgram(QStringLiteral("unshare"));
        // The first argument after the script becomes $0, here the launcher's path, and the rest
        // become "$@", the program and its arguments. Passing them this way avoids quoting them in
        // the script. The bind mount covers the launcher with /dev/null inside the new namespace
        // only, so the rest of the machine still sees the real file.
        m_process.setArguments(
            QStringList{QStringLiteral("--mount"), QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                        QStringLiteral("mount --bind /dev/null \"$0\" && exec \"$@\""), m_busLauncherHidden, m_program}
            + m_arguments);
    }
    m_process.start();
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("%1 could not be started: %2").arg(m_program, m_process.errorString());
        return false;
    }
    // Kept because QProcess reports a process id of 0 once the process has ended.
    m_pid = m_process.processId();
    return true;
}

bool App::isRunning()
{
    // QProcess learns of an exit through the event loop, so without this a caller polling in a
    // tight loop could keep seeing a stale state.
    QCoreApplication::processEvents();
    return m_process.state() != QProcess::NotRunning;
}

QList<XWindow> App::clientWindows() const
{
    return m_server.clientWindowsOfPid(m_pid);
}

XWindow App::waitForWindow(int timeoutMs, bool requireShape)
{
    XWindow found = 0;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            // A program that has exited will show no window, so the wait ends early and the result
            // stays 0.
            if (m_process.state() == QProcess::NotRunning)
                return true;
            for (const XWindow w : clientWindows()) {
                // With requireShape, a window that exists but has no bounding shape yet is passed
                // over and looked at again on the next poll.
                if (!requireShape || m_server.isBoundingShaped(w)) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        timeoutMs));
    return found;
}

int App::waitForExit(int timeoutMs)
{
    // -1 stands for a timeout as well as a crash; crashed() tells them apart. After a timeout the
    // program is still running.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs))
        return -1;
    drain();
    return crashed() ? -1 : m_process.exitCode();
}

bool App::crashed() const
{
    return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::CrashExit;
}

void App::drain()
{
    // Reading empties QProcess's buffers, so the output is appended to members and the text
    // methods return everything since the start.
    m_stderr += m_process.readAllStandardError();
    m_stdout += m_process.readAllStandardOutput();
}

QString App::stderrText()
{
    QCoreApplication::processEvents();
    drain();
    return QString::fromLocal8Bit(m_stderr);
}

QString App::stdoutText()
{
    QCoreApplication::processEvents();
    drain();
    return QString::fromLocal8Bit(m_stdout);
}

void App::kill()
{
    // Makes the call harmless for a program that never started or has already ended, as the
    // destructor calls it in every case.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(3000);
}

// ---------------------------------------------------------------------------
// WindowBeneath

WindowBeneath::WindowBeneath(XServer &server, const QRect &rootRect, QRgb colour)
    : m_server(server)
    , m_connection(server.displayName())
    , m_rect(rootRect)
    , m_colour(colour)
{
    Display *d = m_connection.display();
    // With no connection no window is created; show() then returns false.
    if (d == nullptr)
        return;
    const int screen = DefaultScreen(d);

    // The colour as the default visual holds it: XAllocColor converts it.
    XColor background{};
    // Widens 8 bits to the 16 that XColor uses, with both ends exact: 255 * 257 = 65535, and 0x20
    // becomes 0x2020.
    background.red = static_cast<unsigned short>(qRed(colour) * 257);
    background.green = static_cast<unsigned short>(qGreen(colour) * 257);
    background.blue = static_cast<unsigned short>(qBlue(colour) * 257);
    XAllocColor(d, DefaultColormap(d, screen), &background);

    XSetWindowAttributes attributes{};
    attributes.background_pixel = background.pixel;
    attributes.event_mask = ButtonPressMask | KeyPressMask | StructureNotifyMask;
    m_window = XCreateWindow(d, RootWindow(d, screen), rootRect.x(), rootRect.y(),
                             static_cast<unsigned int>(rootRect.width()), static_cast<unsigned int>(rootRect.height()),
                             0, CopyFromParent, InputOutput, nullptr, CWBackPixel | CWEventMask, &attributes);

    // Placed where asked (a user-given position) and without decorations,
    // so that a window manager puts the client exactly on rootRect.
    XSizeHints hints{};
    hints.flags = USPosition | USSize | PPosition | PSize;
    hints.x = rootRect.x();
    hints.y = rootRect.y();
    hints.width = rootRect.width();
    hints.height = rootRect.height();
    XSetWMNormalHints(d, m_window, &hints);
    XWMHints wmHints{};
    wmHints.flags = InputHint;
    wmHints.input = True;
    XSetWMHints(d, m_window, &wmHints);
    XStoreName(d, m_window, "window beneath");
    // Xlib takes properties of format 32 as an array of long, even where a long has 64 bits, so
    // the element type must stay long.
    const long motifHints[5] = {2 /* decorations field valid */, 0, 0 /* no decorations */, 0, 0};
    const Atom motif = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    XChangeProperty(d, m_window, motif, motif, 32, PropModeReplace, reinterpret_cast<const unsigned char *>(motifHints),
                    5);
    // The window id is also used over the server's other connections, so the window must exist
    // there before the constructor returns.
    m_connection.sync();
}

WindowBeneath::~WindowBeneath()
{
    if (m_connection.isOpen())
        XDestroyWindow(m_connection.display(), m_window);
}

bool WindowBeneath::show(int timeoutMs)
{
    if (!m_connection.isOpen())
        return false;
    XMapRaised(m_connection.display(), m_window);
    m_connection.sync();
    // A tiling manager lays the window over its workspace instead.
    const WindowManagerKind *manager = findWindowManager(m_server.windowManagerName());
    // Under such a manager rootRect is not honoured, so being viewable is all that can be waited
    // for.
    const bool tiled = manager != nullptr && manager->policy.tilesOrdinaryWindows;
    return QTest::qWaitFor(
        [&] { return m_server.isViewable(m_window) && (tiled || m_server.geometry(m_window) == m_rect); }, timeoutMs);
}

bool WindowBeneath::stackBelow(XWindow sibling)
{
    Display *d = m_connection.display();
    XWindowChanges changes{};
    changes.sibling = sibling;
    changes.stack_mode = Below;
    // Goes straight to the server with no window manager; with one, the
    // request is redirected or, for a client in another frame, sent to the
    // manager as a synthetic request.
    // A window manager raises a window on the press of a click that reached
    // it; a restack sent before it got round to that is undone by it. Ask
    // again until the server shows the order asked for.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Each attempt waits up to a second, so a refusal is reported after about five.
        XReconfigureWMWindow(d, m_window, DefaultScreen(d), CWSibling | CWStackMode, &changes);
        m_connection.sync();
        if (QTest::qWaitFor([&] { return m_server.isAbove(sibling, m_window); }, 1000))
            return true;
    }
    return false;
}

void WindowBeneath::raise()
{
    XRaiseWindow(m_connection.display(), m_window);
    m_connection.sync();
}

void WindowBeneath::focus()
{
    XSetInputFocus(m_connection.display(), m_window, RevertToParent, CurrentTime);
    m_connection.sync();
}

void WindowBeneath::drain()
{
    Display *d = m_connection.display();
    if (d == nullptr)
        return;
    // Brings in the events the server has already sent, so that the loop below sees them all.
    m_connection.sync();
    while (XPending(d) > 0) {
        XEvent event{};
        XNextEvent(d, &event);
        switch (event.type) {
        case ButtonPress:
            if (event.xbutton.window == m_window)
                m_presses.append({static_cast<int>(event.xbutton.button), QPoint(event.xbutton.x, event.xbutton.y),
                                  QPoint(event.xbutton.x_root, event.xbutton.y_root)});
            break;
        case KeyPress: {
            char buffer[32] = {};
            KeySym keysym = NoSymbol;
            const int length = XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
            // Shift, Control and the like are left out, so a shifted letter is recorded as one
            // key.
            if (!IsModifierKey(keysym))
                m_keys.append({keysym, QString::fromLocal8Bit(buffer, length)});
            break;
        }
        case MappingNotify:
            // Xlib caches the keyboard mapping; without the refresh, later key presses would be
            // looked up in the old one.
            XRefreshKeyboardMapping(&event.xmapping);
            break;
        default:
            break;
        }
    }
}

QList<WindowBeneath::Press> WindowBeneath::presses()
{
    drain();
    // The list is never cleared here, so each call returns all presses so far, not just the new
    // ones.
    return m_presses;
}

QList<WindowBeneath::Key> WindowBeneath::keys()
{
    drain();
    return m_keys;
}

} // namespace e2e
