#include "kwinscriptrunner.h"

#include "logging.h"
#include "runtimefile.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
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

// Makes a step the current one and writes its script (and marker); false,
// with the failure noted, when it cannot.
bool KWinScriptRunner::begin(Queued queued)
{
    const qint64 pid = QCoreApplication::applicationPid();
    const int serial = ++m_count;
    m_current = {};
    m_current.step = queued.step;
    m_current.finished = std::move(queued.finished);
    m_current.name = kwinScriptName(pid, serial);
    m_took.start();
    if (m_current.step.provesItRan) {
        m_current.markerName = kwinMarkerName(pid, serial);
        m_current.markerPath = writeFreshFile(m_dir, kFilePrefix, kFileSuffix, kwinMarkerScript());
        if (m_current.markerPath.isEmpty()) {
            failed(QStringLiteral("cannot write a script in %1").arg(m_dir));
            return false;
        }
    }
    m_current.path = writeFreshFile(m_dir, kFilePrefix, kFileSuffix, m_makeScript(m_api, pid, serial, m_current.step));
    if (m_current.path.isEmpty()) {
        failed(QStringLiteral("cannot write a script in %1").arg(m_dir));
        return false;
    }
    m_current.stage = m_current.markerName.isEmpty() ? Stage::LoadScript : Stage::LoadMarker;
    return true;
}

QDBusMessage KWinScriptRunner::question() const
{
    switch (m_current.stage) {
    case Stage::LoadMarker:
        return scriptingCall(QStringLiteral("loadScript"), {m_current.markerPath, m_current.markerName});
    case Stage::LoadScript:
        return scriptingCall(QStringLiteral("loadScript"), {m_current.path, m_current.name});
    case Stage::Start:
        // Starts every loaded script not yet running: ours among them.
        return scriptingCall(QStringLiteral("start"), {});
    case Stage::AwaitScript:
        return scriptingCall(QStringLiteral("isScriptLoaded"), {m_current.name});
    case Stage::AwaitMarker:
        return scriptingCall(QStringLiteral("isScriptLoaded"), {m_current.markerName});
    }
    return {};
}

KWinScriptRunner::Next KWinScriptRunner::answered(const QDBusMessage &reply)
{
    switch (m_current.stage) {
    case Stage::LoadMarker:
    case Stage::LoadScript: {
        const bool marker = m_current.stage == Stage::LoadMarker;
        const QString &name = marker ? m_current.markerName : m_current.name;
        // KWin answers -1 for a name it already holds.
        const std::optional<QVariant> id = firstAnswer(reply);
        if (!id || id->toInt() < 0) {
            if (onRefused)
                onRefused();
            return failed(
                QStringLiteral("loadScript %1: %2").arg(name, id ? QStringLiteral("refused") : reply.errorMessage()));
        }
        m_loaded.insert(name);
        m_current.stage = marker ? Stage::LoadScript : Stage::Start;
        return Next::Ask;
    }
    case Stage::Start:
        if (reply.type() != QDBusMessage::ReplyMessage) {
            if (onRefused)
                onRefused();
            return failed(QStringLiteral("start: %1").arg(reply.errorMessage()));
        }
        m_current.stage = Stage::AwaitScript;
        return Next::Ask;
    case Stage::AwaitScript: {
        const std::optional<QVariant> loaded = firstAnswer(reply);
        if (!loaded)
            return failed(QStringLiteral("isScriptLoaded: %1").arg(reply.errorMessage()));
        if (loaded->toBool()) {
            // A window that never showed, say: the script waits no more.
            if (m_took.elapsed() > kStepTimeoutMs)
                return failed(QStringLiteral("%1 did not finish").arg(m_current.name));
            return Next::AskLater;
        }
        m_loaded.remove(m_current.name);
        if (m_current.markerName.isEmpty())
            return Next::Finished;
        m_current.stage = Stage::AwaitMarker;
        return Next::Ask;
    }
    case Stage::AwaitMarker: {
        const std::optional<QVariant> loaded = firstAnswer(reply);
        if (!loaded)
            return failed(QStringLiteral("isScriptLoaded: %1").arg(reply.errorMessage()));
        // KWin dropped the script without running it to its end: an error
        // in it, say.
        if (loaded->toBool())
            return failed(QStringLiteral("%1 was unloaded without having run").arg(m_current.name));
        m_loaded.remove(m_current.markerName);
        return Next::Finished;
    }
    }
    return failed(QStringLiteral("no such stage"));
}

KWinScriptRunner::Next KWinScriptRunner::failed(const QString &why)
{
    m_current.failure = why;
    return Next::Finished;
}

// The next queued step, its questions answered through the event loop.
void KWinScriptRunner::next()
{
    if (m_queue.empty()) {
        m_busy = false;
        return;
    }
    m_busy = true;
    Queued queued = std::move(m_queue.front());
    m_queue.pop_front();
    if (begin(std::move(queued))) {
        ask();
    } else {
        finish();
        next();
    }
}

void KWinScriptRunner::ask()
{
    whenAnswered(question(), [this](const QDBusMessage &reply) {
        switch (answered(reply)) {
        case Next::Ask:
            ask();
            break;
        case Next::AskLater:
            QTimer::singleShot(kPollMs, this, &KWinScriptRunner::ask);
            break;
        case Next::Finished:
            finish();
            next();
            break;
        }
    });
}

// Ends the current step: its files removed, whatever of it is still loaded
// unloaded when it failed, its caller told. Whether it ran to its end.
bool KWinScriptRunner::finish()
{
    for (const QString &path : {m_current.path, m_current.markerPath})
        if (!path.isEmpty())
            QFile::remove(path);
    const QString failure = m_current.failure;
    if (!failure.isEmpty()) {
        qCWarning(lcWindowSystem).noquote() << "KWin script step failed:" << failure;
        for (const QString &name : {m_current.name, m_current.markerName})
            if (m_loaded.contains(name))
                unload(name);
    }
    qCDebug(lcWindowSystem).noquote() << "KWin step" << m_current.name << kindName(m_current.step.kind)
                                      << (failure.isEmpty() ? "done in" : "given up after") << m_took.elapsed() << "ms";
    // The callback may queue a step of its own: it sees this one done.
    Current done = std::exchange(m_current, {});
    if (done.finished)
        done.finished(failure.isEmpty());
    return failure.isEmpty();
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
