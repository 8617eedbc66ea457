#include "kwinwayland.h"

#include "logging.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace overlay::ws {

namespace {

const QString kService = QStringLiteral("org.kde.KWin");
const QString kScripting = QStringLiteral("/Scripting");
const QString kScriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString kScriptInterface = QStringLiteral("org.kde.kwin.Script");
constexpr int kProbeTimeoutMs = 2000;
// How long a step may take, a script for a window just shown waiting for KWin
// to map it included, before the program unloads it itself.
constexpr int kStepTimeoutMs = 3000;
// How often to ask whether a step's script has finished.
constexpr int kPollMs = 2;

QDBusMessage scriptingCall(const QString &method, const QVariantList &arguments)
{
    QDBusMessage m = QDBusMessage::createMethodCall(kService, kScripting, kScriptingInterface, method);
    m.setArguments(arguments);
    return m;
}

// The runtime directory, if only this user can write there: a script in it
// cannot have been prepared or swapped by anyone else.
QString privateRuntimeDir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        return {};
    struct stat st { };
    if (::lstat(QFile::encodeName(dir).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & 077) != 0)
        return {};
    return dir;
}

// Writes `text` to a new file of a random name in `dir` that no one else can
// have made or may write: created here (O_EXCL), not through a link, mode
// 0600. Returns its path, or empty.
QString writeFreshFile(const QString &dir, const QByteArray &text)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        QString path = dir
            + QStringLiteral("/overlayframe-%1.js")
                  .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        const int fd
            = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        qsizetype done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        ::close(fd);
        if (done == text.size())
            return path;
        ::unlink(QFile::encodeName(path).constData());
        return {};
    }
    return {};
}

} // namespace

KWinScriptApi kwinScriptApiFor(const QString &supportInformation)
{
    KWinScriptApi api;
    static const QRegularExpression version(QStringLiteral("KWin version: *(\\d+)\\."));
    const QRegularExpressionMatch m = version.match(supportInformation);
    api.majorVersion = m.hasMatch() ? m.captured(1).toInt() : 0;
    if (api.majorVersion >= 6) {
        api.windowList = QStringLiteral("windowList");
        api.windowAdded = QStringLiteral("windowAdded");
    } else {
        api.windowList = QStringLiteral("clientList");
        api.windowAdded = QStringLiteral("clientAdded");
    }
    return api;
}

QString kwinScriptName(qint64 pid, int serial)
{
    return QStringLiteral("overlayframe_%1_%2").arg(pid).arg(serial);
}

QByteArray kwinScript(const KWinScriptApi &api, qint64 pid, int serial, const KWinStep &step)
{
    QString act;
    const QString keepSize = QStringLiteral("width: g.width, height: g.height");
    switch (step.kind) {
    case KWinStep::Kind::KeepAbove:
        act = QStringLiteral("w.keepAbove = %1;").arg(QLatin1String(step.on ? "true" : "false"));
        break;
    case KWinStep::Kind::MoveTo:
        act = QStringLiteral("var g = w.frameGeometry; w.frameGeometry = {x: %1, y: %2, %3};")
                  .arg(step.x)
                  .arg(step.y)
                  .arg(keepSize);
        break;
    case KWinStep::Kind::MoveTopTo:
        act = QStringLiteral("var g = w.frameGeometry; w.frameGeometry = {x: g.x, y: %1, %2};")
                  .arg(step.y)
                  .arg(keepSize);
        break;
    case KWinStep::Kind::MoveBy:
        act = QStringLiteral("var g = w.frameGeometry; w.frameGeometry = {x: g.x + %1, y: g.y + %2, %3};")
                  .arg(step.x)
                  .arg(step.y)
                  .arg(keepSize);
        break;
    }
    // The script unloads itself once it has acted: KWin gives no other sign
    // that a script has run (the D-Bus object of a loaded script is named by
    // a number KWin may hand to two scripts at once).
    QString text
        = QStringLiteral("(function () {\n"
                         "    function ours(w) { return w.pid === %1 && w.normalWindow; }\n"
                         "    function act(w) { %2 }\n"
                         "    function done() {\n"
                         "        callDBus('org.kde.KWin', '/Scripting', 'org.kde.kwin.Scripting', "
                         "'unloadScript', '%4');\n"
                         "    }\n"
                         "    var found = false;\n"
                         "    workspace.%3().forEach(function (w) { if (ours(w)) { act(w); found = true; } });\n")
              .arg(pid)
              .arg(act, api.windowList, kwinScriptName(pid, serial));
    if (step.mayBeNew)
        text += QStringLiteral("    if (!found) {\n"
                               "        workspace.%1.connect(function (w) { if (ours(w)) { act(w); done(); } });\n"
                               "        return;\n"
                               "    }\n")
                    .arg(api.windowAdded);
    text += QStringLiteral("    done();\n"
                           "})();\n");
    return text.toUtf8();
}

// Runs steps one after another, each as its own script, without waiting for
// KWin on the GUI thread.
class KWinWaylandWindowSystem::Runner final : public QObject
{
public:
    Runner(const QDBusConnection &bus, KWinScriptApi api, QString dir)
        : m_bus(bus)
        , m_api(std::move(api))
        , m_dir(std::move(dir))
    {
        // Nothing of ours may stay loaded in KWin once the program ends.
        connect(qApp, &QCoreApplication::aboutToQuit, this, &Runner::unloadAllNow);
    }
    ~Runner() override { unloadAllNow(); }

    const KWinScriptApi &api() const { return m_api; }
    // Called when KWin no longer loads or starts our scripts.
    std::function<void()> onRefused;

    // Runs a step and waits for it, for the probe at start-up.
    bool runNow(const KWinStep &step)
    {
        const int serial = ++m_count;
        const QString name = kwinScriptName(QCoreApplication::applicationPid(), serial);
        const QString path = writeFreshFile(m_dir, kwinScript(m_api, QCoreApplication::applicationPid(), serial, step));
        if (path.isEmpty())
            return failed(QStringLiteral("cannot write a script in %1").arg(m_dir));
        const auto call = [&](const QString &method, const QVariantList &args) {
            return m_bus.call(scriptingCall(method, args), QDBus::Block, kProbeTimeoutMs);
        };
        const QDBusMessage loaded = call(QStringLiteral("loadScript"), {path, name});
        bool ok = loaded.type() == QDBusMessage::ReplyMessage && !loaded.arguments().isEmpty()
            && loaded.arguments().constFirst().toInt() >= 0;
        if (!ok) {
            QFile::remove(path);
            return failed(QStringLiteral("loadScript: %1").arg(loaded.errorMessage()));
        }
        ok = call(QStringLiteral("start"), {}).type() == QDBusMessage::ReplyMessage;
        QElapsedTimer waited;
        waited.start();
        while (ok) {
            const QDBusMessage still = call(QStringLiteral("isScriptLoaded"), {name});
            const bool answered = still.type() == QDBusMessage::ReplyMessage && !still.arguments().isEmpty();
            if (answered && !still.arguments().constFirst().toBool())
                break; // it ran and unloaded itself
            if (!answered || waited.elapsed() > kProbeTimeoutMs)
                ok = false;
            else
                QThread::msleep(2);
        }
        QFile::remove(path);
        if (!ok) {
            call(QStringLiteral("unloadScript"), {name});
            return failed(QStringLiteral("the probe script did not run"));
        }
        return true;
    }

    // Queues a step.
    void queue(const KWinStep &step)
    {
        m_queue.push_back(step);
        if (!m_busy)
            next();
    }

private:
    bool failed(const QString &why)
    {
        qCWarning(lcWindowSystem).noquote() << "KWin script step failed:" << why;
        return false;
    }

    template <typename F>
    void whenAnswered(const QDBusMessage &call, F &&then)
    {
        auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [then = std::forward<F>(then)](QDBusPendingCallWatcher *w) {
                    w->deleteLater();
                    then(w->reply());
                });
    }

    // A step: write the script, load it, start it, and wait until it has
    // unloaded itself; then the next. Nothing here waits on the GUI thread.
    void next()
    {
        if (m_queue.empty()) {
            m_busy = false;
            return;
        }
        m_busy = true;
        const KWinStep step = m_queue.front();
        m_queue.pop_front();
        const int serial = ++m_count;
        const QString name = kwinScriptName(QCoreApplication::applicationPid(), serial);
        const QString path = writeFreshFile(m_dir, kwinScript(m_api, QCoreApplication::applicationPid(), serial, step));
        if (path.isEmpty()) {
            failed(QStringLiteral("cannot write a script in %1").arg(m_dir));
            next();
            return;
        }
        m_current = {name, path, int(step.kind)};
        m_took.start();
        whenAnswered(scriptingCall(QStringLiteral("loadScript"), {path, name}), [this](const QDBusMessage &loaded) {
            const int id = loaded.type() == QDBusMessage::ReplyMessage && !loaded.arguments().isEmpty()
                ? loaded.arguments().constFirst().toInt()
                : -1;
            if (id < 0) {
                refused();
                finish(QStringLiteral("loadScript: %1").arg(loaded.errorMessage()));
                return;
            }
            m_loaded.insert(m_current.name);
            // Starts every loaded script not yet running: ours among them.
            whenAnswered(scriptingCall(QStringLiteral("start"), {}), [this](const QDBusMessage &started) {
                if (started.type() != QDBusMessage::ReplyMessage) {
                    refused();
                    finish(QStringLiteral("start: %1").arg(started.errorMessage()));
                } else
                    waitUntilUnloaded();
            });
        });
    }

    void refused()
    {
        if (onRefused)
            onRefused();
    }

    void waitUntilUnloaded()
    {
        whenAnswered(scriptingCall(QStringLiteral("isScriptLoaded"), {m_current.name}), [this](const QDBusMessage &r) {
            if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty()) {
                finish(QStringLiteral("isScriptLoaded: %1").arg(r.errorMessage()));
            } else if (!r.arguments().constFirst().toBool()) {
                m_loaded.remove(m_current.name);
                finish({});
            } else if (m_took.elapsed() > kStepTimeoutMs) {
                // A window that never showed, say: the script waits no more.
                finish(QStringLiteral("%1 did not finish").arg(m_current.name));
            } else {
                QTimer::singleShot(kPollMs, this, &Runner::waitUntilUnloaded);
            }
        });
    }

    void finish(const QString &failure)
    {
        QFile::remove(m_current.path);
        if (!failure.isEmpty()) {
            failed(failure);
            if (m_loaded.contains(m_current.name))
                unload(m_current.name);
        }
        qCDebug(lcWindowSystem).noquote()
            << "KWin step" << m_current.name << "kind" << m_current.kind
            << (failure.isEmpty() ? "done in" : "given up after") << m_took.elapsed() << "ms";
        next();
    }

    void unload(const QString &name)
    {
        whenAnswered(scriptingCall(QStringLiteral("unloadScript"), {name}),
                     [this, name](const QDBusMessage &) { m_loaded.remove(name); });
    }

    void unloadAllNow()
    {
        for (const QString &name : std::as_const(m_loaded))
            m_bus.call(scriptingCall(QStringLiteral("unloadScript"), {name}), QDBus::Block, kProbeTimeoutMs);
        m_loaded.clear();
        if (!m_current.path.isEmpty())
            QFile::remove(m_current.path);
    }

    struct Current {
        QString name;
        QString path;
        int kind = 0;
    };

    QDBusConnection m_bus;
    KWinScriptApi m_api;
    QString m_dir;
    std::deque<KWinStep> m_queue;
    QSet<QString> m_loaded;
    Current m_current;
    QElapsedTimer m_took;
    bool m_busy = false;
    int m_count = 0;
};

std::unique_ptr<WindowSystem> KWinWaylandWindowSystem::makeIfKWin()
{
    QElapsedTimer took;
    took.start();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService)) {
        qCDebug(lcWindowSystem) << "KWin not found on the session bus";
        return nullptr;
    }
    const QDBusMessage info
        = bus.call(QDBusMessage::createMethodCall(kService, QStringLiteral("/KWin"), QStringLiteral("org.kde.KWin"),
                                                  QStringLiteral("supportInformation")),
                   QDBus::Block, kProbeTimeoutMs);
    if (info.type() != QDBusMessage::ReplyMessage || info.arguments().isEmpty()) {
        qCDebug(lcWindowSystem).noquote() << "KWin gives no support information:" << info.errorMessage();
        return nullptr;
    }
    const KWinScriptApi api = kwinScriptApiFor(info.arguments().constFirst().toString());
    if (api.majorVersion < 5) {
        qCDebug(lcWindowSystem) << "KWin's version not recognised";
        return nullptr;
    }
    const QString dir = privateRuntimeDir();
    if (dir.isEmpty()) {
        qCDebug(lcWindowSystem) << "no runtime directory that only this user can write";
        return nullptr;
    }
    auto runner = std::make_unique<Runner>(bus, api, dir);
    // A script that changes nothing: KWin must load, run and unload ours.
    KWinStep probe;
    probe.kind = KWinStep::Kind::MoveBy;
    if (!runner->runNow(probe)) {
        qCDebug(lcWindowSystem) << "KWin refused the probe script";
        return nullptr;
    }
    qCDebug(lcWindowSystem).noquote() << "KWin" << api.majorVersion << "scripting answers; windows from workspace."
                                      << api.windowList << "(), added:" << api.windowAdded << "- probed in"
                                      << took.elapsed() << "ms";
    return std::unique_ptr<WindowSystem>(new KWinWaylandWindowSystem(std::move(runner)));
}

KWinWaylandWindowSystem::KWinWaylandWindowSystem(std::unique_ptr<Runner> runner)
    : m_runner(std::move(runner))
{
    m_runner->onRefused = [this] {
        if (m_refused)
            return;
        m_refused = true;
        qCWarning(lcWindowSystem) << "KWin refuses our scripts: stacking and placing are left to the desktop";
        abilitiesChanged();
    };
}

KWinWaylandWindowSystem::~KWinWaylandWindowSystem() = default;

QString KWinWaylandWindowSystem::name() const
{
    return QStringLiteral("Wayland, KWin %1 scripting").arg(m_runner->api().majorVersion);
}

WindowAbilities KWinWaylandWindowSystem::abilities() const
{
    if (m_refused)
        return WaylandWindowSystem::abilities();
    // KWin places and stacks the window for us; the pointer stays the user's.
    return {true, true, false};
}

namespace {

// Asks for the window's first placement once it shows: before that KWin has
// no window to place.
class PlaceOnShow final : public QObject
{
public:
    PlaceOnShow(QWidget *window, std::function<void(QWidget *)> place)
        : QObject(window)
        , m_place(std::move(place))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            m_place(static_cast<QWidget *>(watched));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void(QWidget *)> m_place;
};

} // namespace

void KWinWaylandWindowSystem::prepareWindow(QWidget *window)
{
    WaylandWindowSystem::prepareWindow(window);
    // Qt keeps the position the program gave (it cannot set it on Wayland):
    // where the window would open on X11.
    new PlaceOnShow(window, [this](QWidget *w) { placeAsShown(w); });
}

void KWinWaylandWindowSystem::placeAsShown(QWidget *window)
{
    // KWin places in logical pixels.
    const int s = windowDevicePixelsPerLogical(window);
    KWinStep place;
    place.kind = KWinStep::Kind::MoveTo;
    place.x = window->x() / s;
    place.y = window->y() / s;
    place.mayBeNew = true;
    qCDebug(lcWindowSystem) << "asking KWin to place the window at" << window->pos();
    m_runner->queue(place);
    if (m_keepAbove) {
        KWinStep above;
        above.kind = KWinStep::Kind::KeepAbove;
        above.on = true;
        above.mayBeNew = true;
        m_runner->queue(above);
    }
}

void KWinWaylandWindowSystem::setStaysOnTop(QWidget *window, bool onTop)
{
    // Keeps the widget's idea of its flags in step without touching the
    // native window, which Qt would otherwise recreate.
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    window->overrideWindowFlags(flags);
    m_keepAbove = onTop;
    KWinStep step;
    step.kind = KWinStep::Kind::KeepAbove;
    step.on = onTop;
    m_runner->queue(step);
    qCDebug(lcWindowSystem) << "asking KWin to keep the window above:" << onTop;
}

void KWinWaylandWindowSystem::moveTop(QWidget *window, int top)
{
    // Qt cannot know where KWin has the window (a drag moves it behind Qt's
    // back): KWin keeps its left edge.
    window->move(window->x(), top);
    if (!window->isVisible())
        return; // placed as it shows
    KWinStep step;
    step.kind = KWinStep::Kind::MoveTopTo;
    step.y = top / windowDevicePixelsPerLogical(window);
    m_runner->queue(step);
}

void KWinWaylandWindowSystem::nudge(QWidget *window, int dy)
{
    // Relative to where KWin has the window, which Qt may not know.
    QElapsedTimer took;
    took.start();
    // KWin shows a window on whole logical pixels only (a position between
    // two is drawn at the one above): the step is one logical pixel.
    window->move(window->x(), window->y() + dy * windowDevicePixelsPerLogical(window));
    KWinStep step;
    step.kind = KWinStep::Kind::MoveBy;
    step.y = dy;
    m_runner->queue(step);
    // What the GUI thread spends on it: KWin is asked without waiting.
    qCDebug(lcWindowSystem).nospace() << "asking KWin to move the window by " << dy << "; nudge queued in "
                                      << took.nsecsElapsed() / 1000 << " us";
}

void KWinWaylandWindowSystem::showAgain(QWidget *window)
{
    // A hidden Wayland window is gone for KWin: shown again it is a new one,
    // which KWin would centre and not keep above.
    window->show();
    placeAsShown(window);
}

} // namespace overlay::ws
