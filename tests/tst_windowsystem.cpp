// The window-system layer's region handling: an empty outline leaves no pixel
// of the window drawn or clickable, where Qt would take an empty mask for no
// mask at all and show the whole window.

#include "kwinwayland.h"
#include "windowsystem.h"
#include "x11support.h"

#include <QTest>
#include <QWidget>

class TestWindowSystem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void maskCoversExactlyTheOutline_data();
    void maskCoversExactlyTheOutline();
    void emptyOutlineAfterAShape();
    void kwinApiFromItsVersion_data();
    void kwinApiFromItsVersion();
    void xwaylandFromWhatTheServerSays_data();
    void xwaylandFromWhatTheServerSays();
};

void TestWindowSystem::maskCoversExactlyTheOutline_data()
{
    QTest::addColumn<QRegion>("outline");
    QTest::newRow("empty") << QRegion();
    QTest::newRow("empty rectangle") << QRegion(QRect(10, 10, 0, 5));
    QTest::newRow("one pixel") << QRegion(0, 0, 1, 1);
    QTest::newRow("strip and line") << (QRegion(0, 0, 41, 77) | QRegion(41, 0, 624, 1));
    QTest::newRow("partly outside the window") << QRegion(-5, -5, 20, 20);
}

void TestWindowSystem::maskCoversExactlyTheOutline()
{
    QFETCH(QRegion, outline);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(667, 77);
    const QRegion inside(window.rect());

    overlay::ws::windowSystem().setWindowRegion(&window, outline);
    // Never the "no mask" that shows everything, and within the window
    // exactly the outline's pixels.
    QVERIFY(!window.mask().isEmpty());
    QCOMPARE(window.mask() & inside, outline & inside);
}

void TestWindowSystem::emptyOutlineAfterAShape()
{
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(300, 100);
    overlay::ws::windowSystem().setWindowRegion(&window, QRegion(0, 0, 40, 100));
    overlay::ws::windowSystem().setWindowRegion(&window, QRegion());
    QVERIFY(!window.mask().isEmpty());
    QVERIFY((window.mask() & QRegion(window.rect())).isEmpty());
    overlay::ws::windowSystem().setWindowRegion(&window, QRegion(0, 0, 40, 100));
    QCOMPARE(window.mask(), QRegion(0, 0, 40, 100));
}

// KWin 5.27 and Plasma 6's KWin name the window list and its signal
// differently; the scripts use the names of the KWin that answers. Only
// 5.27 runs in the compositor test, so Plasma 6's names are checked here.
void TestWindowSystem::kwinApiFromItsVersion_data()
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

void TestWindowSystem::kwinApiFromItsVersion()
{
    QFETCH(QString, supportInformation);
    QFETCH(int, major);
    QFETCH(QString, windowList);
    QFETCH(QString, windowAdded);
    const overlay::ws::KWinScriptApi api = overlay::ws::kwinScriptApiFor(supportInformation);
    QCOMPARE(api.majorVersion, major);
    QCOMPARE(api.windowList, windowList);
    QCOMPARE(api.windowAdded, windowAdded);

    // A placement that may wait for the window uses both names; the script
    // names our process, the place and itself (to unload), and nothing else
    // varies.
    overlay::ws::KWinStep place;
    place.kind = overlay::ws::KWinStep::Kind::MoveTo;
    place.x = 24;
    place.y = 270;
    place.mayBeNew = true;
    const QString script = QString::fromUtf8(overlay::ws::kwinScript(api, 4321, 7, place));
    QVERIFY2(script.contains(QStringLiteral("workspace.%1()").arg(windowList)), qPrintable(script));
    QVERIFY2(script.contains(QStringLiteral("workspace.%1.connect").arg(windowAdded)), qPrintable(script));
    QVERIFY2(script.contains(QStringLiteral("w.pid === 4321")), qPrintable(script));
    QVERIFY2(script.contains(QStringLiteral("{x: 24, y: 270,")), qPrintable(script));
    QVERIFY2(script.contains(QStringLiteral("'unloadScript', 'overlayframe_4321_7'")), qPrintable(script));
    overlay::ws::KWinStep other = place;
    other.x = 25;
    QCOMPARE(QString::fromUtf8(overlay::ws::kwinScript(api, 4321, 7, other)),
             QString(script).replace(QStringLiteral("x: 24"), QStringLiteral("x: 25")));
}

QTEST_MAIN(TestWindowSystem)
#include "tst_windowsystem.moc"

void TestWindowSystem::xwaylandFromWhatTheServerSays_data()
{
    QTest::addColumn<bool>("extension");
    QTest::addColumn<QStringList>("outputs");
    QTest::addColumn<bool>("xwayland");
    // Xwayland 22 (mutter 43, KWin 5.27): no extension, outputs XWAYLAND0, ...
    QTest::newRow("Xwayland 22") << false << QStringList{QStringLiteral("XWAYLAND0")} << true;
    QTest::newRow("Xwayland 22, two outputs")
        << false << QStringList{QStringLiteral("XWAYLAND0"), QStringLiteral("XWAYLAND1")} << true;
    // Xwayland 24 under mutter 48 names its output after the monitor.
    QTest::newRow("Xwayland 24 under mutter 48") << true << QStringList{QStringLiteral("Meta-0")} << true;
    QTest::newRow("Xwayland 24, XWAYLAND names") << true << QStringList{QStringLiteral("XWAYLAND0")} << true;
    QTest::newRow("Xvfb") << false << QStringList{QStringLiteral("screen")} << false;
    QTest::newRow("X.Org") << false << QStringList{QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")} << false;
    QTest::newRow("no outputs") << false << QStringList{} << false;
}

void TestWindowSystem::xwaylandFromWhatTheServerSays()
{
    QFETCH(bool, extension);
    QFETCH(QStringList, outputs);
    QFETCH(bool, xwayland);
    QCOMPARE(overlay::ws::x11::isXwayland(extension, outputs), xwayland);
}
