#pragma once

// Runs the KWin backend's steps through KWin's scripting interface on the
// session bus (org.kde.KWin, /Scripting), one after another, each as its own
// script: written fresh into a private directory, loaded, started, and
// waited for until it has unloaded itself, its answers taken through the
// event loop. Nothing of ours stays loaded in KWin once the program ends.

#include "kwinscript.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>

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

    // Queues a step; `finished` learns whether it ran to its end. Nothing
    // waits on the GUI thread.
    void queue(const KWinStep &step, std::function<void(bool)> finished = {});

private:
    struct Queued {
        KWinStep step;
        std::function<void(bool)> finished;
    };
    // Each step asks KWin in stages: load its marker (if it proves it ran),
    // load the script, start it, wait until the script and then its marker
    // are unloaded.
    enum class Stage { LoadMarker, LoadScript, Start, AwaitScript, AwaitMarker };
    // What follows an answer: the next question now, the same one a little
    // later, or the step's end.
    enum class Next { Ask, AskLater, Finished };
    struct Current {
        KWinStep step;
        QString name;
        QString path;
        QString markerName;
        QString markerPath;
        std::function<void(bool)> finished;
        Stage stage = Stage::LoadScript;
        QString failure;
    };

    template <typename F>
    void whenAnswered(const QDBusMessage &call, F &&then);
    bool begin(Queued queued);
    QDBusMessage question() const;
    Next answered(const QDBusMessage &reply);
    Next failed(const QString &why);
    void next();
    void ask();
    bool finish();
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
