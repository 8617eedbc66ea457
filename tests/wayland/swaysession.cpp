#include "swaysession.h"

#include "harnesscommon.h"
#include "wlr-virtual-pointer-client-protocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <wayland-client.h>

#include <chrono>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace e2e {

namespace {

constexpr int kStartTimeoutMs = 60000;
constexpr auto kOutput = "HEADLESS-1"; // the headless backend's first output
constexpr int kSeatPointer = 1;        // WL_SEAT_CAPABILITY_POINTER

// sway 1.7 refuses to run as root (it checks that it could not become root
// again); run as root, as CI runs it, the harness runs sway as nobody.
struct SwayUser {
    uid_t uid = 0;
    gid_t gid = 0;
};

SwayUser swayUser()
{
    if (::geteuid() != 0)
        return {::geteuid(), ::getegid()};
    if (const passwd *nobody = ::getpwnam("nobody"))
        return {nobody->pw_uid, nobody->pw_gid};
    return {65534, 65534};
}

// The milliseconds a device stamps its events with.
std::uint32_t eventTime()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The container of `pid` in a node of sway's tree, searched depth first
// through tiled and floating children alike.
std::optional<QJsonObject> nodeOfPid(const QJsonObject &node, qint64 pid)
{
    if (node.value(QStringLiteral("pid")).toInteger(-1) == pid)
        return node;
    for (const char *children : {"nodes", "floating_nodes"}) {
        const QJsonArray list = node.value(QLatin1String(children)).toArray();
        for (const auto &child : list) {
            if (auto found = nodeOfPid(child.toObject(), pid))
                return found;
        }
    }
    return std::nullopt;
}

QRect rectOf(const QJsonValue &value)
{
    const QJsonObject r = value.toObject();
    return {r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
            r.value(QStringLiteral("width")).toInt(), r.value(QStringLiteral("height")).toInt()};
}

} // namespace

struct SwaySession::Wayland {
    wl_display *display = nullptr;
    wl_registry *registry = nullptr;
    zwlr_virtual_pointer_manager_v1 *manager = nullptr;
    zwlr_virtual_pointer_v1 *pointer = nullptr;

    ~Wayland()
    {
        if (pointer)
            zwlr_virtual_pointer_v1_destroy(pointer);
        if (manager)
            zwlr_virtual_pointer_manager_v1_destroy(manager);
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_disconnect(display);
    }

    static void global(void *data, wl_registry *registry, std::uint32_t name, const char *interface, std::uint32_t)
    {
        auto *self = static_cast<Wayland *>(data);
        if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0 && !self->manager)
            self->manager = static_cast<zwlr_virtual_pointer_manager_v1 *>(
                wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
    static void globalRemove(void *, wl_registry *, std::uint32_t) { }
    static constexpr wl_registry_listener kListener{&Wayland::global, &Wayland::globalRemove};
};

SwaySession::SwaySession(QSize screen, double scale)
    : m_screen(screen)
    , m_scale(scale)
{ }

SwaySession::~SwaySession()
{
    m_underlay.stop();
    m_wl.reset();
    stopProcess(m_sway);
}

bool SwaySession::fail(const QString &why)
{
    m_error = why;
    return false;
}

QString SwaySession::log()
{
    m_swayLog += QString::fromLocal8Bit(m_sway.readAllStandardError());
    m_swayLog += QString::fromLocal8Bit(m_sway.readAllStandardOutput());
    return m_swayLog + m_underlay.errorOutput();
}

QString SwaySession::start(const QString &underlayPath)
{
    for (const char *program : {"sway", "swaymsg", "grim"}) {
        if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
            return QLatin1String(kSkipPrefix)
                + QStringLiteral("%1 is not installed (scripts/deps.sh test)").arg(QLatin1String(program));
    }
    if (!startCompositor() || !connectVirtualPointer())
        return m_error + QLatin1Char('\n') + log();
    const QString underlayError = m_underlay.start(underlayPath, programEnvironment(), screenSize(), kStartTimeoutMs);
    if (!underlayError.isEmpty())
        return underlayError + QLatin1Char('\n') + log();

    // Off any tool: a click there reaches the underlay once sway gives its
    // clients the pointer, which on a loaded machine can take a moment after
    // the virtual pointer is made; until then clicks go nowhere, so each try
    // clicks again.
    const QPoint probe(screenSize().width() - 10, 10);
    constexpr int kProbeWaitMs = 500;
    if (!waitForState([&] {
            return click(probe) && waitForState([&] { return underlayPresses().contains(probe); }, kProbeWaitMs);
        }))
        return QStringLiteral("clicks do not reach the underlay: %1\n").arg(m_error) + log();
    m_error.clear();
    return {};
}

bool SwaySession::startCompositor()
{
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary directory"));
    const SwayUser user = swayUser();
    // sway's own folders are its user's; the programs' runtime directory is
    // this process's, as each program checks that it owns it.
    const QString swayHome = m_dir.filePath(QStringLiteral("sway"));
    m_swayRuntime = m_dir.filePath(QStringLiteral("sway-run"));
    m_programRuntime = m_dir.filePath(QStringLiteral("run"));
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const QString &dir : {swayHome, m_swayRuntime, m_programRuntime}) {
        if (!QDir().mkpath(dir) || !QFile::setPermissions(dir, ownerOnly))
            return fail(QStringLiteral("cannot make %1").arg(dir));
    }
    for (const QString &dir : {swayHome, m_swayRuntime}) {
        if (::chown(QFile::encodeName(dir).constData(), user.uid, user.gid) != 0)
            return fail(QStringLiteral("cannot give %1 to uid %2").arg(dir).arg(user.uid));
    }
    // sway's user passes through the temporary directory to its folders.
    QFile::setPermissions(m_dir.path(), ownerOnly | QFileDevice::ExeGroup | QFileDevice::ExeOther);

    // sway names its Wayland socket itself: a command it runs once its
    // displays are up reports the name.
    const QString announced = swayHome + QStringLiteral("/wayland-display");
    const QString config = m_dir.filePath(QStringLiteral("config"));
    {
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write %1").arg(config));
        // One output at the test's size, nothing drawn around windows (so the
        // tree's rectangles are the surfaces'), no bar (none without a bar
        // block) and no Xwayland: the tools run as Wayland clients.
        f.write(QStringLiteral("output %1 mode %2x%3 position 0 0 scale %5\n"
                               "default_border none\n"
                               "default_floating_border none\n"
                               "xwayland disable\n"
                               "exec printf '%s\\n' \"$WAYLAND_DISPLAY\" > '%4.part' && mv '%4.part' '%4'\n")
                    .arg(QLatin1String(kOutput))
                    .arg(m_screen.width())
                    .arg(m_screen.height())
                    .arg(announced)
                    .arg(m_scale)
                    .toLocal8Bit());
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                         | QFileDevice::ReadOther);
    }

    m_ipcSocket = m_swayRuntime + QStringLiteral("/ipc.sock");
    QProcessEnvironment env;
    const QProcessEnvironment mine = QProcessEnvironment::systemEnvironment();
    for (const char *keep : {"PATH", "LANG", "LC_ALL"}) {
        if (mine.contains(QLatin1String(keep)))
            env.insert(QLatin1String(keep), mine.value(QLatin1String(keep)));
    }
    env.insert(QStringLiteral("HOME"), swayHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), swayHome + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_swayRuntime);
    // sway listens there when it is set and free.
    env.insert(QStringLiteral("SWAYSOCK"), m_ipcSocket);
    // No display, no GPU, no input devices: one software-rendered output,
    // and a pointer only once the virtual one is made.
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    env.insert(QStringLiteral("WLR_HEADLESS_OUTPUTS"), QStringLiteral("1"));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    m_sway.setProcessEnvironment(env);
    m_sway.setWorkingDirectory(swayHome);
    m_sway.setChildProcessModifier([user] {
        if (::geteuid() == user.uid)
            return;
        if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0)
            ::_exit(126);
    });
    m_sway.start(QStringLiteral("sway"), {QStringLiteral("-c"), config});
    if (!m_sway.waitForStarted(10000))
        return fail(QStringLiteral("cannot start sway: %1").arg(m_sway.errorString()));
    if (!waitForState([&] { return QFile::exists(announced) || m_sway.state() == QProcess::NotRunning; },
                      kStartTimeoutMs)
        || !QFile::exists(announced))
        return fail(QStringLiteral("sway did not come up (exit code %1)").arg(m_sway.exitCode()));
    {
        QFile f(announced);
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1").arg(announced));
        const QString name = QString::fromLocal8Bit(f.readAll()).trimmed();
        if (name.isEmpty())
            return fail(QStringLiteral("sway set no WAYLAND_DISPLAY"));
        m_waylandSocket = QDir(m_swayRuntime).filePath(name);
    }

    std::optional<QByteArray> version;
    if (!waitForState([&] {
            return (version = swaymsg({QStringLiteral("-t"), QStringLiteral("get_version")})).has_value();
        }))
        return false;
    const QJsonObject v = QJsonDocument::fromJson(*version).object();
    m_version = QVersionNumber(v.value(QStringLiteral("major")).toInt(), v.value(QStringLiteral("minor")).toInt(),
                               v.value(QStringLiteral("patch")).toInt());

    // The output as configured: the test's size at the corner, at its scale.
    QString outputs;
    const bool configured = waitForState([&] {
        const auto reply = swaymsg({QStringLiteral("-t"), QStringLiteral("get_outputs")});
        outputs = reply ? QString::fromUtf8(*reply) : m_error;
        const QJsonArray list = QJsonDocument::fromJson(reply.value_or(QByteArray())).array();
        return list.size() == 1 && list[0].toObject().value(QStringLiteral("active")).toBool()
            && rectOf(list[0].toObject().value(QStringLiteral("rect"))) == QRect(QPoint(0, 0), screenSize())
            && list[0].toObject().value(QStringLiteral("scale")).toDouble() == m_scale;
    });
    return configured || fail(QStringLiteral("sway's output is not as configured: %1").arg(outputs));
}

bool SwaySession::connectVirtualPointer()
{
    // Headless, sway's seat has no pointer, and without one no client gets
    // pointer events at all. A virtual pointer device gives it one: the
    // cursor commands then drive the seat's cursor as any device would.
    m_wl = std::make_unique<Wayland>();
    m_wl->display = wl_display_connect(QFile::encodeName(m_waylandSocket).constData());
    if (!m_wl->display)
        return fail(QStringLiteral("cannot connect to %1").arg(m_waylandSocket));
    m_wl->registry = wl_display_get_registry(m_wl->display);
    wl_registry_add_listener(m_wl->registry, &Wayland::kListener, m_wl.get());
    wl_display_roundtrip(m_wl->display);
    if (!m_wl->manager)
        return fail(QStringLiteral("sway offers no virtual pointers"));
    // No seat named: sway gives the device to its default seat, the one the
    // cursor commands of "seat -" drive.
    m_wl->pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(m_wl->manager, nullptr);
    if (!roundtrip())
        return fail(QStringLiteral("the connection to sway failed"));
    const auto seats = swaymsg({QStringLiteral("-t"), QStringLiteral("get_seats")});
    if (!seats)
        return false;
    const QJsonArray list = QJsonDocument::fromJson(*seats).array();
    const bool pointer
        = list.size() == 1 && (list[0].toObject().value(QStringLiteral("capabilities")).toInt() & kSeatPointer) != 0;
    return pointer || fail(QStringLiteral("sway's seat has no pointer: %1").arg(QString::fromUtf8(*seats)));
}

bool SwaySession::roundtrip()
{
    // sway handles a client's requests in order: once the round trip is
    // back, the input before it has been dispatched.
    return m_wl && m_wl->display && wl_display_roundtrip(m_wl->display) >= 0;
}

std::optional<QByteArray> SwaySession::swaymsg(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("swaymsg"),
            QStringList{QStringLiteral("-s"), m_ipcSocket, QStringLiteral("-r")} + arguments);
    if (!p.waitForFinished(kStateTimeoutMs)) {
        p.kill();
        p.waitForFinished();
        fail(QStringLiteral("swaymsg %1 did not answer").arg(arguments.join(QLatin1Char(' '))));
        return std::nullopt;
    }
    const QByteArray out = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        fail(QStringLiteral("swaymsg %1: exit code %2: %3%4")
                 .arg(arguments.join(QLatin1Char(' ')))
                 .arg(p.exitCode())
                 .arg(QString::fromUtf8(out), QString::fromLocal8Bit(p.readAllStandardError())));
        return std::nullopt;
    }
    return out;
}

bool SwaySession::seatCommand(const QStringList &words)
{
    // "seat -" is the seat sway is handling commands for: its default seat.
    const auto reply = swaymsg(
        QStringList{QStringLiteral("--"), QStringLiteral("seat"), QStringLiteral("-"), QStringLiteral("cursor")}
        + words);
    if (!reply)
        return false;
    const QJsonArray results = QJsonDocument::fromJson(*reply).array();
    for (const auto &r : results) {
        if (!r.toObject().value(QStringLiteral("success")).toBool())
            return fail(
                QStringLiteral("seat - cursor %1: %2").arg(words.join(QLatin1Char(' ')), QString::fromUtf8(*reply)));
    }
    return !results.isEmpty()
        || fail(QStringLiteral("no answer to seat - cursor %1").arg(words.join(QLatin1Char(' '))));
}

bool SwaySession::movePointer(QPoint screen)
{
    // sway(5): a coordinate of 0 leaves that coordinate as it was.
    if (screen.x() <= 0 || screen.y() <= 0)
        return fail(QStringLiteral("cursor set cannot reach %1, %2").arg(screen.x()).arg(screen.y()));
    // sway takes the point as single-precision fractions of the output and
    // back: a whole coordinate can come back a hair short and land on the
    // pixel above or left. A quarter into the pixel lands in it, and reads
    // back as it.
    return seatCommand({QStringLiteral("set"), QString::number(screen.x() + 0.25), QString::number(screen.y() + 0.25)});
}

bool SwaySession::pressButton()
{
    return seatCommand({QStringLiteral("press"), QStringLiteral("button1")});
}

bool SwaySession::releaseButton()
{
    return seatCommand({QStringLiteral("release"), QStringLiteral("button1")});
}

bool SwaySession::movePointerBy(QPoint delta)
{
    if (!m_wl || !m_wl->pointer)
        return fail(QStringLiteral("no virtual pointer"));
    zwlr_virtual_pointer_v1_motion(m_wl->pointer, eventTime(), wl_fixed_from_int(delta.x()),
                                   wl_fixed_from_int(delta.y()));
    zwlr_virtual_pointer_v1_frame(m_wl->pointer);
    return roundtrip() || fail(QStringLiteral("the connection to sway failed"));
}

QProcessEnvironment SwaySession::programEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *drop : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY", "XAUTHORITY", "XDG_SESSION_TYPE",
                             "XDG_CURRENT_DESKTOP", "QT_SCALE_FACTOR", "SWAYSOCK", "I3SOCK"})
        env.remove(QLatin1String(drop));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_programRuntime);
    // The full path, which libwayland takes as it is: the socket lies in
    // sway's runtime directory, not the programs'.
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_waylandSocket);
    env.insert(QStringLiteral("SWAYSOCK"), m_ipcSocket);
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("sway"));
    return env;
}

std::optional<SwaySession::Window> SwaySession::windowOf(qint64 pid)
{
    const auto reply = swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")});
    if (!reply)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument tree = QJsonDocument::fromJson(*reply, &error);
    if (tree.isNull()) {
        fail(QStringLiteral("sway's tree is not JSON: %1").arg(error.errorString()));
        return std::nullopt;
    }
    const auto node = nodeOfPid(tree.object(), pid);
    if (!node)
        return std::nullopt;
    // "rect" is the container on the output, "window_rect" the client's
    // surface within it.
    const QRect container = rectOf(node->value(QStringLiteral("rect")));
    const QRect surface = rectOf(node->value(QStringLiteral("window_rect")));
    Window window;
    window.frame = surface.translated(container.topLeft());
    window.floating = node->value(QStringLiteral("type")).toString() == QLatin1String("floating_con");
    return window;
}

QImage SwaySession::screenshot()
{
    QProcess grim;
    grim.setProcessEnvironment(programEnvironment());
    grim.start(QStringLiteral("grim"), {QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")});
    if (!grim.waitForFinished(kStateTimeoutMs) || grim.exitStatus() != QProcess::NormalExit || grim.exitCode() != 0) {
        grim.kill();
        grim.waitForFinished();
        fail(QStringLiteral("grim: %1").arg(QString::fromLocal8Bit(grim.readAllStandardError())));
        return {};
    }
    const QImage shot = QImage::fromData(grim.readAllStandardOutput(), "PPM");
    if (shot.size() != m_screen) {
        fail(QStringLiteral("grim's picture is %1x%2").arg(shot.width()).arg(shot.height()));
        return {};
    }
    return shot.convertToFormat(QImage::Format_RGB32);
}

} // namespace e2e
