#include "kwinscriptrunner.h"

#include "logging.h"
#include "runtimefile.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <optional>

namespace overlay::ws {

namespace {

const QString kService = QStringLiteral("org.kde.KWin");
const QString kScripting = QStringLiteral("/Scripting");
const QString kScriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString kFilePrefix = QStringLiteral("overlayframe-");
const QString kFileSuffix = QStringLiteral(".js");
// How long KWin may take to answer one call.
constexpr int kCallTimeoutMs = 2000;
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

std::optional<QVariant> firstAnswer(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().constFirst();
}

const char *kindName(KWinStep::Kind kind)
{
    switch (kind) {
    case KWinStep::Kind::KeepAbove:
        return "keep above";
    case KWinStep::Kind::MoveTo:
        return "move to";
    case KWinStep::Kind::MoveTopTo:
        return "move top to";
    case KWinStep::Kind::MoveBy:
        return "move by";
    }
    return "?";
}

} // namespace

KWinScriptRunner::KWinScriptRunner(const QDBusConnection &bus, KWinScriptApi api, QString dir, ScriptMaker makeScript)
    : m_bus(bus)
    , m_api(std::move(api))
    , m_dir(std::move(dir))
    , m_makeScript(std::move(makeScript))
{
    // Nothing of ours may stay loaded in KWin once the program ends.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &KWinScriptRunner::unloadAllNow);
}

KWinScriptRunner::~KWinScriptRunner()
{
    unloadAllNow();
}

void KWinScriptRunner::queue(const KWinStep &step, std::function<void(bool)> finished)
{
    m_queue.push_back({step, std::move(finished)});
    if (!m_busy)
        next();
}

bool KWinScriptRunner::runAndWait(const KWinStep &step)
{
    std::optional<bool> ran;
    QEventLoop loop;
    queue(step, [&](bool ok) {
        ran = ok;
        loop.quit();
    });
    if (!ran)
        loop.exec();
    return *ran;
}

template <typename F>
void KWinScriptRunner::whenAnswered(const QDBusMessage &call, F &&then)
{
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [then = std::forward<F>(then)](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                then(w->reply());
            });
}

// A step: write its script (and marker), load them, start them, wait until
// the script has unloaded itself (and its marker); then the next.
void KWinScriptRunner::next()
{
    if (m_queue.empty()) {
        m_busy = false;
        return;
    }
    m_busy = true;
    Queued queued = std::move(m_queue.front());
    m_queue.pop_front();
    const qint64 pid = QCoreApplication::applicationPid();
    const int serial = ++m_count;
    m_current = {queued.step, kwinScriptName(pid, serial), {}, {}, {}, std::move(queued.finished)};
    m_took.start();
    if (m_current.step.provesItRan) {
        m_current.markerName = kwinMarkerName(pid, serial);
        m_current.markerPath = writeFreshFile(m_dir, kFilePrefix, kFileSuffix, kwinMarkerScript());
        if (m_current.markerPath.isEmpty()) {
            finish(QStringLiteral("cannot write a script in %1").arg(m_dir));
            return;
        }
    }
    m_current.path = writeFreshFile(m_dir, kFilePrefix, kFileSuffix, m_makeScript(m_api, pid, serial, m_current.step));
    if (m_current.path.isEmpty()) {
        finish(QStringLiteral("cannot write a script in %1").arg(m_dir));
        return;
    }
    const auto loadScript = [this] { load(m_current.name, m_current.path, [this] { start(); }); };
    if (m_current.markerName.isEmpty())
        loadScript();
    else
        load(m_current.markerName, m_current.markerPath, loadScript);
}

void KWinScriptRunner::load(const QString &name, const QString &path, const std::function<void()> &then)
{
    whenAnswered(scriptingCall(QStringLiteral("loadScript"), {path, name}),
                 [this, name, then](const QDBusMessage &loaded) {
                     // KWin answers -1 for a name it already holds.
                     const std::optional<QVariant> id = firstAnswer(loaded);
                     if (!id || id->toInt() < 0) {
                         if (onRefused)
                             onRefused();
                         finish(QStringLiteral("loadScript %1: %2")
                                    .arg(name, id ? QStringLiteral("refused") : loaded.errorMessage()));
                         return;
                     }
                     m_loaded.insert(name);
                     then();
                 });
}

void KWinScriptRunner::start()
{
    // Starts every loaded script not yet running: ours among them.
    whenAnswered(scriptingCall(QStringLiteral("start"), {}), [this](const QDBusMessage &started) {
        if (started.type() != QDBusMessage::ReplyMessage) {
            if (onRefused)
                onRefused();
            finish(QStringLiteral("start: %1").arg(started.errorMessage()));
        } else {
            waitUntilUnloaded();
        }
    });
}

void KWinScriptRunner::waitUntilUnloaded()
{
    whenAnswered(scriptingCall(QStringLiteral("isScriptLoaded"), {m_current.name}), [this](const QDBusMessage &r) {
        const std::optional<QVariant> loaded = firstAnswer(r);
        if (!loaded) {
            finish(QStringLiteral("isScriptLoaded: %1").arg(r.errorMessage()));
        } else if (!loaded->toBool()) {
            m_loaded.remove(m_current.name);
            if (m_current.markerName.isEmpty())
                finish({});
            else
                checkMarkerGone();
        } else if (m_took.elapsed() > kStepTimeoutMs) {
            // A window that never showed, say: the script waits no more.
            finish(QStringLiteral("%1 did not finish").arg(m_current.name));
        } else {
            QTimer::singleShot(kPollMs, this, &KWinScriptRunner::waitUntilUnloaded);
        }
    });
}

void KWinScriptRunner::checkMarkerGone()
{
    whenAnswered(scriptingCall(QStringLiteral("isScriptLoaded"), {m_current.markerName}),
                 [this](const QDBusMessage &r) {
                     const std::optional<QVariant> loaded = firstAnswer(r);
                     if (!loaded) {
                         finish(QStringLiteral("isScriptLoaded: %1").arg(r.errorMessage()));
                     } else if (loaded->toBool()) {
                         // KWin dropped the script without running it to
                         // its end: an error in it, say.
                         finish(QStringLiteral("%1 was unloaded without having run").arg(m_current.name));
                     } else {
                         m_loaded.remove(m_current.markerName);
                         finish({});
                     }
                 });
}

void KWinScriptRunner::finish(const QString &failure)
{
    for (const QString &path : {m_current.path, m_current.markerPath})
        if (!path.isEmpty())
            QFile::remove(path);
    if (!failure.isEmpty()) {
        qCWarning(lcWindowSystem).noquote() << "KWin script step failed:" << failure;
        for (const QString &name : {m_current.name, m_current.markerName})
            if (m_loaded.contains(name))
                unload(name);
    }
    qCDebug(lcWindowSystem).noquote() << "KWin step" << m_current.name << kindName(m_current.step.kind)
                                      << (failure.isEmpty() ? "done in" : "given up after") << m_took.elapsed() << "ms";
    // The callback may start a step of its own: it sees this one done.
    Current done = std::exchange(m_current, {});
    if (done.finished)
        done.finished(failure.isEmpty());
    next();
}

void KWinScriptRunner::unload(const QString &name)
{
    whenAnswered(scriptingCall(QStringLiteral("unloadScript"), {name}),
                 [this, name](const QDBusMessage &) { m_loaded.remove(name); });
}

void KWinScriptRunner::unloadAllNow()
{
    for (const QString &name : std::as_const(m_loaded))
        m_bus.call(scriptingCall(QStringLiteral("unloadScript"), {name}), QDBus::Block, kCallTimeoutMs);
    m_loaded.clear();
    for (const QString &path : {m_current.path, m_current.markerPath})
        if (!path.isEmpty())
            QFile::remove(path);
}

} // namespace overlay::ws
