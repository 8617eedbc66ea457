// The scripts the KWin backend hands to KWin: the names of the KWin that
// answers, each step's action with its numbers in their places, and the
// unloading that tells the program a script has run.

#include "kwinscript.h"

#include <QTest>

using overlay::ws::KWinScriptApi;
using overlay::ws::KWinStep;

Q_DECLARE_METATYPE(KWinStep)

class TestKWinScript : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void apiFromItsVersion_data();
    void apiFromItsVersion();
    void eachStepActsWithItsNumbers_data();
    void eachStepActsWithItsNumbers();
    void probeUnloadsItsMarkerBeforeItself();
};

namespace {

const KWinScriptApi kKWin5 = overlay::ws::kwinScriptApiFor(QStringLiteral("KWin version: 5.27.5\n"));

QString scriptOf(const KWinStep &step, const KWinScriptApi &api = kKWin5)
{
    return QString::fromUtf8(overlay::ws::kwinScript(api, 4321, 7, step));
}

} // namespace

// KWin 5.27 and Plasma 6's KWin name the window list and its signal
// differently; the scripts use the names of the KWin that answers.
void TestKWinScript::apiFromItsVersion_data()
{
    QTest::addColumn<QString>("supportInformation");
    QTest::addColumn<int>("major");
    QTest::addColumn<QString>("windowList");
    QTest::addColumn<QString>("windowAdded");
    QTest::newRow("5.27") << QStringLiteral("Version\n=======\nKWin version: 5.27.5\nQt Version: 5.15.8\n") << 5
                          << QStringLiteral("clientList") << QStringLiteral("clientAdded");
    QTest::newRow("6.0") << QStringLiteral("Version\n=======\nKWin version: 6.0.90\nQt Version: 6.7.0\n") << 6
                         << QStringLiteral("windowList") << QStringLiteral("windowAdded");
    QTest::newRow("none stated") << QStringLiteral("Qt Version: 6.7.0\n") << 0 << QStringLiteral("clientList")
                                 << QStringLiteral("clientAdded");
}

void TestKWinScript::apiFromItsVersion()
{
    QFETCH(QString, supportInformation);
    QFETCH(int, major);
    QFETCH(QString, windowList);
    QFETCH(QString, windowAdded);
    const KWinScriptApi api = overlay::ws::kwinScriptApiFor(supportInformation);
    QCOMPARE(api.majorVersion, major);
    QCOMPARE(api.windowList, windowList);
    QCOMPARE(api.windowAdded, windowAdded);

    // A placement that may wait for the window uses both names; the script
    // names our process, the place and itself (to unload), and nothing else
    // varies.
    const QString script = scriptOf(KWinStep::moveTo(24, 270).forNewWindow(), api);
    QVERIFY2(script.contains(QStringLiteral("workspace.%1()").arg(windowList)), qPrintable(script));
    QVERIFY2(script.contains(QStringLiteral("workspace.%1.connect").arg(windowAdded)), qPrintable(script));
    QVERIFY2(script.contains(QStringLiteral("w.pid === 4321")), qPrintable(script));
    QVERIFY2(script.contains(QStringLiteral("{x: 24, y: 270,")), qPrintable(script));
    QVERIFY2(script.contains(QStringLiteral("'unloadScript', 'overlayframe_4321_7'")), qPrintable(script));
    QCOMPARE(scriptOf(KWinStep::moveTo(25, 270).forNewWindow(), api),
             QString(script).replace(QStringLiteral("x: 24"), QStringLiteral("x: 25")));
}

// Each maker's numbers land where KWin reads them, the size kept; a step for
// a window that may not be mapped yet also waits for it.
void TestKWinScript::eachStepActsWithItsNumbers_data()
{
    QTest::addColumn<KWinStep>("step");
    QTest::addColumn<QString>("action");
    QTest::newRow("keep above") << KWinStep::keepAbove(true) << QStringLiteral("w.keepAbove = true;");
    QTest::newRow("no longer above") << KWinStep::keepAbove(false) << QStringLiteral("w.keepAbove = false;");
    QTest::newRow("move to") << KWinStep::moveTo(24, 270)
                             << QStringLiteral("{x: 24, y: 270, width: g.width, height: g.height}");
    QTest::newRow("move top to") << KWinStep::moveTopTo(55)
                                 << QStringLiteral("{x: g.x, y: 55, width: g.width, height: g.height}");
    QTest::newRow("move by") << KWinStep::moveBy(3, -1)
                             << QStringLiteral("{x: g.x + 3, y: g.y + -1, width: g.width, height: g.height}");
    QTest::newRow("probe") << KWinStep::probe()
                           << QStringLiteral("{x: g.x + 0, y: g.y + 0, width: g.width, height: g.height}");
}

void TestKWinScript::eachStepActsWithItsNumbers()
{
    QFETCH(KWinStep, step);
    QFETCH(QString, action);
    const QString script = scriptOf(step);
    QVERIFY2(script.contains(QStringLiteral("function act(w) { ")), qPrintable(script));
    QVERIFY2(script.contains(action), qPrintable(script));
    QVERIFY2(!script.contains(QStringLiteral(".connect(")), qPrintable(script));
    QVERIFY2(script.endsWith(QStringLiteral("    done();\n})();\n")), qPrintable(script));

    const QString forNew = scriptOf(step.forNewWindow());
    QVERIFY2(forNew.contains(action), qPrintable(forNew));
    QVERIFY2(forNew.contains(QStringLiteral("workspace.clientAdded.connect(function (w) { if (ours(w)) { act(w); "
                                            "done(); } });")),
             qPrintable(forNew));
}

// KWin unloads a script that fails as well as one that unloaded itself; only
// the probe's marker, unloaded by the probe as its last act but one, tells
// that the probe ran to its end. Other steps have no marker.
void TestKWinScript::probeUnloadsItsMarkerBeforeItself()
{
    const QString marker = overlay::ws::kwinMarkerName(4321, 7);
    QCOMPARE(marker, QStringLiteral("overlayframe_4321_7_ran"));
    const QString probe = scriptOf(KWinStep::probe());
    const qsizetype markerGone = probe.indexOf(QStringLiteral("'unloadScript', '%1'").arg(marker));
    const qsizetype selfGone = probe.indexOf(QStringLiteral("'unloadScript', 'overlayframe_4321_7'"));
    QVERIFY2(markerGone > 0 && selfGone > markerGone, qPrintable(probe));
    QVERIFY2(probe.indexOf(QStringLiteral("function done()")) < markerGone, qPrintable(probe));

    QVERIFY(!scriptOf(KWinStep::moveBy(0, 0)).contains(marker));
    QVERIFY(!QString::fromUtf8(overlay::ws::kwinMarkerScript()).contains(QStringLiteral("unloadScript")));
}

QTEST_APPLESS_MAIN(TestKWinScript)
#include "tst_kwinscript.moc"
