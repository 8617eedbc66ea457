// The scripts the KWin backend hands to KWin: the names of the KWin that
// answers, each step's action with its numbers in their places, and the
// unloading that tells the program a script has run.

#include "kwinscript.h"
#include "kwinstartscales.h"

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
    void screensFromSupportInformation_data();
    void screensFromSupportInformation();
    void workingScalesOfKWinsScreens_data();
    void workingScalesOfKWinsScreens();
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

namespace {

// The screens section as KWin 5.27 and 6.3 write it, one screen a block.
QString screenBlock(int index, const QString &name, const QString &enabled, const QString &scale)
{
    QString block = QStringLiteral("Screen %1:\n---------\nName: %2\n").arg(index).arg(name);
    if (!enabled.isEmpty())
        block += QStringLiteral("Enabled: %1\n").arg(enabled);
    block += QStringLiteral("Geometry: 0,0,1024x768\nPhysical size: -1x-1mm\n");
    if (!scale.isEmpty())
        block += QStringLiteral("Scale: %1\n").arg(scale);
    return block + QStringLiteral("Refresh Rate: 60000\nAdaptive Sync: incapable\n\n");
}

QString supportInformation(const QString &screens)
{
    return QStringLiteral("Version\n=======\nKWin version: 6.3.6\n\nScreens\n=======\nActive screen follows mouse: "
                          "yes\nNumber of Screens: 2\n\n")
        + screens + QStringLiteral("Compositing\n===========\nCompositing is active\n");
}

} // namespace

void TestKWinScript::screensFromSupportInformation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("screens"); // "name=scale"; empty: none taken
    QTest::newRow("one, 5.27 (no Enabled line)")
        << supportInformation(screenBlock(0, QStringLiteral("Virtual-0"), {}, QStringLiteral("1.5")))
        << QStringList{QStringLiteral("Virtual-0=1.5")};
    QTest::newRow("laptop 200 %, monitor 100 %")
        << supportInformation(screenBlock(0, QStringLiteral("eDP-1"), QStringLiteral("1"), QStringLiteral("2"))
                              + screenBlock(1, QStringLiteral("HDMI-A-1"), QStringLiteral("1"), QStringLiteral("1")))
        << QStringList{QStringLiteral("eDP-1=2"), QStringLiteral("HDMI-A-1=1")};
    QTest::newRow("a disabled screen left out")
        << supportInformation(screenBlock(0, QStringLiteral("eDP-1"), QStringLiteral("0"), QStringLiteral("2"))
                              + screenBlock(1, QStringLiteral("HDMI-A-1"), QStringLiteral("1"), QStringLiteral("1.25")))
        << QStringList{QStringLiteral("HDMI-A-1=1.25")};
    // A screen whose scale cannot be read makes the whole answer unusable:
    // the Wayland connection is asked instead.
    QTest::newRow("a screen with no scale")
        << supportInformation(screenBlock(0, QStringLiteral("eDP-1"), QStringLiteral("1"), {})
                              + screenBlock(1, QStringLiteral("HDMI-A-1"), QStringLiteral("1"), QStringLiteral("1")))
        << QStringList{};
    QTest::newRow("a scale that is no number")
        << supportInformation(screenBlock(0, QStringLiteral("eDP-1"), QStringLiteral("1"), QStringLiteral("big")))
        << QStringList{};
    QTest::newRow("a nameless screen") << supportInformation(
        screenBlock(0, QString(), QStringLiteral("1"), QStringLiteral("1")))
                                       << QStringList{};
    QTest::newRow("no screens section") << QStringLiteral("Version\n=======\nKWin version: 5.27.5\n") << QStringList{};
}

void TestKWinScript::screensFromSupportInformation()
{
    QFETCH(QString, text);
    QFETCH(QStringList, screens);
    QStringList got;
    for (const auto &screen : overlay::ws::kwinScreens(text))
        got << screen.name + QLatin1Char('=') + QString::number(screen.scale);
    QCOMPARE(got, screens);
}

void TestKWinScript::workingScalesOfKWinsScreens_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("qtTakesFractional");
    QTest::addColumn<QList<int>>("per120"); // for screens at 1.5, 2 and 1.25
    QTest::newRow("KWin 6, Qt 6.8") << QStringLiteral("6.3.6") << true << QList<int>{180, 240, 150};
    QTest::newRow("KWin 5.27, Qt 6.8") << QStringLiteral("5.27.5") << true << QList<int>{180, 240, 150};
    // KWin gives a fractional output the whole scale above it.
    QTest::newRow("KWin 5.27, Qt 6.4") << QStringLiteral("5.27.5") << false << QList<int>{240, 240, 240};
    QTest::newRow("KWin 5.26, Qt 6.8") << QStringLiteral("5.26.0") << true << QList<int>{240, 240, 240};
}

void TestKWinScript::workingScalesOfKWinsScreens()
{
    QFETCH(QString, version);
    QFETCH(bool, qtTakesFractional);
    QFETCH(QList<int>, per120);
    const overlay::ws::KWinStartFacts facts{
        QVersionNumber::fromString(version),
        {{QStringLiteral("eDP-1"), 1.5}, {QStringLiteral("DP-1"), 2}, {QStringLiteral("HDMI-A-1"), 1.25}}};
    QList<int> got;
    QStringList names;
    for (const auto &s : overlay::ws::workingKWinScales(facts, qtTakesFractional)) {
        got << s.scale.per120();
        names << s.name;
    }
    QCOMPARE(got, per120);
    QCOMPARE(names, (QStringList{QStringLiteral("eDP-1"), QStringLiteral("DP-1"), QStringLiteral("HDMI-A-1")}));
}

QTEST_APPLESS_MAIN(TestKWinScript)
#include "tst_kwinscript.moc"
