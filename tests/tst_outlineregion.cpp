// Outlines as the regions a window's shape is set from: a rectangle's right
// and bottom edges lie outside it, empty rectangles add nothing, and a
// polygon that crosses itself leaves out what it covers twice (slopeline's
// band may fold over at steep slopes).

#include "outlineregion.h"

#include <QTest>

#include <vector>

using overlay::Point;
using overlay::Rect;

Q_DECLARE_METATYPE(std::vector<Rect>)

class TestOutlineRegion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rectsCoverTheirPixelsOnly_data();
    void rectsCoverTheirPixelsOnly();
    void polygonFillsOddEven();
};

void TestOutlineRegion::rectsCoverTheirPixelsOnly_data()
{
    QTest::addColumn<std::vector<Rect>>("rects");
    QTest::addColumn<QRegion>("region");
    QTest::newRow("none") << std::vector<Rect>{} << QRegion();
    QTest::newRow("one row") << std::vector<Rect>{{0, 7, 30, 8}} << QRegion(0, 7, 30, 1);
    QTest::newRow("one column") << std::vector<Rect>{{4, 0, 5, 9}} << QRegion(4, 0, 1, 9);
    QTest::newRow("empty ones add nothing")
        << std::vector<Rect>{{0, 0, 0, 5}, {3, 3, 9, 3}, {8, 2, 6, 4}, {1, 1, 3, 2}} << QRegion(1, 1, 2, 1);
    QTest::newRow("touching, not overlapping")
        << std::vector<Rect>{{0, 0, 10, 2}, {0, 2, 2, 6}} << (QRegion(0, 0, 10, 2) + QRegion(0, 2, 2, 4));
    QTest::newRow("overlapping") << std::vector<Rect>{{0, 0, 6, 6}, {3, 3, 9, 9}}
                                 << (QRegion(0, 0, 6, 6) + QRegion(3, 3, 6, 6));
}

void TestOutlineRegion::rectsCoverTheirPixelsOnly()
{
    QFETCH(std::vector<Rect>, rects);
    QFETCH(QRegion, region);
    QCOMPARE(overlay::regionFromRects(rects), region);
}

void TestOutlineRegion::polygonFillsOddEven()
{
    // A plain rectangle as a polygon: exactly its pixels.
    const std::vector<Point> box{{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    QCOMPARE(overlay::regionFromPolygon(box), QRegion(0, 0, 10, 5));

    // Two squares traced as one path, overlapping at 5..10: the overlap is
    // covered twice and so left out; each square's own part stays.
    const std::vector<Point> twoSquares{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0},
                                        {5, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 5}};
    const QRegion folded = overlay::regionFromPolygon(twoSquares);
    QVERIFY(folded.contains(QPoint(2, 2)));
    QVERIFY(folded.contains(QPoint(12, 12)));
    QVERIFY(!folded.contains(QPoint(7, 7)));
    QVERIFY(!folded.contains(QPoint(15, 15)));
}

QTEST_APPLESS_MAIN(TestOutlineRegion)
#include "tst_outlineregion.moc"
