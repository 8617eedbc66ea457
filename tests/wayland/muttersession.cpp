/*
 * Brings up a headless mutter with Xwayland on a private bus, puts the underlay on its output, and
 * offers pointer input, stacking, expose and damage requests to tests. start() must have succeeded
 * before the rest is called, since the X methods use m_x and the pointer methods use m_sessionPath
 * without checking them. Input goes out as relative RemoteDesktop steps measured from m_pointer,
 * while X requests share the one connection owned by m_x. Damage events from that connection are
 * folded into m_damaged, which clearDamage() resets.
 */
#include "muttersession.h"

#include "displayserver.h"
#include "harnesscommon.h"
#include "xcbreply.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace e2e {

namespace {

// Applies to each stage of start() separately, not to the start as a whole.
constexpr int kStartTimeoutMs = 60000;
// A wait inside a wait that retries: short, as its caller tries again.
constexpr int kRetryWaitMs = 300;
// Far enough to pin the pointer in the output's top-left corner from anywhere.
constexpr double kToCorner = -10000.0;
constexpr int kLeftButton = 272; // BTN_LEFT
constexpr auto kRemoteDesktop = "org.gnome.Mutter.RemoteDesktop";
constexpr auto kRemoteDesktopPath = "/org/gnome/Mutter/RemoteDesktop";
constexpr auto kSessionInterface = "org.gnome.Mutter.RemoteDesktop.Session";

// The damage, expose and stacking requests go through Xlib; a window gone
// meanwhile is no error for them.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

// Nothing runs until start(). The size given here becomes mutter's virtual monitor and is also
// passed to the underlay.
MutterSession::MutterSession(QSize screen)
    : m_screen(screen)
{ }
MutterSession::~MutterSession()
{
    stop();
}

// Usable after a partial start as well. The X connection, the bus connection and the underlay all
// depend on mutter's session, so they go first and mutter last.
void MutterSession::stop()
{
    // The raw pointer handed over in start() is withdrawn before m_x destroys the connection
    // behind it.
    attach(nullptr);
    m_x.reset();
    if (!m_busName.isEmpty())
        QDBusConnection::disconnectFromBus(m_busName);
    m_underlay.stop();
    // The child made itself a group leader, so its pid is also the group's id, and the negated
    // value signals all members at once.
    if (m_mutter.state() != QProcess::NotRunning) {
        // The bus, mutter, its Xwayland and the command share one group.
        const auto group = -static_cast<pid_t>(m_mutter.processId());
        ::kill(group, SIGTERM);
        // The group gets ten seconds to end by itself before it is killed.
        if (!m_mutter.waitForFinished(10000)) {
            ::kill(group, SIGKILL);
            m_mutter.waitForFinished(5000);
        }
    }
}

// Returns an empty string on success, a text with kSkipPrefix when a program is missing, and
// otherwise the reason for the failure. Nothing is torn down on failure; the destructor does that,
// so log() remains usable.
QString MutterSession::start(const QString &underlayPath)
{
    for (const char *program : {"mutter", "dbus-run-session", "Xwayland"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return QLatin1String(kSkipPrefix) + QStringLiteral("%1 is not installed").arg(QLatin1String(program));
    }

    // Comes before the directories and processes are made, so an error here leaves nothing behind.
    if (QString error; !ensureX11SocketDirectory(&error))
        return error;
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid())
        return QStringLiteral("cannot make a temporary directory");
    const QString runtime = m_dir->filePath(QStringLiteral("run"));
    const QString home = m_dir->filePath(QStringLiteral("home"));
    QDir().mkpath(runtime);
    QDir().mkpath(home);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString envFile = m_dir->filePath(QStringLiteral("session.env"));
    // Contains the process id so that test programs running at the same time do not collide; the
    // bus connection's name is derived from it.
    m_wayland = QStringLiteral("overlay-test-%1").arg(QCoreApplication::applicationPid());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Takes away all links to the desktop the test runs on. Otherwise the host's DISPLAY could
    // appear in the session's report below and be taken for Xwayland's.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY",
                             "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    // Keeps settings in memory, so mutter starts from schema defaults and stores nothing.
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    m_mutter.setProcessEnvironment(env);
    m_mutter.setProcessChannelMode(QProcess::SeparateChannels);
    m_mutter.setStandardOutputFile(QProcess::nullDevice());
    m_mutter.setChildProcessModifier([] { ::setpgid(0, 0); });
    // mutter runs the command once its displays are up and ends the session
    // when it ends; the command reports the session's environment and then
    // lives as long as this process does, crashed or not.
    const QString command = QStringLiteral("env > '%1.part' && mv '%1.part' '%1' && exec tail --pid=%2 -f /dev/null")
                                .arg(envFile)
                                .arg(QCoreApplication::applicationPid());
    m_mutter.start(QStringLiteral("dbus-run-session"),
                   {QStringLiteral("--"), QStringLiteral("mutter"), QStringLiteral("--headless"),
                    QStringLiteral("--wayland"), QStringLiteral("--virtual-monitor"),
                    QStringLiteral("%1x%2").arg(m_screen.width()).arg(m_screen.height()),
                    QStringLiteral("--wayland-display=%1").arg(m_wayland), QStringLiteral("--"), QStringLiteral("sh"),
                    QStringLiteral("-c"), command});
    if (!m_mutter.waitForStarted(10000))
        return QStringLiteral("cannot start dbus-run-session: %1").arg(m_mutter.errorString());
    // Watching the process state too avoids waiting a full minute for a mutter that has already
    // exited.
    if (!waitForState([&] { return QFile::exists(envFile) || m_mutter.state() == QProcess::NotRunning; },
                      kStartTimeoutMs)
        || !QFile::exists(envFile))
        return QStringLiteral("mutter did not start its session:\n%1").arg(log());

    QFile f(envFile);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1").arg(envFile);
    for (const QByteArray &line : f.readAll().split('\n')) {
        // The first '=' ends the name, so a value such as unix:path=/tmp/x keeps its own.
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
    if (m_xDisplay.isEmpty() || m_busAddress.isEmpty())
        return QStringLiteral("the session has no X display or no bus:\n%1").arg(log());

    // Xlib takes the authority file from the environment.
    qputenv("XAUTHORITY", m_xAuthority.toLocal8Bit());
    // mutter may run the command before Xwayland takes connections.
    waitForState(
        [&] {
            // Each try replaces the connection object of the one before, so a failed attempt does
            // not linger.
            m_x = std::make_unique<XConnection>(m_xDisplay);
            return m_x->isOpen() || m_mutter.state() == QProcess::NotRunning;
        },
        kStartTimeoutMs);
    if (!m_x->isOpen())
        return QStringLiteral("cannot open Xwayland's display %1 (authority %2)\n%3")
            .arg(m_xDisplay, m_xAuthority, log());
    // m_x keeps the ownership; stop() has to undo this before it resets m_x.
    attach(m_x.get());
    // Set for the whole process. Xlib's default handler would exit on the first error, such as a
    // request for a window that has just closed.
    XSetErrorHandler(ignoreErrors);
    int damageError = 0;
    // Stores the event number at which the server placed the extension; damaged() needs it to
    // recognise damage events.
    if (!XDamageQueryExtension(m_x->display(), &m_damageEventBase, &damageError))
        return QStringLiteral("Xwayland has no DAMAGE extension");

    m_busName = QStringLiteral("mutter-session-%1").arg(m_wayland);
    QDBusConnection bus = QDBusConnection::connectToBus(m_busAddress, m_busName);
    if (!bus.isConnected())
        return QStringLiteral("cannot connect to the session bus: %1").arg(bus.lastError().message());
    // The service appears a little after the displays.
    QDBusMessage reply;
    waitForState(
        [&] {
            // Fails until mutter has registered the service, so error replies are retried and the
            // last one is kept for the message.
            reply = bus.call(
                QDBusMessage::createMethodCall(QLatin1String(kRemoteDesktop), QLatin1String(kRemoteDesktopPath),
                                               QLatin1String(kRemoteDesktop), QStringLiteral("CreateSession")));
            return reply.type() == QDBusMessage::ReplyMessage;
        },
        kStartTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QStringLiteral("no remote desktop session: %1").arg(reply.errorMessage());
    m_sessionPath = qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
    if (!callSession("Start", {}))
        return QStringLiteral("cannot start the remote desktop session: %1").arg(m_error);
    if (!callSession("NotifyPointerMotionRelative", {kToCorner, kToCorner}))
        return QStringLiteral("no pointer motion: %1").arg(m_error);
    // The large step above has run into the top-left corner, which makes the tracked position
    // true; all later steps build on it.
    m_pointer = QPoint(0, 0);

    // programEnvironment() reads the display, authority and bus address, so this cannot move ahead
    // of the parsing above.
    const QString underlayError = m_underlay.start(underlayPath, programEnvironment(), m_screen, kStartTimeoutMs);
    if (!underlayError.isEmpty())
        return underlayError + QLatin1Char('\n') + log();

    // mutter gives the new window the pointer only on motion over it: move
    // between two places and click until a press lands.
    const QPoint probe(m_screen.width() - 10, 10);
    // Switches the target by one pixel per round. On a 1024 wide screen that is x = 1014, then
    // 1015, then 1014 again; an unchanged target would make movePointer() send no motion at all.
    int wiggle = 0;
    const bool landed = waitForState(
        [&] {
            const QPoint at = probe + QPoint(wiggle, 0);
            wiggle = 1 - wiggle;
            click(at);
            return waitForState([&] { return underlayPresses().contains(at); }, kRetryWaitMs);
        },
        kStartTimeoutMs);
    if (!landed)
        return QStringLiteral("clicks do not reach the underlay: %1\n%2").arg(m_error, log());
    // Rounds that failed before the one that landed may have left a message behind.
    m_error.clear();
    return {};
}

// Takes mutter's stderr out of the process buffer, so a second call returns only what was written
// since.
QString MutterSession::log()
{
    return QString::fromLocal8Bit(m_mutter.readAllStandardError()) + m_underlay.errorOutput();
}

// Offers both Wayland and Xwayland, with no Qt platform forced, so a program picks its display as
// it would in a GNOME Wayland session. The two XDG variables were removed for mutter itself and
// are set here for its clients.
QProcessEnvironment MutterSession::programEnvironment() const
{
    QProcessEnvironment env = m_mutter.processEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_xDisplay);
    env.insert(QStringLiteral("XAUTHORITY"), m_xAuthority);
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_wayland);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    return env;
}

// A blocking call on the connection that start() registered under m_busName. m_error is written on
// failure and left alone on success.
bool MutterSession::callSession(const char *method, const QList<QVariant> &args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kRemoteDesktop), m_sessionPath,
                                                       QLatin1String(kSessionInterface), QLatin1String(method));
    // The variants' types decide the D-Bus signature, so callers must pass double for motion, and
    // int and bool for the button.
    call.setArguments(args);
    const QDBusMessage reply = QDBusConnection(m_busName).call(call);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_error = QStringLiteral("%1: %2").arg(QLatin1String(method), reply.errorMessage());
        return false;
    }
    return true;
}

// Mutter is sent the difference from the last known position: from (1014,10) to (1000,30) it gets
// (-14,20). A target off the screen would be clamped and put m_pointer out of step.
bool MutterSession::movePointer(QPoint screen)
{
    const QPoint d = screen - m_pointer;
    if (d.isNull())
        return true;
    if (!callSession("NotifyPointerMotionRelative", {double(d.x()), double(d.y())}))
        return false;
    // Left untouched when the call fails, so the next difference is still taken from the right
    // place.
    m_pointer = screen;
    return true;
}

bool MutterSession::pressButton()
{
    return callSession("NotifyPointerButton", {kLeftButton, true});
}

bool MutterSession::releaseButton()
{
    return callSession("NotifyPointerButton", {kLeftButton, false});
}

// A missing property gives an empty optional, which compares unequal, so an unmanaged window
// yields false, and so does an iconified one.
bool MutterSession::isManaged(XWindow w) const
{
    return cardinalProperty(w, "WM_STATE") == std::optional<quint32>(NormalState);
}

// Asks the window manager through the root window, as EWMH prescribes for mapped windows. The sync
// ensures that the server has the message, not that mutter has already restacked the window.
void MutterSession::setKeepAbove(XWindow w)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(m_x->display(), "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1; // add
    e.xclient.data.l[1] = static_cast<long>(XInternAtom(m_x->display(), "_NET_WM_STATE_ABOVE", False));
    e.xclient.data.l[3] = 2; // from a pager, as the window menu's "Always on Top"
    XSendEvent(m_x->display(), root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(m_x->display(), False);
}

void MutterSession::expose(XWindow w)
{
    // Zero width and height mean up to the window's edges; True requests Expose events for the
    // cleared area.
    XClearArea(m_x->display(), w, 0, 0, 0, 0, True);
    XSync(m_x->display(), False);
}

void MutterSession::watchDamage(XWindow w)
{
    if (m_damage)
        XDamageDestroy(m_x->display(), m_damage);
    // Reports only the change from undamaged to damaged, so further repaints stay silent until
    // clearDamage() empties the region.
    m_damage = XDamageCreate(m_x->display(), w, XDamageReportNonEmpty);
    clearDamage();
}

// Empties the region first, then syncs so that events already sent are in the queue, and only then
// drains it. In another order a stale event could be counted as a new repaint. Other event types
// pending on this connection are lost too.
void MutterSession::clearDamage()
{
    XDamageSubtract(m_x->display(), m_damage, 0, 0);
    XSync(m_x->display(), False);
    XEvent e;
    while (XPending(m_x->display()))
        XNextEvent(m_x->display(), &e);
    m_damaged = false;
}

// Events are used up as they are read, so the flag keeps the answer true for repeated calls until
// clearDamage().
bool MutterSession::damaged()
{
    while (XPending(m_x->display())) {
        XEvent e;
        XNextEvent(m_x->display(), &e);
        if (e.type == m_damageEventBase + XDamageNotify)
            m_damaged = true;
    }
    return m_damaged;
}

bool MutterSession::waitForDamage()
{
    return waitForState([&] { return damaged(); });
}

// Xwayland servers that announce this extension let X clients tell them from an ordinary X server.
// The name is sent with its length and without the terminating null; a missing reply counts as not
// present.
bool MutterSession::xwaylandHasExtension() const
{
    constexpr char kName[] = "XWAYLAND";
    const auto reply = overlay::xcbReply(m_x->xcb(), xcb_query_extension_reply,
                                         xcb_query_extension(m_x->xcb(), std::uint16_t(std::strlen(kName)), kName));
    return reply && reply->present;
}

} // namespace e2e
