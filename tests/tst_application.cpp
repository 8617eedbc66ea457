// Pure start-up rules: the application title and the first placement.
#include "application.h"

#include <QTest>

// Each test slot runs once per row of the table its _data partner fills, and QFETCH finds columns
// by name, so a column renamed or retyped in one place must change in the other.
class TestApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void title_data();
    void title();
    void centring_data();
    void centring();
};

void TestApplication::title_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << QStringLiteral("/usr/bin/guideline") << QStringLiteral("guideline");
    QTest::newRow("first letter kept") << QStringLiteral("RangeRuler") << QStringLiteral("Rangeruler");
    // The title takes the last path part without its suffix and lowers every letter after the
    // first, so SLOPELINE.EXE gives Slopeline.
    QTest::newRow("extension dropped") << QStringLiteral("C:/Tools/SLOPELINE.EXE") << QStringLiteral("Slopeline");
    // Only the last suffix goes: Guide.Line.bin keeps its inner dot.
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
    // Half the leftover space, fraction dropped: (1024 - 667) / 2 is 178.5, giving 178.
    QTest::newRow("guideline 1024x768") << QSize(1024, 768) << QSize(667, 77) << QPoint(178, 345);
    QTest::newRow("rangeruler 1024x768") << QSize(1024, 768) << QSize(763, 189) << QPoint(130, 289);
    QTest::newRow("odd remainder rounds down") << QSize(1025, 769) << QSize(667, 77) << QPoint(179, 346);
    // 600 - 667 is negative, so x stops at 0 while y is still centred.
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

QTEST_GUILESS_MAIN(TestApplication)
#include "tst_application.moc"
