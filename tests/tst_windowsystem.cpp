// The window-system layer's region handling: an empty outline leaves no pixel
// of the window drawn or clickable, where Qt would take an empty mask for no
// mask at all and show the whole window.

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
