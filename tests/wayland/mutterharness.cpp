/*
 * Boots a headless mutter on its own D-Bus bus inside a temporary directory and lets a test drive
 * it over two channels: RemoteDesktop calls for pointer input, and an Xlib connection for looking
 * at Xwayland's windows. start() has to succeed before the other methods are used, because it
 * fills in the display, bus address and session path they depend on. A click travels from
 * callSession() through mutter to the underlay, which prints a line on its stdout; readUnderlay()
 * turns that line into an entry of m_presses, where the click checks look for it. Pointer moves
 * are relative, so m_pointer must keep matching the compositor's real position. stop() takes
 * everything down again, the session's clients before mutter itself.
 */
#include "mutterharness.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/shape.h>

#include <csignal>
#include <unistd.h>

namespace wl {

namespace {

constexpr int kPollIntervalMs = 5;
// Each of the five long waits in start() gets this budget afresh, so a start that is slow at every
// stage can run for up to about five minutes before it fails.
constexpr int kStartTimeoutMs = 60000;
// Far enough to pin the pointer in the output's top-left corner from anywhere.
constexpr double kToCorner = -10000.0;
// RemoteDesktop takes evdev button codes (0x110 here), not X button numbers, where the left button
// is 1.
constexpr int kLeftButton = 272; // BTN_LEFT
// Serves both as the bus name of the service and as the interface that holds CreateSession.
constexpr auto kRemoteDesktop = "org.gnome.Mutter.RemoteDesktop";
constexpr auto kRemoteDesktopPath = "/org/gnome/Mutter/RemoteDesktop";
constexpr auto kSessionInterface = "org.gnome.Mutter.RemoteDesktop.Session";

// Xlib's default handler ends the process on any protocol error. Windows can vanish between being
// listed and being queried, so errors are swallowed here and the callers look at the return value
// of each request instead.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

// The condition may itself call waitUntil(), as the click loop in start() does. The timeout is not
// a hard limit: a slow `done` is left to finish first.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // QProcess learns of new child output and of a child's exit through the event loop.
        // Without this, conditions on state() or on the underlay's output would not change while
        // we wait.
        QCoreApplication::processEvents();
        if (done())
            return true;
        // Checked after done(), so even a timeout of 0 evaluates the condition once.
        if (timer.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(kPollIntervalMs);
    }
}

MutterSession::MutterSession() = default;

// The group must be gone before the members are destroyed: QProcess would end just its direct
// child, dbus-run-session, and m_dir deletes the directory the session runs in.
MutterSession::~MutterSession()
{
    stop();
}

// Each step tests its own state first, so this also works after a start() that gave up half way.
// The X connection is closed while Xwayland still runs, because Xlib ends the process when it
// finds a connection broken.
void MutterSession::stop()
{
    if (m_display) {
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
    if (!m_busName.isEmpty())
        QDBusConnection::disconnectFromBus(m_busName);
    // The underlay was started directly by us and is not in mutter's process group, so the group
    // signal below would miss it.
    if (m_underlay.state() != QProcess::NotRunning) {
        m_underlay.kill();
        m_underlay.waitForFinished(5000);
    }
    // A negative pid addresses a whole process group. The group's id equals the pid of
    // dbus-run-session because the child modifier in start() made that process a group leader.
    if (m_mutter.state() != QProcess::NotRunning) {
        // The bus, mutter, its Xwayland and the command share one group.
        const auto group = -static_cast<pid_t>(m_mutter.processId());
        ::kill(group, SIGTERM);
        // SIGTERM leaves ten seconds for an orderly exit; after that the whole group is killed.
        // The second wait reaps the direct child.
        if (!m_mutter.waitForFinished(10000)) {
            ::kill(group, SIGKILL);
            m_mutter.waitForFinished(5000);
        }
    }
}

// Goes through stages that each need the one before: private directories, mutter, X connection,
// bus connection, remote desktop session, underlay, and finally a click that arrives. A failure
// returns at once and leaves what already runs to the destructor, so log() can still be read.
QString MutterSession::start(const QString &underlayPath)
{
    for (const char *program : {"mutter", "dbus-run-session", "Xwayland"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return QStringLiteral("skip: %1 is not installed").arg(QLatin1String(program));
    }

    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid())
        return QStringLiteral("cannot make a temporary directory");
    const QString runtime = m_dir->filePath(QStringLiteral("run"));
    const QString home = m_dir->filePath(QStringLiteral("home"));
    QDir().mkpath(runtime);
    QDir().mkpath(home);
    // The XDG base directory specification wants the runtime directory accessible to its owner
    // alone, which is mode 0700.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString envFile = m_dir->filePath(QStringLiteral("session.env"));
    // The process id keeps test programs that run side by side apart: pid 4711 gives
    // overlay-test-4711. The name of the bus connection is built from this one.
    m_wayland = QStringLiteral("overlay-test-%1").arg(QCoreApplication::applicationPid());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These would point the session at the desktop the test was started from. Removing DISPLAY and
    // the bus address also matters for the check further down: a value found in the session's
    // report can then only have been set inside the session.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY",
                             "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP"})
        env.remove(QString::fromLatin1(name));
    // Settings, data and caches all land in the temporary directory, so the user's own
    // configuration neither influences the run nor is changed by it.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    // The memory backend starts from the schema defaults and writes nothing to disk.
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    m_mutter.setProcessEnvironment(env);
    // Standard error stays in its own buffer for log(), while standard output is discarded.
    m_mutter.setProcessChannelMode(QProcess::SeparateChannels);
    m_mutter.setStandardOutputFile(QProcess::nullDevice());
    // Runs in the child between fork and exec. The new group lets stop() reach every process of
    // the session with one signal, without hitting the test process itself.
    m_mutter.setChildProcessModifier([] { ::setpgid(0, 0); });
    // mutter runs the command once its displays are up and ends the session
    // when it ends; the command reports the session's environment and then
    // lives as long as this process does, crashed or not.
    const QString command = QStringLiteral("env > '%1.part' && mv '%1.part' '%1' && exec tail --pid=%2 -f /dev/null")
                                .arg(envFile)
                                .arg(QCoreApplication::applicationPid());
    // The first "--" ends the options of dbus-run-session and the second one those of mutter; what
    // follows is the command mutter runs. The monitor argument becomes 1024x768.
    m_mutter.start(QStringLiteral("dbus-run-session"),
                   {QStringLiteral("--"), QStringLiteral("mutter"), QStringLiteral("--headless"),
                    QStringLiteral("--wayland"), QStringLiteral("--virtual-monitor"),
                    QStringLiteral("%1x%2").arg(kOutput.width()).arg(kOutput.height()),
                    QStringLiteral("--wayland-display=%1").arg(m_wayland), QStringLiteral("--"), QStringLiteral("sh"),
                    QStringLiteral("-c"), command});
    if (!m_mutter.waitForStarted(10000))
        return QStringLiteral("cannot start dbus-run-session: %1").arg(m_mutter.errorString());
    // A mutter that exits early ends the wait at once instead of using up the minute; whether the
    // file exists then tells success from failure.
    if (!waitUntil([&] { return QFile::exists(envFile) || m_mutter.state() == QProcess::NotRunning; }, kStartTimeoutMs)
        || !QFile::exists(envFile))
        return QStringLiteral("mutter did not start its session:\n%1").arg(log());

    QFile f(envFile);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1").arg(envFile);
    for (const QByteArray &line : f.readAll().split('\n')) {
        // Splits at the first '=' only, since values may contain more of them:
        // DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/x keeps unix:path=/tmp/x as its value. Lines
        // without any '=', such as the tail of a multi-line value, are skipped.
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray name = line.left(eq);
        const QString value = QString::fromLocal8Bit(line.mid(eq + 1));
        if (name == "DISPLAY")
            m_xDisplay = value;
        else if (name == "XAUTHORITY")
            m_xAuthority = value;
        else if (name == "DBUS_SESSION_BUS_ADDRESS")
            m_busAddress = value;
    }
    // An empty XAUTHORITY is let through, as a server may run without an authority file; the other
    // two are indispensable.
    if (m_xDisplay.isEmpty() || m_busAddress.isEmpty())
        return QStringLiteral("the session has no X display or no bus:\n%1").arg(log());

    // Xlib takes the authority file from the environment.
    qputenv("XAUTHORITY", m_xAuthority.toLocal8Bit());
    // mutter may run the command before Xwayland takes connections.
    waitUntil(
        [&] {
            // A failed attempt returns null and leaves nothing to free, so it can simply be
            // repeated.
            m_display = XOpenDisplay(m_xDisplay.toLocal8Bit().constData());
            return m_display != nullptr || m_mutter.state() == QProcess::NotRunning;
        },
        kStartTimeoutMs);
    if (!m_display)
        return QStringLiteral("cannot open Xwayland's display %1 (authority %2)\n%3")
            .arg(m_xDisplay, m_xAuthority, log());
    // The handler applies to the whole process, not just to this display, so other Xlib
    // connections in the test program are affected as well.
    XSetErrorHandler(ignoreErrors);
    int damageError = 0;
    // The server assigns extension event numbers at run time. damaged() adds XDamageNotify to this
    // base to recognise its events; the error base is required by the call but not used.
    if (!XDamageQueryExtension(m_display, &m_damageEventBase, &damageError))
        return QStringLiteral("Xwayland has no DAMAGE extension");

    m_busName = QStringLiteral("mutter-session-%1").arg(m_wayland);
    // A named connection to the private address, since QDBusConnection::sessionBus() would follow
    // this process's own environment. callSession() and stop() find it again by m_busName.
    QDBusConnection bus = QDBusConnection::connectToBus(m_busAddress, m_busName);
    if (!bus.isConnected())
        return QStringLiteral("cannot connect to the session bus: %1").arg(bus.lastError().message());
    // The service appears a little after the displays.
    QDBusMessage reply;
    // An error reply means "not yet" here. The last reply is kept, so its message can be reported
    // if the time runs out.
    waitUntil(
        [&] {
            reply = bus.call(
                QDBusMessage::createMethodCall(QLatin1String(kRemoteDesktop), QLatin1String(kRemoteDesktopPath),
                                               QLatin1String(kRemoteDesktop), QStringLiteral("CreateSession")));
            return reply.type() == QDBusMessage::ReplyMessage;
        },
        kStartTimeoutMs);
    // constFirst() must not be called on an empty list, hence the second test.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QStringLiteral("no remote desktop session: %1").arg(reply.errorMessage());
    m_sessionPath = qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
    if (!callSession("Start", {}))
        return QStringLiteral("cannot start the remote desktop session: %1").arg(m_dbusError);
    // The compositor stops the pointer at the output's edge, so this ends at (0,0) wherever it was
    // before. From then on the position is known: a first move to (1014,10) is sent as the step
    // (1014,10).
    if (!callSession("NotifyPointerMotionRelative", {kToCorner, kToCorner}))
        return QStringLiteral("no pointer motion: %1").arg(m_dbusError);
    m_pointer = QPoint(0, 0);

    // Built from the environment without DISPLAY, and with the platform forced to wayland, so the
    // underlay cannot end up as an X11 window. WAYLAND_DISPLAY is a socket name that is looked up
    // in XDG_RUNTIME_DIR, which this copy carries too.
    QProcessEnvironment uenv = env;
    uenv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    uenv.insert(QStringLiteral("WAYLAND_DISPLAY"), m_wayland);
    uenv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    m_underlay.setProcessEnvironment(uenv);
    m_underlay.start(underlayPath, {});
    if (!m_underlay.waitForStarted(10000))
        return QStringLiteral("cannot start the underlay: %1").arg(m_underlay.errorString());
    // The underlay reports its size in a "ready" line. Any size other than the output's keeps the
    // wait going, because an uncovered strip would swallow clicks without a report.
    if (!waitUntil(
            [&] {
                readUnderlay();
                return m_underlaySize == kOutput || m_underlay.state() == QProcess::NotRunning;
            },
            kStartTimeoutMs)
        || m_underlaySize != kOutput)
        return QStringLiteral("the underlay did not fill the output:\n%1").arg(log());

    // mutter gives the new window the pointer only on motion over it: move
    // between two places and click until a press lands.
    const QPoint probe(kOutput.width() - 10, 10);
    // The target alternates between x = 1014 and x = 1015. With one fixed target the second round
    // would produce no motion, as movePointer() sends nothing for a zero step.
    int wiggle = 0;
    const bool landed = waitUntil(
        [&] {
            const QPoint at = probe + QPoint(wiggle, 0);
            wiggle = 1 - wiggle;
            click(at);
            // Looks through all presses so far, so one that arrives late from an earlier round at
            // the same place counts too. The presses collected here stay in m_presses.
            return waitUntil([&] { return underlayPresses().contains(at); }, 300);
        },
        kStartTimeoutMs);
    if (!landed)
        return QStringLiteral("clicks do not reach the underlay: %1\n%2").arg(m_dbusError, log());
    return {};
}

// Reading empties the process buffers, so text returned by one call does not show up in the next.
// That change of state is why a const method needs the cast.
QString MutterSession::log() const
{
    auto *self = const_cast<MutterSession *>(this);
    return QString::fromLocal8Bit(self->m_mutter.readAllStandardError() + self->m_underlay.readAllStandardError());
}

// Builds on mutter's environment and thus shares its private home. WAYLAND_DISPLAY stays unset and
// the Qt platform is forced to xcb; the fixed locale keeps the program's messages the same on
// every machine.
QProcessEnvironment MutterSession::x11Environment() const
{
    QProcessEnvironment env = m_mutter.processEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_xDisplay);
    env.insert(QStringLiteral("XAUTHORITY"), m_xAuthority);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

// Blocks until mutter answers. On failure the method name and message go to m_dbusError, which a
// later success does not clear, so it is meaningful only right after a false result.
bool MutterSession::callSession(const char *method, const QList<QVariant> &args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kRemoteDesktop), m_sessionPath,
                                                       QLatin1String(kSessionInterface), QLatin1String(method));
    // The D-Bus signature follows from the C++ types in the list: coordinates must be passed as
    // double, the button as int and its state as bool, or the call will not match the method.
    call.setArguments(args);
    const QDBusMessage reply = QDBusConnection(m_busName).call(call);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_dbusError = QStringLiteral("%1: %2").arg(QLatin1String(method), reply.errorMessage());
        return false;
    }
    return true;
}

// Sends the difference to the tracked position: from (1014,10) to (100,50) that is (-914,40). A
// target outside the output would be clamped by mutter and leave m_pointer wrong for every later
// move.
bool MutterSession::movePointer(QPoint to)
{
    const QPoint d = to - m_pointer;
    if (d.isNull())
        return true;
    if (!callSession("NotifyPointerMotionRelative", {double(d.x()), double(d.y())}))
        return false;
    // Updated only after mutter accepted the step, so a failed call leaves the tracked position as
    // it was.
    m_pointer = to;
    return true;
}

// Presses wherever the pointer is. The button stays down until releaseButton(), so moves in
// between form a drag.
bool MutterSession::pressButton()
{
    return callSession("NotifyPointerButton", {kLeftButton, true});
}

bool MutterSession::releaseButton()
{
    return callSession("NotifyPointerButton", {kLeftButton, false});
}

// Stops at the first call that fails. True means that mutter accepted all the calls, not that some
// window has received the click yet.
bool MutterSession::click(QPoint at)
{
    return movePointer(at) && pressButton() && releaseButton();
}

// Output arrives in arbitrary pieces, so an unfinished line waits in m_underlayOut for its rest:
// "press 10 2" followed by "0" and a newline gives the press (10,20). Complete lines of any other
// form are dropped.
void MutterSession::readUnderlay()
{
    m_underlayOut += m_underlay.readAllStandardOutput();
    for (qsizetype nl = m_underlayOut.indexOf('\n'); nl >= 0; nl = m_underlayOut.indexOf('\n')) {
        const QList<QByteArray> words = m_underlayOut.left(nl).split(' ');
        m_underlayOut.remove(0, nl + 1);
        if (words.size() == 3 && words[0] == "press")
            m_presses.append(QPoint(words[1].toInt(), words[2].toInt()));
        else if (words.size() == 3 && words[0] == "ready")
            m_underlaySize = QSize(words[1].toInt(), words[2].toInt());
    }
}

QList<QPoint> MutterSession::underlayPresses()
{
    readUnderlay();
    return m_presses;
}

// Say two presses are known, so `before` is 2. If the click gets through, the new entries are `at`
// at index 2 and `probe` at 3, and the search finds `at`. If an X window took it, `probe` itself
// sits at 2 and the search range is empty. The two points must differ, or the first press would be
// taken for the probe.
std::optional<bool> MutterSession::clickReachesUnderlay(QPoint at, QPoint probe)
{
    const qsizetype before = underlayPresses().size();
    if (!click(at) || !click(probe))
        return std::nullopt;
    qsizetype probeIndex = -1;
    waitUntil([&] {
        const QList<QPoint> presses = underlayPresses();
        for (qsizetype i = before; i < presses.size(); ++i) {
            if (presses[i] == probe) {
                probeIndex = i;
                return true;
            }
        }
        return false;
    });
    if (probeIndex < 0)
        return std::nullopt;
    // The index is still valid in this fresh copy because m_presses only grows at its end.
    const QList<QPoint> presses = underlayPresses();
    for (qsizetype i = before; i < probeIndex; ++i) {
        if (presses[i] == at)
            return true;
    }
    return false;
}

XWindow MutterSession::root() const
{
    return XDefaultRootWindow(m_display);
}

// Relies on the _NET_WM_PID property that clients set on their own windows; a window without it is
// not found. The X server lists children from the bottom of the stack up, so with several matches
// the lowest branch wins.
XWindow MutterSession::windowOfPid(qint64 pid) const
{
    const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, root(), &rootReturn, &parent, &children, &count))
        return 0;
    XWindow found = 0;
    // mutter gives undecorated windows no frame, but look one level down too.
    for (unsigned int i = 0; i < count && !found; ++i) {
        QList<Window> candidates{children[i]};
        Window r2 = 0, p2 = 0, *grand = nullptr;
        unsigned int n2 = 0;
        // Fails if the window has gone since it was listed. It then stays the sole candidate and
        // is dropped by the attribute query below.
        if (XQueryTree(m_display, children[i], &r2, &p2, &grand, &n2)) {
            for (unsigned int j = 0; j < n2; ++j)
                candidates.append(grand[j]);
            if (grand)
                XFree(grand);
        }
        for (Window w : candidates) {
            XWindowAttributes a{};
            if (!XGetWindowAttributes(m_display, w, &a) || a.map_state != IsViewable)
                continue;
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char *data = nullptr;
            if (XGetWindowProperty(m_display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                                   &data)
                    == Success
                && data) {
                // Xlib hands out format 32 data as an array of C longs, which are 8 bytes wide on
                // 64-bit systems, so reading it through a 32-bit pointer type would be wrong.
                if (format == 32 && items == 1 && static_cast<qint64>(*reinterpret_cast<unsigned long *>(data)) == pid)
                    found = w;
                XFree(data);
            }
            if (found)
                break;
        }
    }
    if (children)
        XFree(children);
    return found;
}

QRect MutterSession::geometry(XWindow w) const
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(m_display, w, &a))
        return {};
    int x = 0, y = 0;
    Window child = 0;
    // The position in the attributes is relative to the parent, which may be a frame, so the
    // window's own origin is translated to root coordinates instead.
    XTranslateCoordinates(m_display, w, root(), 0, 0, &x, &y, &child);
    return QRect(x, y, a.width, a.height);
}

bool MutterSession::isBoundingShaped(XWindow w) const
{
    Bool bounding = False, clip = False;
    int xb = 0, yb = 0, xc = 0, yc = 0;
    unsigned int wb = 0, hb = 0, wc = 0, hc = 0;
    if (!XShapeQueryExtents(m_display, w, &bounding, &xb, &yb, &wb, &hb, &clip, &xc, &yc, &wc, &hc))
        return false;
    return bounding;
}

// Rectangles are in window coordinates. A window with no shape set yields its default region, the
// full rectangle, so isBoundingShaped() is needed to tell the two apart. A failed query gives an
// empty region.
QRegion MutterSession::boundingShape(XWindow w) const
{
    int count = 0, ordering = 0;
    XRectangle *rects = XShapeGetRectangles(m_display, w, ShapeBounding, &count, &ordering);
    QRegion region;
    for (int i = 0; i < count; ++i)
        region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    if (rects)
        XFree(rects);
    return region;
}

bool MutterSession::isManaged(XWindow w) const
{
    const Atom wmState = XInternAtom(m_display, "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    // The property's type is the atom WM_STATE itself, hence its double use here. An iconified or
    // withdrawn window does not count as managed.
    if (XGetWindowProperty(m_display, w, wmState, 0, 2, False, wmState, &type, &format, &items, &after, &data)
            != Success
        || !data)
        return false;
    const bool normal = format == 32 && items >= 1 && *reinterpret_cast<unsigned long *>(data) == NormalState;
    XFree(data);
    return normal;
}

// Reads at most 64 states. A window without the property gives an empty list, the same as a failed
// query.
QStringList MutterSession::netWmState(XWindow w) const
{
    const Atom state = XInternAtom(m_display, "_NET_WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    QStringList names;
    if (XGetWindowProperty(m_display, w, state, 0, 64, False, XA_ATOM, &type, &format, &items, &after, &data) != Success
        || !data)
        return names;
    const auto *atoms = reinterpret_cast<const Atom *>(data);
    for (unsigned long i = 0; i < items; ++i) {
        char *name = XGetAtomName(m_display, atoms[i]);
        if (name) {
            names.append(QString::fromLatin1(name));
            XFree(name);
        }
    }
    XFree(data);
    return names;
}

// The mask drops the alpha or padding byte. A failed read, for instance of a position outside the
// window, returns 0 and looks the same as black.
unsigned int MutterSession::pixel(XWindow w, QPoint windowPos) const
{
    XImage *image = XGetImage(m_display, w, windowPos.x(), windowPos.y(), 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    const unsigned int value = static_cast<unsigned int>(XGetPixel(image, 0, 0)) & 0xffffffu;
    XDestroyImage(image);
    return value;
}

QPair<QPoint, XWindow> MutterSession::xPointer() const
{
    Window rootReturn = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(m_display, root(), &rootReturn, &child, &rx, &ry, &wx, &wy, &mask);
    return {QPoint(rx, ry), child};
}

// For a mapped window, EWMH has clients ask the window manager through a message to the root
// window rather than write the property themselves. The zeroed l[2] means there is no second state
// to change. On return the server has the message but mutter may not have acted on it yet;
// netWmState() shows when it has.
void MutterSession::setKeepAbove(XWindow w)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(m_display, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1; // add
    e.xclient.data.l[1] = static_cast<long>(XInternAtom(m_display, "_NET_WM_STATE_ABOVE", False));
    e.xclient.data.l[3] = 2; // from a pager, as the window menu's "Always on Top"
    XSendEvent(m_display, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(m_display, False);
}

void MutterSession::expose(XWindow w)
{
    // A width and height of 0 reach to the window's edges, and the last argument asks for the
    // Expose events.
    XClearArea(m_display, w, 0, 0, 0, 0, True);
    XSync(m_display, False);
}

void MutterSession::sync() const
{
    XSync(m_display, False);
}

void MutterSession::watchDamage(XWindow w)
{
    if (m_damage)
        XDamageDestroy(m_display, m_damage);
    m_damageWindow = w;
    // With this report level the server sends an event when the damage goes from empty to
    // non-empty, and no more until it has been emptied again. That is why clearDamage() must run
    // before each new observation.
    m_damage = XDamageCreate(m_display, w, XDamageReportNonEmpty);
    clearDamage();
}

// The order matters: the subtraction empties the region, the sync brings in events sent up to
// then, and the loop throws them away. Draining first would let an old event pass for a new
// repaint. Needs an earlier watchDamage(), and discards other pending events as well.
void MutterSession::clearDamage()
{
    XDamageSubtract(m_display, m_damage, 0, 0);
    XSync(m_display, False);
    XEvent e;
    while (XPending(m_display))
        XNextEvent(m_display, &e);
    m_damaged = false;
}

// The result sticks: events are consumed while reading, so m_damaged remembers a repaint until
// clearDamage() resets it.
bool MutterSession::damaged()
{
    while (XPending(m_display)) {
        XEvent e;
        XNextEvent(m_display, &e);
        if (e.type == m_damageEventBase + XDamageNotify)
            m_damaged = true;
    }
    return m_damaged;
}

bool MutterSession::waitForDamage(int timeoutMs)
{
    return waitUntil([&] { return damaged(); }, timeoutMs);
}

} // namespace wl
