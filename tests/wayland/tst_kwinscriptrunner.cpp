// The KWin backend's script runner against a real KWin: a probe that ran to
// its end is told from one KWin dropped (an error in it) or that never
// finished, and a name KWin refuses is reported as a refusal. Whatever
// happened, nothing of the runner's stays loaded in KWin or on disk.

#include "kwinscriptrunner.h"
#include "kwinsession.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using overlay::ws::KWinScriptApi;
using overlay::ws::KWinScriptRunner;
using overlay::ws::KWinStep;

namespace {

// How a row's script text differs from what the backend writes.
enum class Script { AsMade, SyntaxError, ThrowsFirst, NeverFinishes, NameHeld };

} // namespace

Q_DECLARE_METATYPE(Script)

namespace {

QByteArray scriptFor(Script kind, const KWinScriptApi &api, qint64 pid, int serial, const KWinStep &step)
{
    QByteArray text = overlay::ws::kwinScript(api, pid, serial, step);
    switch (kind) {
    case Script::AsMade:
    case Script::NameHeld:
        return text;
    case Script::SyntaxError:
        // A move's numbers out of their places.
        return text.replace("{x: g.x + 0, y: g.y + 0,", "{x: g.x + , y: g.y + 0 0,");
    case Script::ThrowsFirst:
        return "throw new Error('before anything');\n" + text;
    case Script::NeverFinishes:
        return "// does nothing, unloads nothing\n";
    }
    return text;
}

} // namespace

class TestKWinScriptRunner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void probeTellsARunFromADrop_data();
    void probeTellsARunFromADrop();

private:
    std::unique_ptr<e2e::KWinSession> m_session;
    std::unique_ptr<QDBusConnection> m_bus;
    KWinScriptApi m_api;
};

void TestKWinScriptRunner::initTestCase()
{
    m_session = std::make_unique<e2e::KWinSession>();
    START_SESSION(*m_session, QStringLiteral(UNDERLAY_PATH));
    m_bus = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(m_session->programEnvironment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")),
                                      QStringLiteral("runner-test")));
    QVERIFY2(m_bus->isConnected(), qPrintable(m_bus->lastError().message()));
    m_api = overlay::ws::kwinScriptApiFor(QStringLiteral("KWin version: %1.0.0").arg(m_session->kwinMajor()));
}

void TestKWinScriptRunner::cleanupTestCase()
{
    m_bus.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("runner-test"));
    m_session.reset();
}

void TestKWinScriptRunner::probeTellsARunFromADrop_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<bool>("ran");
    QTest::addColumn<bool>("refused");
    QTest::newRow("as the backend writes it") << Script::AsMade << true << false;
    QTest::newRow("a syntax error") << Script::SyntaxError << false << false;
    QTest::newRow("an error before it acts") << Script::ThrowsFirst << false << false;
    QTest::newRow("never unloads itself") << Script::NeverFinishes << false << false;
    QTest::newRow("its name held by another") << Script::NameHeld << false << true;
}

void TestKWinScriptRunner::probeTellsARunFromADrop()
{
    QFETCH(Script, script);
    QFETCH(bool, ran);
    QFETCH(bool, refused);
    const qint64 pid = QCoreApplication::applicationPid();
    // A runner's first step is its first script.
    const QString name = overlay::ws::kwinScriptName(pid, 1);
    const QString marker = overlay::ws::kwinMarkerName(pid, 1);
    if (script == Script::NameHeld)
        QVERIFY2(m_session->runScript(QStringLiteral("// holds the name\n"), name),
                 qPrintable(m_session->errorString()));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    bool wasRefused = false;
    KWinScriptRunner runner(*m_bus, m_api, dir.path(),
                            [script](const KWinScriptApi &api, qint64 p, int serial, const KWinStep &step) {
                                return scriptFor(script, api, p, serial, step);
                            });
    runner.onRefused = [&] { wasRefused = true; };
    std::optional<bool> answer;
    runner.queue(KWinStep::probe(), [&](bool r) { answer = r; });
    QVERIFY(e2e::waitForState([&] { return answer.has_value(); }));
    QCOMPARE(*answer, ran);
    QCOMPARE(wasRefused, refused);
    QVERIFY2(QDir(dir.path()).isEmpty(), qPrintable(QDir(dir.path()).entryList().join(u' ')));
    // A failed step's scripts are unloaded without waiting.
    QVERIFY(e2e::waitForState([&] { return !m_session->scriptLoaded(marker); }));
    if (script != Script::NameHeld)
        QVERIFY(e2e::waitForState([&] { return !m_session->scriptLoaded(name); }));
    m_session->unloadOwnScripts();
    QVERIFY(!m_session->scriptLoaded(name));
}

QTEST_GUILESS_MAIN(TestKWinScriptRunner)
#include "tst_kwinscriptrunner.moc"
