/*
 * Runs a private KWin inside a temporary directory and talks to it over three channels: a Wayland
 * connection for pointer input, D-Bus for screenshots and scripts, and KWin's own log, where
 * scripts print their answers. start() brings the parts up in the order they depend on each other,
 * and input, screenshots and scripts need it to have succeeded, because they use the connections
 * it opens. The KWin major version, found before KWin is launched, decides between the virtual
 * backend and a window on a private Xvfb, and so also how a screenshot is taken. Most failures go
 * through fail(), which leaves the text that errorString() returns.
 */
#include "kwinsession.h"

#include "displayserver.h"
#include "fake-input-client-protocol.h"
#include "harnesscommon.h"
#include "xconnection.h"
#include "xstate.h"

#include <QCoreApplication>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <wayland-client.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace e2e {

namespace {

// Shared by KWin's own start, the underlay's start and the kscreen-doctor run, each of which gets
// the full minute.
constexpr int kStartTimeoutMs = 60000;
constexpr int kScreenshotTimeoutMs = 10000;
constexpr std::uint32_t kLeftButton = 272; // BTN_LEFT
constexpr std::uint32_t kPressed = 1;
constexpr std::uint32_t kReleased = 0;

// Empty when the program is not on PATH, which start() turns into a skip rather than a failure.
QString kwinProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("kwin_wayland"));
}

// KWin's major version from the Qt it is built on: KWin 5 on Qt 5, KWin 6
// on Qt 6 (running it with --version aborts without a display for its own
// platform plugin).
int kwinMajorVersion(const QString &program)
{
    QFile binary(program);
    if (!binary.open(QIODevice::ReadOnly))
        return 0;
    // The names of the linked libraries stand as plain text in the binary, so a byte search finds
    // them. The result is 0 if neither is there or the file cannot be opened, and 0 then takes the
    // same branches as KWin 5, since the callers only test for 6.
    const QByteArray bytes = binary.readAll();
    return bytes.contains("libQt6Core.so") ? 6 : bytes.contains("libQt5Core.so") ? 5 : 0;
}

// Reads a pipe to its end, polling so that the caller's event loop goes on.
QByteArray readToEnd(int fd, int timeoutMs)
{
    // The descriptor is made non-blocking, as a read on an empty pipe whose writer is still open
    // would otherwise hold up the event loop.
    QByteArray data;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    char buffer[65536];
    bool ended = false;
    const bool done = waitForState(
        [&] {
            // Each poll drains what has arrived. A read of 0 bytes is the end of the pipe; a
            // negative result, as when the pipe is empty for now, leaves `ended` false and the
            // next poll tries again.
            for (;;) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0) {
                    data.append(buffer, n);
                    continue;
                }
                ended = n == 0;
                return ended;
            }
        },
        timeoutMs);
    // A picture cut short by the timeout is dropped whole, and the size check in screenshot() then
    // rejects the empty array.
    return done && ended ? data : QByteArray();
}

} // namespace

// The client side of the Wayland connection, which m_wl owns. The header only declares its name,
// so users of the session need no Wayland headers.
struct KWinSession::Wayland {
    wl_display *display = nullptr;
    wl_registry *registry = nullptr;
    org_kde_kwin_fake_input *fakeInput = nullptr;

    // The proxies go before the display, because destroying them still uses the connection that
    // wl_display_disconnect frees. Each is tested for null, as connectFakeInput() may have stopped
    // halfway.
    ~Wayland()
    {
        if (fakeInput)
            org_kde_kwin_fake_input_destroy(fakeInput);
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_disconnect(display);
    }

    // Called once for each global KWin announces, during the first round trip in
    // connectFakeInput(); `data` is the Wayland object given to the listener. The first fake input
    // found is kept and bound at exactly version 3, even if KWin offers 4. At version 2 the
    // pointer stays null and connectFakeInput() reports it.
    static void global(void *data, wl_registry *registry, std::uint32_t name, const char *interface,
                       std::uint32_t version)
    {
        auto *self = static_cast<Wayland *>(data);
        if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && !self->fakeInput) {
            // Absolute motion came with version 3.
            if (version >= 3)
                self->fakeInput = static_cast<org_kde_kwin_fake_input *>(
                    wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 3));
        }
    }
    // libwayland calls this entry whenever a global goes away, so it has to be filled although
    // there is nothing to do.
    static void globalRemove(void *, wl_registry *, std::uint32_t) { }
    // libwayland keeps only the pointer to the listener, which therefore has to outlive the
    // registry; static storage sees to that.
    static constexpr wl_registry_listener kListener{&Wayland::global, &Wayland::globalRemove};
};

KWinSession::KWinSession(QSize screen, qreal scale)
    : m_screen(screen)
    , m_scale(scale)
{ }

// Takes the session down in the reverse direction of its dependencies: first the clients
// (underlay, fake input, D-Bus), then KWin, then the bus it is connected to, and last the Xvfb
// that holds KWin 6's window.
KWinSession::~KWinSession()
{
    m_underlay.stop();
    m_wl.reset();
    m_dbus.reset();
    // Qt keeps connections by name, and connectToBus() hands back an existing one of the same
    // name. Without this, a second session in the same process would get the connection to the bus
    // that is about to end.
    QDBusConnection::disconnectFromBus(QStringLiteral("kwin-session"));
    for (QProcess *p : {&m_kwin, &m_bus})
        stopProcess(*p);
    stopDisplayServer(&m_host);
}

// Always false, so that callers can write `return fail(...)` or `ok || fail(...)`. Methods that
// return something else call it for the message and then return their own null value.
bool KWinSession::fail(const QString &why)
{
    m_error = why;
    return false;
}

QString KWinSession::log()
{
    return kwinLog() + m_underlay.errorOutput();
}

// Reading a QProcess empties its buffer, so the text is collected here. The log only grows, which
// keeps an offset taken earlier valid; query() relies on that. In each call stderr is added before
// stdout, so the order between the two streams is not kept.
const QString &KWinSession::kwinLog()
{
    m_kwinLog += QString::fromLocal8Bit(m_kwin.readAllStandardError());
    m_kwinLog += QString::fromLocal8Bit(m_kwin.readAllStandardOutput());
    return m_kwinLog;
}

QString KWinSession::start(const QString &underlayPath)
{
    // Both programs are looked up before anything is started, so a skip leaves no process behind.
    if (kwinProgram().isEmpty())
        return QLatin1String(kSkipPrefix) + QStringLiteral("kwin_wayland is not installed (scripts/deps.sh test)");
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        return QLatin1String(kSkipPrefix) + QStringLiteral("dbus-daemon is not installed (scripts/deps.sh test)");
    if (!startCompositor())
        return m_error;
    const QString underlayError = m_underlay.start(underlayPath, programEnvironment(), m_screen, kStartTimeoutMs);
    if (!underlayError.isEmpty())
        return underlayError + QLatin1Char('\n') + log();
    // By now KWin has loaded what it loads at start.
    m_ownStartScripts = allLoadedScripts();
    m_error.clear();
    return {};
}

// Each step needs the one before: the bus address goes into KWin's environment, KWin's socket
// appears in the runtime directory, and the scale is set by a program that runs as a client of the
// finished session. On failure the processes already started are left to the destructor.
bool KWinSession::startCompositor()
{
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary directory"));
    const QString runtime = m_dir.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    // Access for the owner alone is what the XDG base directory specification demands of
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(m_dir.filePath(QStringLiteral("config")));
    // Animations off, as a user sets "Animation speed: instant": KWin 6
    // scales and fades a window in as it opens, and the pictures taken then
    // show the window neither where nor as it is.
    {
        // The end of the block closes the file and so writes it out before KWin starts and reads
        // it through XDG_CONFIG_HOME.
        QFile globals(m_dir.filePath(QStringLiteral("config/kdeglobals")));
        if (!globals.open(QIODevice::WriteOnly) || globals.write("[KDE]\nAnimationDurationFactor=0\n") < 0)
            return fail(QStringLiteral("cannot write %1").arg(globals.fileName()));
    }

    // The installed binary carries a file capability, which a container
    // without it refuses to run; a plain copy has none.
    const QString kwin = m_dir.filePath(QStringLiteral("kwin_wayland"));
    // QFile::copy carries the permission bits over, so the copy can be run as it is.
    if (!QFile::copy(kwinProgram(), kwin))
        return fail(QStringLiteral("cannot copy %1").arg(kwinProgram()));
    m_kwinMajor = kwinMajorVersion(kwin);

    if (QString error; !ensureX11SocketDirectory(&error))
        return fail(error);

    // KWin 6 without a GPU offers no screenshots on its virtual backend: it
    // runs in a window of an Xvfb exactly the output's size in device pixels
    // instead, where the X server's own pixels show what it composed. Input
    // still goes through KWin's fake input, as a real pointer's would.
    QStringList backend{QStringLiteral("--virtual")};
    if (m_kwinMajor >= 6) {
        // For example, 1024x768 at scale 1.5 gives a screen of 1536x1152 device pixels.
        const QSize device = (QSizeF(m_screen) * m_scale).toSize();
        QString error;
        m_hostDisplay = startDisplayServer(&m_host, QStringLiteral("Xvfb"),
                                           {QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("%1x%2x24").arg(device.width()).arg(device.height()),
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp")},
                                           QString(), m_dir.filePath(QStringLiteral("host-xvfb.log")), &error);
        if (m_hostDisplay.isEmpty())
            return fail(QStringLiteral("the Xvfb for KWin 6 did not start: %1").arg(error));
        backend = {QStringLiteral("--x11-display"), m_hostDisplay};
    }

    // A session bus of our own: KWin offers its screenshot and scripting
    // interfaces there.
    m_bus.setProgram(QStringLiteral("dbus-daemon"));
    // --nofork keeps the daemon a direct child, which stopProcess() can end. --print-address=1
    // writes the address to stdout, and that line also serves as the sign that the bus is ready.
    m_bus.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                        QStringLiteral("--address=unix:path=%1").arg(m_dir.filePath(QStringLiteral("bus")))});
    m_bus.start();
    // The wait also ends when the daemon dies, so a failed start is reported at once instead of
    // after the timeout. The second test tells the two outcomes apart.
    if (!waitForState([&] { return m_bus.canReadLine() || m_bus.state() == QProcess::NotRunning; })
        || !m_bus.canReadLine())
        return fail(
            QStringLiteral("dbus-daemon did not start: %1").arg(QString::fromLocal8Bit(m_bus.readAllStandardError())));
    m_busAddress = QString::fromLocal8Bit(m_bus.readLine()).trimmed();

    // KWin starts this once its Xwayland is up, with DISPLAY set.
    const QString displayFile = m_dir.filePath(QStringLiteral("display"));
    // The script writes to a .part file and renames it. A rename within a directory is atomic, so
    // once the display file exists its content is complete, and the wait below needs to test for
    // existence only.
    const QString announce = m_dir.filePath(QStringLiteral("announce.sh"));
    {
        QFile f(announce);
        if (!f.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write %1").arg(announce));
        // arg() replaces only the numbered %1; the %s is left for the shell's printf.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$DISPLAY\" > '%1.part' && mv '%1.part' '%1'\n")
                    .arg(displayFile)
                    .toLocal8Bit());
        // KWin runs the script as a program, which needs the execute bit.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }

    // This name is used in three places that have to agree: KWin's --socket, WAYLAND_DISPLAY for
    // the programs, and the path connectFakeInput() opens.
    m_socket = QStringLiteral("kwin-test-%1").arg(QCoreApplication::applicationPid());
    // KWin's environment is built up from nothing, so that no variable of the desktop the tests
    // run on, such as its WAYLAND_DISPLAY, reaches it. programEnvironment() goes the other way and
    // removes names from the full environment.
    QProcessEnvironment env;
    const QProcessEnvironment mine = QProcessEnvironment::systemEnvironment();
    for (const char *keep : {"PATH", "HOME", "LANG", "LC_ALL", "USER"}) {
        if (mine.contains(QLatin1String(keep)))
            env.insert(QLatin1String(keep), mine.value(QLatin1String(keep)));
    }
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    // KWin normally keeps screenshots and privileged Wayland interfaces for programs it knows;
    // these two let the test process use them.
    env.insert(QStringLiteral("KWIN_SCREENSHOT_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
    env.insert(QStringLiteral("KWIN_WAYLAND_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
    // Scripts report through print(), which lands in KWin's log.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kwin_scripting.debug=true"));
    m_kwin.setProcessEnvironment(env);
    m_kwin.setProgram(kwin);
    // The announce script comes last, as the program KWin is to start in the session.
    m_kwin.setArguments(backend
                        + QStringList{QStringLiteral("--xwayland"), QStringLiteral("--no-lockscreen"),
                                      QStringLiteral("--socket"), m_socket, QStringLiteral("--width"),
                                      QString::number(m_screen.width()), QStringLiteral("--height"),
                                      QString::number(m_screen.height()), QStringLiteral("--scale"),
                                      QString::number(m_scale), announce});
    m_kwin.start();
    // As with the bus, an early exit of KWin ends the wait, and the log then goes into the
    // message.
    if (!waitForState([&] { return QFile::exists(displayFile) || m_kwin.state() == QProcess::NotRunning; },
                      kStartTimeoutMs)
        || !QFile::exists(displayFile))
        return fail(QStringLiteral("KWin did not come up:\n%1").arg(log()));
    {
        QFile f(displayFile);
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1").arg(displayFile));
        m_x11Display = QString::fromLocal8Bit(f.readAll()).trimmed();
    }

    // Connects by address, so the test process's own DBUS_SESSION_BUS_ADDRESS plays no part. The
    // name has to match the one the destructor disconnects.
    m_dbus = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(m_busAddress, QStringLiteral("kwin-session")));
    if (!m_dbus->isConnected())
        return fail(QStringLiteral("cannot connect to the session bus %1").arg(m_busAddress));
    // The scale is only set once the input connection stands; whichever of the two fails has
    // already stored its message.
    return connectFakeInput() && setOutputScale();
}

bool KWinSession::setOutputScale()
{
    // KWin 6 takes --scale as a larger output at scale 1; the scale itself is
    // set afterwards, as the display settings set it.
    if (m_kwinMajor < 6 || m_scale == 1)
        return true;
    const QString doctor = QStandardPaths::findExecutable(QStringLiteral("kscreen-doctor"));
    if (doctor.isEmpty())
        return fail(QStringLiteral("kscreen-doctor is not installed (libkscreen-bin; scripts/deps.sh test)"));
    // Runs as an ordinary client of the session, so the socket, X display and bus address must be
    // known by now. The merged channels put its error output into the failure message.
    QProcess p;
    p.setProcessEnvironment(programEnvironment());
    p.setProcessChannelMode(QProcess::MergedChannels);
    // A scale of 1.5 gives the argument output.1.scale.1.5.
    p.start(doctor, {QStringLiteral("output.1.scale.%1").arg(m_scale)});
    if (!p.waitForFinished(kStartTimeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return fail(
            QStringLiteral("kscreen-doctor could not set the scale: %1").arg(QString::fromLocal8Bit(p.readAll())));
    return true;
}

bool KWinSession::connectFakeInput()
{
    m_wl = std::make_unique<Wayland>();
    // Given an absolute path, wl_display_connect does not consult XDG_RUNTIME_DIR, which in the
    // test process belongs to another session.
    const QByteArray path = QDir(m_dir.filePath(QStringLiteral("run"))).filePath(m_socket).toLocal8Bit();
    m_wl->display = wl_display_connect(path.constData());
    if (!m_wl->display)
        return fail(QStringLiteral("cannot connect to %1").arg(QString::fromLocal8Bit(path)));
    m_wl->registry = wl_display_get_registry(m_wl->display);
    wl_registry_add_listener(m_wl->registry, &Wayland::kListener, m_wl.get());
    // The registry's announcements arrive during this round trip, so fakeInput is either bound
    // when it returns or not on offer.
    wl_display_roundtrip(m_wl->display);
    if (!m_wl->fakeInput)
        return fail(QStringLiteral("KWin offers no fake input (version 3 or later)"));
    // Has to come before any input request: the protocol has a client introduce itself first.
    org_kde_kwin_fake_input_authenticate(m_wl->fakeInput, "compositor tests", "drives the pointer");
    return roundtrip() || fail(QStringLiteral("the connection to KWin failed"));
}

// A Wayland connection error is fatal to the display, so after one failure every later call
// returns false as well.
bool KWinSession::roundtrip()
{
    // KWin handles a client's requests in order: once the round trip is
    // back, the input before it has been dispatched.
    return m_wl && m_wl->display && wl_display_roundtrip(m_wl->display) >= 0;
}

// Needs a started session: the socket, X display and bus address are empty until startCompositor()
// has filled them in.
QProcessEnvironment KWinSession::programEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM and QT_SCALE_FACTOR are dropped for good, as they would override the
    // platform and scale a program picks up from the session. XAUTHORITY belongs to the outer X
    // server. The others get this session's values below.
    for (const char *drop : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
                             "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "QT_SCALE_FACTOR"})
        env.remove(QLatin1String(drop));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
    env.insert(QStringLiteral("DISPLAY"), m_x11Display);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    return env;
}

// The protocol takes 24.8 fixed-point numbers, so x = 100 is sent as 25600. The connection must
// exist, as the request is sent before roundtrip() checks it.
bool KWinSession::movePointer(QPoint screen)
{
    org_kde_kwin_fake_input_pointer_motion_absolute(m_wl->fakeInput, wl_fixed_from_int(screen.x()),
                                                    wl_fixed_from_int(screen.y()));
    return roundtrip();
}

// The request carries no position: the press lands where the last movePointer() left the pointer.
bool KWinSession::pressButton()
{
    org_kde_kwin_fake_input_button(m_wl->fakeInput, kLeftButton, kPressed);
    return roundtrip();
}

bool KWinSession::releaseButton()
{
    org_kde_kwin_fake_input_button(m_wl->fakeInput, kLeftButton, kReleased);
    return roundtrip();
}

QImage KWinSession::screenshot()
{
    // The host display is set only for KWin 6, so this chooses by backend.
    if (!m_hostDisplay.isEmpty())
        return hostScreenshot();
    int fds[2];
    // Close-on-exec keeps the write end out of programs started meanwhile; a copy held there would
    // keep the pipe from ever reaching its end.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        fail(QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return {};
    }
    QDBusInterface shot(QStringLiteral("org.kde.KWin"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
                        QStringLiteral("org.kde.KWin.ScreenShot2"), *m_dbus);
    const QVariantMap options{{QStringLiteral("native-resolution"), true}, {QStringLiteral("include-cursor"), false}};
    // The reply carries only the measurements, while the pixels come through the pipe.
    // QDBusUnixFileDescriptor holds a duplicate of the descriptor, so the write end is closed here
    // right after the call; left open, it would keep readToEnd() waiting until its timeout.
    const QDBusReply<QVariantMap> reply
        = shot.call(QStringLiteral("CaptureWorkspace"), options, QVariant::fromValue(QDBusUnixFileDescriptor(fds[1])));
    ::close(fds[1]);
    if (!reply.isValid()) {
        ::close(fds[0]);
        fail(QStringLiteral("CaptureWorkspace: %1").arg(reply.error().message()));
        return {};
    }
    const QByteArray data = readToEnd(fds[0], kScreenshotTimeoutMs);
    ::close(fds[0]);
    const QVariantMap meta = reply.value();
    const int width = meta.value(QStringLiteral("width")).toInt();
    const int height = meta.value(QStringLiteral("height")).toInt();
    const int stride = meta.value(QStringLiteral("stride")).toInt();
    const auto format = static_cast<QImage::Format>(meta.value(QStringLiteral("format")).toInt());
    // The data must cover all rows before an image is laid over it: a stride of 4096 and a height
    // of 768 need 3145728 bytes. Widening the stride first keeps the product from overflowing an
    // int.
    if (meta.value(QStringLiteral("type")).toString() != QLatin1String("raw") || width <= 0 || height <= 0
        || data.size() < qsizetype(stride) * height) {
        fail(QStringLiteral("unexpected screenshot: %1 bytes for %2x%3, stride %4")
                 .arg(data.size())
                 .arg(width)
                 .arg(height)
                 .arg(stride));
        return {};
    }
    const QImage image(reinterpret_cast<const uchar *>(data.constData()), width, height, stride, format);
    return image.convertToFormat(QImage::Format_RGB32);
}

// Writes the source to a file, has KWin load it by path and then starts it. The counter gives each
// run its own file and, where no name is given, its own script name, so repeated runs do not
// collide.
bool KWinSession::runScript(const QString &source, const QString &name)
{
    const QString path = m_dir.filePath(QStringLiteral("script%1.js").arg(++m_scripts));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(source.toUtf8()) < 0)
        return fail(QStringLiteral("cannot write %1").arg(path));
    // Closing writes the text out; KWin, another process, reads the file in the call below.
    f.close();
    QDBusInterface scripting(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                             QStringLiteral("org.kde.kwin.Scripting"), *m_dbus);
    const QString loadAs = name.isEmpty() ? QStringLiteral("test%1").arg(m_scripts) : name;
    const QDBusReply<int> id = scripting.call(QStringLiteral("loadScript"), path, loadAs);
    // A call that went through can still be a refusal, which KWin reports as a negative id.
    if (!id.isValid() || id.value() < 0)
        return fail(QStringLiteral("loadScript: %1").arg(id.error().message()));
    // Runs every loaded script that is not running yet: this one.
    const QDBusReply<void> run = scripting.call(QStringLiteral("start"));
    if (!run.isValid())
        return fail(QStringLiteral("running the script: %1").arg(run.error().message()));
    // Recorded only after a successful start, so the last entry is the script just run; query()
    // takes it back from there.
    m_ownScripts << loadAs;
    return true;
}

// Touches only names that runScript() recorded, so scripts KWin or others loaded stay. The replies
// are not looked at.
void KWinSession::unloadOwnScripts()
{
    QDBusInterface scripting(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                             QStringLiteral("org.kde.kwin.Scripting"), *m_dbus);
    for (const QString &name : std::as_const(m_ownScripts))
        scripting.call(QStringLiteral("unloadScript"), name);
    m_ownScripts.clear();
}

// Wraps the body in a script, runs it, waits for its end mark in the log and collects the tagged
// lines in between. The tag uses the number runScript() is about to take, which tells the answers
// from those of earlier queries. An empty list means the script ran and had nothing to say;
// nullopt means it did not run or never reached its end.
std::optional<QStringList> KWinSession::query(const QString &body)
{
    // The answers come through KWin's log, each line tagged with this query.
    const QString tag = QStringLiteral("query%1:").arg(m_scripts + 1);
    const QString end = tag + QStringLiteral(" end");
    const qsizetype logBefore = kwinLog().size();
    // Inside the function a `return` in the body skips only the rest of the body, and the end mark
    // is still printed. An exception does stop it, and the wait below then times out. The
    // three-argument arg() substitutes in one pass, so a %1 within the body is left alone.
    if (!runScript(QStringLiteral("(function () { function out(t) { print('%1 ' + t); }\n%2\n})();\nprint('%3');")
                       .arg(tag, body, end)))
        return std::nullopt;
    // Taken off the list because the script is unloaded right here, answered or not.
    const QString name = m_ownScripts.takeLast();
    // Searches from the old length of the log, and each poll first pulls in what KWin has written
    // since.
    const bool answered = waitForState([&] { return kwinLog().indexOf(end, logBefore) >= 0; });
    QDBusInterface scripting(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                             QStringLiteral("org.kde.kwin.Scripting"), *m_dbus);
    scripting.call(QStringLiteral("unloadScript"), name);
    if (!answered) {
        fail(QStringLiteral("no answer to %1").arg(tag));
        return std::nullopt;
    }
    QStringList answers;
    const QString text = kwinLog().mid(logBefore);
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(tag + QLatin1Char(' '));
        // With the tag "query3:", the line "js: query3: 10 20" gives "10 20"; whatever the log
        // puts before the tag is cut off. An answer must therefore be a single line and not begin
        // with "end", which would look like the end mark.
        if (at >= 0 && !line.contains(end))
            answers << line.mid(at + tag.size() + 1).trimmed();
    }
    return answers;
}

std::optional<KWinSession::WindowState> KWinSession::windowOf(qint64 pid)
{
    const auto answers
        = query(QLatin1String(kKWinWindowsJs)
                + QStringLiteral(".forEach(function (w) {"
                                 "  if (w.pid !== %1 || !w.normalWindow) return;"
                                 "  var g = w.frameGeometry;"
                                 "  out(g.x + ' ' + g.y + ' ' + g.width + ' ' + g.height + ' ' + w.keepAbove);"
                                 "});")
                      .arg(pid));
    // No window and several windows both give nullopt: the result is only used if it is
    // unambiguous.
    if (!answers || answers->size() != 1)
        return std::nullopt;
    // The script joins four numbers and a boolean with spaces, as in "100 50 400.5 300 true", so a
    // well-formed answer splits into exactly five fields.
    const QStringList f = answers->constFirst().split(QLatin1Char(' '));
    if (f.size() != 5)
        return std::nullopt;
    WindowState state;
    state.exactFrame = QRectF(f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble());
    state.frame = state.exactFrame.toRect();
    state.keepAbove = f[4] == QLatin1String("true");
    return state;
}

bool KWinSession::scriptLoaded(const QString &name)
{
    QDBusInterface scripting(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                             QStringLiteral("org.kde.kwin.Scripting"), *m_dbus);
    const QDBusReply<bool> loaded = scripting.call(QStringLiteral("isScriptLoaded"), name);
    // A failed call counts as loaded: false comes back only when KWin itself has said that the
    // script is not there.
    return !loaded.isValid() || loaded.value();
}

// With 3 scripts counted at start and 5 now, the result is 2. Scripts left by runScript() are
// included.
int KWinSession::loadedScripts()
{
    return allLoadedScripts() - m_ownStartScripts;
}

// Counts by introspection: the object tree lists a child node for each script. Both places are
// searched and added up without asking for the version.
int KWinSession::allLoadedScripts()
{
    // KWin 5.27 publishes a loaded script at /<id>, Plasma 6 at
    // /Scripting/Script<id>.
    const auto children = [&](const QString &path) {
        QDBusInterface node(QStringLiteral("org.kde.KWin"), path, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                            *m_dbus);
        // A failed call yields no names, so that path adds 0 to the count.
        const QDBusReply<QString> xml = node.call(QStringLiteral("Introspect"));
        QStringList names;
        static const QRegularExpression child(QStringLiteral("<node name=\"([^\"]+)\""));
        for (auto it = child.globalMatch(xml.isValid() ? xml.value() : QString()); it.hasNext();)
            names << it.next().captured(1);
        return names;
    };
    int count = 0;
    // Anchored at both ends, so "12" and "Script12" count, but the "Scripting" node under the root
    // does not.
    static const QRegularExpression byId(QStringLiteral("^(Script)?[0-9]+$"));
    for (const QString &n : children(QStringLiteral("/")))
        count += byId.match(n).hasMatch() ? 1 : 0;
    for (const QString &n : children(QStringLiteral("/Scripting")))
        count += byId.match(n).hasMatch() ? 1 : 0;
    return count;
}

// Opens a connection for each picture and reads the whole X screen, whose size startCompositor()
// chose as the output's size in device pixels. On failure the image is null and the error text is
// set, as screenshot() promises.
QImage KWinSession::hostScreenshot()
{
    const XConnection x(m_hostDisplay);
    if (!x.isOpen()) {
        fail(QStringLiteral("cannot open %1").arg(m_hostDisplay));
        return {};
    }
    // KWin's window is the output, at the corner of a screen of its size
    // (no window manager on that server moves it).
    QImage shot = XState(&x).grab(QRect(QPoint(0, 0), x.screenSize()));
    if (shot.isNull())
        fail(QStringLiteral("no picture of %1").arg(m_hostDisplay));
    return shot;
}

} // namespace e2e
