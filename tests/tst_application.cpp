// Pure start-up rules: the application title and the first placement.
#include "application.h"
#include "windowsystem.h"

#include <QTest>

class TestApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void title_data();
    void title();
    void centring_data();
    void centring();
    void environment_data();
    void environment();
};

void TestApplication::title_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << QStringLiteral("/usr/bin/guideline") << QStringLiteral("guideline");
    QTest::newRow("first letter kept") << QStringLiteral("RangeRuler") << QStringLiteral("Rangeruler");
    QTest::newRow("extension dropped") << QStringLiteral("C:/Tools/SLOPELINE.EXE") << QStringLiteral("Slopeline");
    QTest::newRow("relative") << QStringLiteral("./build/Guide.Line.bin") << QStringLiteral("Guide.line");
}

void TestApplication::title()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(overlay::applicationTitle(path), title);
}

void TestApplication::centring_data()
{
    QTest::addColumn<QSize>("desktop");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("at");
    QTest::newRow("guideline 1024x768") << QSize(1024, 768) << QSize(667, 77) << QPoint(178, 345);
    QTest::newRow("rangeruler 1024x768") << QSize(1024, 768) << QSize(763, 189) << QPoint(130, 289);
    QTest::newRow("odd remainder rounds down") << QSize(1025, 769) << QSize(667, 77) << QPoint(179, 346);
    QTest::newRow("narrower desktop") << QSize(600, 768) << QSize(667, 77) << QPoint(0, 345);
    QTest::newRow("lower desktop") << QSize(1024, 60) << QSize(667, 77) << QPoint(178, 0);
}

void TestApplication::centring()
{
    QFETCH(QSize, desktop);
    QFETCH(QSize, window);
    QFETCH(QPoint, at);
    const overlay::Point p
        = overlay::centredPosition({desktop.width(), desktop.height()}, {window.width(), window.height()});
    QCOMPARE(QPoint(p.x, p.y), at);
}

void TestApplication::environment_data()
{
    QTest::addColumn<QByteArray>("platformBefore");
    QTest::addColumn<QByteArray>("platformAfter");
    // Inside a Wayland session the tools go to XWayland unless the user chose.
    QTest::newRow("no choice") << QByteArray() << QByteArray("xcb");
    QTest::newRow("user chose wayland") << QByteArray("wayland") << QByteArray("wayland");
    QTest::newRow("user chose offscreen") << QByteArray("offscreen") << QByteArray("offscreen");
}

void TestApplication::environment()
{
    QFETCH(QByteArray, platformBefore);
    QFETCH(QByteArray, platformAfter);
    const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
    if (platformBefore.isEmpty())
        qunsetenv("QT_QPA_PLATFORM");
    else
        qputenv("QT_QPA_PLATFORM", platformBefore);
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    qputenv("QT_SCALE_FACTOR", "2");
    qputenv("QT_SCREEN_SCALE_FACTORS", "1.5");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "1");

    overlay::ws::prepareEnvironment();

    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), platformAfter);
    // Layout, outline and pointer stay in device pixels.
    QCOMPARE(qgetenv("QT_ENABLE_HIGHDPI_SCALING"), QByteArray("0"));
    QVERIFY(!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"));
    QVERIFY(!qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS"));
    qputenv("QT_QPA_PLATFORM", saved);
    qunsetenv("WAYLAND_DISPLAY");
}

QTEST_GUILESS_MAIN(TestApplication)
#include "tst_application.moc"
