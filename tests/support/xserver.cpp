#include "xserver.h"

#include "displayserver.h"
#include "xnested.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace e2e {

namespace {

constexpr int kStartTimeoutMs = 15000;
// How long one probe window may take to be managed before another is tried.
constexpr int kProbeTimeoutMs = 250;
constexpr const char *kXSettingsManager = "xsettingsd";

// A window manager started in a process group of its own, led by the
// process started: the bus daemon of dbus-run-session and whatever that bus
// starts on demand belong to the group, and end with it.
void stopProcessGroup(QProcess *process)
{
    if (process == nullptr || process->state() == QProcess::NotRunning)
        return;
    const auto group = static_cast<pid_t>(process->processId());
    ::kill(-group, SIGTERM);
    if (!process->waitForFinished(3000)) {
        ::kill(-group, SIGKILL);
        process->waitForFinished(3000);
    }
    // Members that outlive the leader get no second chance either.
    ::kill(-group, SIGKILL);
}

QString readLog(const QTemporaryDir *dir, const char *name)
{
    if (dir == nullptr)
        return {};
    QFile log(dir->filePath(QLatin1String(name)));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(log.readAll());
}

} // namespace

XServer::XServer(XServerOptions options)
    : m_options(std::move(options))
{ }

XServer::~XServer()
{
    m_connection.reset();
    stopProcessGroup(m_windowManager.get());
    stopProcessGroup(m_xsettings.get());
    stopProcessGroup(m_sessionBus.get());
    stopDisplayServer(m_xvfb.get());
}

bool XServer::openboxAvailable()
{
    return windowManagerAvailable(QStringLiteral("openbox"));
}

bool XServer::windowManagerAvailable(const QString &name)
{
    const WindowManagerKind *kind = findWindowManager(name);
    return kind != nullptr && isInstalled(*kind);
}

bool XServer::xsettingsAvailable()
{
    return !QStandardPaths::findExecutable(QLatin1String(kXSettingsManager)).isEmpty();
}

QString XServer::serverLog() const
{
    return readLog(m_dir.get(), "Xvfb.log");
}

QString XServer::windowManagerLog() const
{
    return readLog(m_dir.get(), "windowmanager.log");
}

QString XServer::runtimeDir() const
{
    return m_dir ? m_dir->filePath(QStringLiteral("runtime")) : QString();
}

bool XServer::start()
{
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary directory: %1").arg(m_dir->errorString());
        return false;
    }
    // Qt warns on stderr about a missing or open runtime directory.
    if (!QDir(m_dir->path()).mkdir(QStringLiteral("runtime"))
        || !QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        m_error = QStringLiteral("cannot create %1").arg(runtimeDir());
        return false;
    }
    if (!(m_options.monitors.size() > 1 ? startNestedDesktop() : startXvfb()))
        return false;
    if (m_options.sessionBus && !startSessionBus())
        return false;

    m_connection = std::make_unique<XConnection>(m_displayName);
    if (!m_connection->isOpen()) {
        m_error = QStringLiteral("cannot open display %1").arg(m_displayName);
        return false;
    }
    XState::attach(m_connection.get());
    XInput::attach(m_connection.get(), this);

    Display *d = m_connection->display();
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(d, &eventBase, &errorBase, &major, &minor)) {
        m_error = QStringLiteral("the server has no XTEST extension");
        return false;
    }
    if (!XShapeQueryExtension(d, &eventBase, &errorBase)) {
        m_error = QStringLiteral("the server has no SHAPE extension");
        return false;
    }
    // Fake input must go on while another client (the window manager during a
    // move) grabs the server.
    XTestGrabControl(d, True);
    if (m_options.xftDpi > 0) {
        // The harness keeps its connection for the server's life, so the
        // server does not reset and lose the resources.
        const QByteArray resources = "Xft.dpi:\t" + QByteArray::number(m_options.xftDpi) + '\n';
        XChangeProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(resources.constData()), int(resources.size()));
    }
    m_connection->sync();
    if (m_options.xsettingsDpi > 0 && !startXSettings())
        return false;

    if (!m_options.windowManager)
        return true;
    const WindowManagerKind *kind = findWindowManager(m_options.windowManager.name());
    if (kind == nullptr) {
        m_error = QStringLiteral("no window manager called %1").arg(m_options.windowManager.name());
        return false;
    }
    return startWindowManager(*kind);
}

bool XServer::startXvfb()
{
    m_xvfb = std::make_unique<QProcess>();
    m_displayName
        = startDisplayServer(m_xvfb.get(), QStringLiteral("Xvfb"),
                             {QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("%1x%2x24").arg(m_options.screen.width()).arg(m_options.screen.height())},
                             {}, m_dir->filePath(QStringLiteral("Xvfb.log")), &m_error);
    return !m_displayName.isEmpty();
}

// Without a session bus every Qt program started here would launch one of
// its own on the display (D-Bus autolaunch) and leave the daemon running
// when it ends: one more process per start, competing with the program
// under test and piling up over a run. A desktop session has one bus that
// all its programs share; so does each display here.
bool XServer::startSessionBus()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        return true; // the programs fall back to autolaunch, as before
    const QString socket = QDir(runtimeDir()).filePath(QStringLiteral("bus"));
    m_sessionBus = std::make_unique<QProcess>();
    m_sessionBus->setProgram(daemon);
    m_sessionBus->setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                                QStringLiteral("--address=unix:path=%1").arg(socket)});
    m_sessionBus->setChildProcessModifier([] { ::setpgid(0, 0); });
    m_sessionBus->setProcessChannelMode(QProcess::MergedChannels);
    m_sessionBus->setStandardOutputFile(m_dir->filePath(QStringLiteral("sessionbus.log")));
    m_sessionBus->start();
    if (!m_sessionBus->waitForStarted(kStartTimeoutMs)) {
        m_error = QStringLiteral("dbus-daemon could not be started: %1").arg(m_sessionBus->errorString());
        return false;
    }
    // The address is usable once the daemon listens on it.
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(socket)) {
        if (m_sessionBus->state() != QProcess::Running || waited.elapsed() > kStartTimeoutMs) {
            m_error = QStringLiteral("dbus-daemon did not listen on %1: %2")
                          .arg(socket, readLog(m_dir.get(), "sessionbus.log"));
            return false;
        }
        QTest::qSleep(1);
    }
    m_sessionBusAddress = QStringLiteral("unix:path=%1").arg(socket);
    return true;
}

// As a GNOME session does: a manager owning the screen's XSETTINGS selection
// publishes Xft/DPI (in 1024ths of a DPI) on its window.
bool XServer::startXSettings()
{
    const QString program = QStandardPaths::findExecutable(QLatin1String(kXSettingsManager));
    if (program.isEmpty()) {
        m_error = QStringLiteral("%1 is not installed (scripts/deps.sh test installs it)")
                      .arg(QLatin1String(kXSettingsManager));
        return false;
    }
    const QString config = m_dir->filePath(QStringLiteral("xsettingsd.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)
        || file.write("Xft/DPI " + QByteArray::number(m_options.xsettingsDpi * 1024) + '\n') < 0) {
        m_error = QStringLiteral("cannot write %1").arg(config);
        return false;
    }
    file.close();

    m_xsettings = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_displayName);
    m_xsettings->setProcessEnvironment(env);
    m_xsettings->setProgram(program);
    m_xsettings->setArguments({QStringLiteral("--config=%1").arg(config)});
    m_xsettings->setChildProcessModifier([] { ::setpgid(0, 0); });
    m_xsettings->setProcessChannelMode(QProcess::MergedChannels);
    m_xsettings->setStandardOutputFile(m_dir->filePath(QStringLiteral("xsettingsd.log")));
    m_xsettings->start();
    if (!m_xsettings->waitForStarted(kStartTimeoutMs)) {
        m_error = QStringLiteral("%1 could not be started: %2").arg(program, m_xsettings->errorString());
        return false;
    }

    // A program reads the settings once, at start: the selection must be
    // owned, and the settings on the owner's window, before any starts.
    Display *d = m_connection->display();
    const Atom selection = XInternAtom(d, "_XSETTINGS_S0", False);
    const Atom settings = XInternAtom(d, "_XSETTINGS_SETTINGS", False);
    const auto published = [&] {
        const Window owner = XGetSelectionOwner(d, selection);
        if (owner == None)
            return false;
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        const bool read = XGetWindowProperty(d, owner, settings, 0, 0, False, AnyPropertyType, &type, &format, &items,
                                             &after, &data)
            == Success;
        if (data != nullptr)
            XFree(data);
        return read && type != None && after > 0;
    };
    static_cast<void>(
        QTest::qWaitFor([&] { return m_xsettings->state() != QProcess::Running || published(); }, kStartTimeoutMs));
    if (!published()) {
        m_error = QStringLiteral("%1 did not publish its settings: %2")
                      .arg(QLatin1String(kXSettingsManager), readLog(m_dir.get(), "xsettingsd.log"));
        return false;
    }
    return true;
}

bool XServer::startWindowManager(const WindowManagerKind &kind)
{
    const QString name = QLatin1String(kind.name);
    const QString program = QStandardPaths::findExecutable(QLatin1String(kind.executable));
    if (program.isEmpty()) {
        m_error = QStringLiteral("%1 is not installed").arg(name);
        return false;
    }
    const QString configDir = m_dir->filePath(QStringLiteral("config"));
    QDir().mkpath(configDir);
    QString prepareError;
    const QStringList arguments = kind.prepare(configDir, &prepareError);
    if (!prepareError.isEmpty()) {
        m_error = prepareError;
        return false;
    }

    m_windowManager = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_displayName);
    // Keep the manager away from the user's own configuration, cache,
    // sockets and session.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir->filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    for (const char *variable : {"SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                 "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"})
        env.remove(QLatin1String(variable));
    // No accessibility bus: nothing here reads it, and its launcher would
    // outlive the manager's session bus.
    env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    env.insert(QStringLiteral("GTK_A11Y"), QStringLiteral("none"));
    m_windowManager->setProcessEnvironment(env);
    if (kind.sessionBus) {
        m_windowManager->setProgram(QStandardPaths::findExecutable(QLatin1String(kSessionBusLauncher)));
        m_windowManager->setArguments(QStringList{QStringLiteral("--"), program} + arguments);
    } else {
        m_windowManager->setProgram(program);
        m_windowManager->setArguments(arguments);
    }
    m_windowManager->setChildProcessModifier([] { ::setpgid(0, 0); });
    m_windowManager->setProcessChannelMode(QProcess::MergedChannels);
    m_windowManager->setStandardOutputFile(m_dir->filePath(QStringLiteral("windowmanager.log")));
    m_windowManager->start();
    if (!m_windowManager->waitForStarted(kStartTimeoutMs)) {
        m_error = QStringLiteral("%1 could not be started: %2").arg(name, m_windowManager->errorString());
        return false;
    }

    const auto running = [this] { return m_windowManager->state() == QProcess::Running; };
    const auto failed = [&](const QString &what) {
        m_error = QStringLiteral("%1 %2: %3").arg(name, what, windowManagerLog());
        return false;
    };
    // A manager sets the check property once it holds the redirect on the root.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            if (!running())
                return true;
            const std::optional<quint32> check = cardinalProperty(root(), "_NET_SUPPORTING_WM_CHECK");
            return check && cardinalProperty(*check, "_NET_SUPPORTING_WM_CHECK");
        },
        kStartTimeoutMs));
    if (!running() || !cardinalProperty(root(), "_NET_SUPPORTING_WM_CHECK"))
        return failed(QStringLiteral("did not start"));

    // Yet a window mapped in the first moments after that may never be
    // managed (openbox drops events queued during its start-up). So map probe
    // windows until one gets reparented into a frame: from then on it manages.
    Display *d = m_connection->display();
    QElapsedTimer timer;
    timer.start();
    bool managing = false;
    while (!managing && timer.elapsed() < kStartTimeoutMs && running()) {
        const Window probe = XCreateSimpleWindow(d, root(), 0, 0, 1, 1, 0, 0, 0);
        XMapWindow(d, probe);
        m_connection->sync();
        managing = QTest::qWaitFor([&] { return parentOf(probe) != root(); }, kProbeTimeoutMs);
        XDestroyWindow(d, probe);
        m_connection->sync();
        if (managing) {
            static_cast<void>(QTest::qWaitFor(
                [&] { return !cardinalsProperty(root(), "_NET_CLIENT_LIST").contains(static_cast<quint32>(probe)); },
                kStartTimeoutMs));
        }
    }
    if (!managing)
        return failed(QStringLiteral("does not manage windows"));
    return true;
}

} // namespace e2e
