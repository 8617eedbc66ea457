#pragma once

// Runs the KWin backend's steps through KWin's scripting interface on the
// session bus (org.kde.KWin, /Scripting), one after another, each as its own
// script: written fresh into a private directory, loaded, started, and
// waited for until it has unloaded itself. Nothing here blocks the GUI
// thread, and nothing of ours stays loaded in KWin once the program ends.

#include "kwinscript.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>

class QDBusMessage;

namespace overlay::ws {

class KWinScriptRunner final : public QObject
{
public:
    // How a step's script text is made: kwinScript, or another maker in tests.
    using ScriptMaker = std::function<QByteArray(const KWinScriptApi &, qint64 pid, int serial, const KWinStep &)>;

    // Scripts are written into `dir`, which only this user may write.
    KWinScriptRunner(const QDBusConnection &bus, KWinScriptApi api, QString dir, ScriptMaker makeScript = kwinScript);
    ~KWinScriptRunner() override;
    KWinScriptRunner(const KWinScriptRunner &) = delete;
    KWinScriptRunner &operator=(const KWinScriptRunner &) = delete;

    const KWinScriptApi &api() const { return m_api; }
    // Called each time KWin does not load or start one of our scripts.
    std::function<void()> onRefused;

    // Queues a step; `finished` learns whether it ran to its end.
    void queue(const KWinStep &step, std::function<void(bool)> finished = {});
    // Queues a step and returns once it has finished, events going on
    // meanwhile: for the probe at start-up.
    bool runAndWait(const KWinStep &step);

private:
    struct Queued {
        KWinStep step;
        std::function<void(bool)> finished;
    };
    struct Current {
        KWinStep step;
        QString name;
        QString path;
        QString markerName;
        QString markerPath;
        std::function<void(bool)> finished;
    };

    template <typename F>
    void whenAnswered(const QDBusMessage &call, F &&then);
    void next();
    void load(const QString &name, const QString &path, const std::function<void()> &then);
    void start();
    void waitUntilUnloaded();
    void checkMarkerGone();
    void finish(const QString &failure);
    void unload(const QString &name);
    void unloadAllNow();

    QDBusConnection m_bus;
    KWinScriptApi m_api;
    QString m_dir;
    ScriptMaker m_makeScript;
    std::deque<Queued> m_queue;
    QSet<QString> m_loaded;
    Current m_current;
    QElapsedTimer m_took;
    bool m_busy = false;
    int m_count = 0;
};

} // namespace overlay::ws
