/*
 * Checks the outline polygon that slopePolygon builds for a slope line: a strip at the left with a
 * thin slanted band running from it to the right edge. Two small helpers turn the nine returned
 * points into a QPolygon, which the tests compare with worked vertices, measure by differences
 * between vertices, or fill as a QRegion to see which pixels are covered. Down and up directions
 * both run through the tests, with up measured against mirrored signs. Most tests take their rows
 * from a matching _data slot.
 */
#include "slopelinelayout.h"
#include "slopeoutline.h"

#include <QPolygon>
#include <QRegion>
#include <QTest>

using slopeline::SlopeDirection;

namespace {

// The expected vertices below spell this width out as 750, so changing the layout's width means
// reworking those rows too.
constexpr int kWidth = slopeline::kLayout.clientSize.width;

QPolygon toPolygon(const std::array<overlay::Point, 9> &points)
{
    QPolygon poly;
    for (const overlay::Point &p : points)
        poly << QPoint(p.x, p.y);
    return poly;
}

// The width is passed on unscaled, so a caller that gives a scale must multiply the width itself.
QPolygon polygon(SlopeDirection dir, int p, int w, int width = kWidth, int scale = 1)
{
    return toPolygon(slopeline::slopePolygon(dir, p, w, width, scale));
}

} // namespace

// QTest runs the private slots as tests, and a slot named like another plus _data fills that
// test's table first. The names must therefore stay paired.
class tst_SlopeOutline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workedVertices_data();
    void workedVertices();
    void thicknessBands_data();
    void thicknessBands();
    void widthMovesOnlyRightEnd_data();
    void widthMovesOnlyRightEnd();
    void ninthVertexClosesPolygon();
    void filledPixelsAtPositionZero_data();
    void filledPixelsAtPositionZero();
};

void tst_SlopeOutline::workedVertices_data()
{
    QTest::addColumn<SlopeDirection>("dir");
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("w");
    QTest::addColumn<QPolygon>("expected");
    QTest::addColumn<int>("scale"); // the window is scale times 750 wide

    QTest::newRow("down p0 Line 1")
        << SlopeDirection::Down << 0 << 0
        << QPolygon({{0, 0}, {66, 0}, {66, 46}, {750, 46}, {750, 47}, {66, 47}, {66, 103}, {0, 103}, {0, 0}}) << 1;
    // The anchor row is 46, so the right end lies at 46 + 500 = 546. The band is 3 rows here (2
    // for this p, plus w = 1), giving 549 and 49 on its lower edge.
    QTest::newRow("down p500 Line 2")
        << SlopeDirection::Down << 500 << 1
        << QPolygon({{0, 0}, {66, 0}, {66, 46}, {750, 546}, {750, 549}, {66, 49}, {66, 103}, {0, 103}, {0, 0}}) << 1;
    QTest::newRow("down p1000 Line 3")
        << SlopeDirection::Down << 1000 << 2
        << QPolygon({{0, 0}, {66, 0}, {66, 46}, {750, 1046}, {750, 1051}, {66, 51}, {66, 103}, {0, 103}, {0, 0}}) << 1;
    // The right end may leave the window: 316 - 1000 = -684 is expected as it is, not clamped to
    // 0. The 5-row band grows upwards, to -689 and 311.
    QTest::newRow("up p1000 Line 3")
        << SlopeDirection::Up << 1000 << 2
        << QPolygon(
               {{0, 270}, {66, 270}, {66, 316}, {750, -684}, {750, -689}, {66, 311}, {66, 373}, {0, 373}, {0, 270}})
        << 1;
    QTest::newRow("up p0 Line 1")
        << SlopeDirection::Up << 0 << 0
        << QPolygon({{0, 270}, {66, 270}, {66, 316}, {750, 316}, {750, 315}, {66, 315}, {66, 373}, {0, 373}, {0, 270}})
        << 1;
    // At scale 2 the strip, the anchor row and the rise double (the angle is
    // kept over the doubled width); the band stays 3 and 1 device rows.
    QTest::newRow("scale 2, down p500 Line 2")
        << SlopeDirection::Down << 500 << 1
        << QPolygon({{0, 0}, {132, 0}, {132, 92}, {1500, 1092}, {1500, 1095}, {132, 95}, {132, 206}, {0, 206}, {0, 0}})
        << 2;
    QTest::newRow("scale 2, up p0 Line 1")
        << SlopeDirection::Up << 0 << 0
        << QPolygon(
               {{0, 540}, {132, 540}, {132, 632}, {1500, 632}, {1500, 631}, {132, 631}, {132, 746}, {0, 746}, {0, 540}})
        << 2;
}

void tst_SlopeOutline::workedVertices()
{
    QFETCH(SlopeDirection, dir);
    QFETCH(int, p);
    QFETCH(int, w);
    QFETCH(QPolygon, expected);
    QFETCH(int, scale);
    QCOMPARE(polygon(dir, p, w, kWidth * scale, scale), expected);
}

void tst_SlopeOutline::thicknessBands_data()
{
    QTest::addColumn<SlopeDirection>("dir");
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("b");

    struct Band {
        int p;
        int base;
    };
    // The positions sit on both sides of each step in thickness, 434/435 and 811/812. The width
    // index adds to the base, so p = 812 with w = 2 gives 3 + 2 = 5.
    const Band bands[] = {{0, 1}, {434, 1}, {435, 2}, {811, 2}, {812, 3}, {1000, 3}};
    for (SlopeDirection dir : {SlopeDirection::Down, SlopeDirection::Up}) {
        const char *name = dir == SlopeDirection::Down ? "down" : "up";
        for (const Band &band : bands)
            for (int w = 0; w <= 2; ++w)
                QTest::addRow("%s p%d w%d", name, band.p, w) << dir << band.p << w << band.base + w;
    }
}

void tst_SlopeOutline::thicknessBands()
{
    QFETCH(SlopeDirection, dir);
    QFETCH(int, p);
    QFETCH(int, w);
    QFETCH(int, b);

    QCOMPARE(slopeline::slopeThickness(p, w), b);

    // the band is b rows high at both of its ends, below the anchor (down) or above it (up)
    const QPolygon poly = polygon(dir, p, w);
    // y grows downwards, so in up mode the differences come out negative. For p = 1000, w = 2 the
    // right end gives -689 - -684 = -5, which the sign turns into 5.
    const int sign = dir == SlopeDirection::Down ? 1 : -1;
    QCOMPARE(sign * (poly[4].y() - poly[3].y()), b);
    QCOMPARE(sign * (poly[5].y() - poly[2].y()), b);
    QCOMPARE(sign * (poly[3].y() - poly[2].y()), p);
}

void tst_SlopeOutline::widthMovesOnlyRightEnd_data()
{
    QTest::addColumn<SlopeDirection>("dir");
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("width");

    QTest::newRow("down narrower") << SlopeDirection::Down << 300 << 0 << 400;
    QTest::newRow("down wider") << SlopeDirection::Down << 900 << 2 << 1280;
    // Width 67 leaves the band a single column beside the 66-wide strip, yet the full rise of 500
    // must still fit in it.
    QTest::newRow("up narrower") << SlopeDirection::Up << 500 << 1 << 67;
    QTest::newRow("up wider") << SlopeDirection::Up << 1000 << 2 << 1000;
}

void tst_SlopeOutline::widthMovesOnlyRightEnd()
{
    QFETCH(SlopeDirection, dir);
    QFETCH(int, p);
    QFETCH(int, w);
    QFETCH(int, width);

    const QPolygon reference = polygon(dir, p, w);
    const QPolygon moved = polygon(dir, p, w, width);
    QCOMPARE(moved.size(), reference.size());
    for (int i = 0; i < moved.size(); ++i) {
        // Vertices 3 and 4 are the band's right end. Only their x follows the width; their y
        // stays, so a narrower window makes the line steeper.
        if (i == 3 || i == 4)
            QCOMPARE(moved[i], QPoint(width, reference[i].y()));
        else
            QCOMPARE(moved[i], reference[i]);
    }
}

void tst_SlopeOutline::ninthVertexClosesPolygon()
{
    for (SlopeDirection dir : {SlopeDirection::Down, SlopeDirection::Up})
        for (int p : {0, 1, 316, 327, 434, 435, 811, 812, 1000})
            for (int w = 0; w <= 2; ++w)
                for (int width : {kWidth, 200}) {
                    const auto v = slopeline::slopePolygon(dir, p, w, width);
                    QCOMPARE(v[8], v[0]);
                }
}

void tst_SlopeOutline::filledPixelsAtPositionZero_data()
{
    QTest::addColumn<SlopeDirection>("dir");
    QTest::addColumn<int>("w");
    QTest::addColumn<QList<int>>("lineRows");

    // With p = 0 the band is flat and 1 + w rows high. Down starts at anchor row 46 and grows
    // downwards; up ends at 315, just above its anchor 316. Rows are listed top first, as the test
    // takes the first as the band's top.
    QTest::newRow("down Line 1") << SlopeDirection::Down << 0 << QList<int>{46};
    QTest::newRow("down Line 2") << SlopeDirection::Down << 1 << QList<int>{46, 47};
    QTest::newRow("down Line 3") << SlopeDirection::Down << 2 << QList<int>{46, 47, 48};
    QTest::newRow("up Line 1") << SlopeDirection::Up << 0 << QList<int>{315};
    QTest::newRow("up Line 2") << SlopeDirection::Up << 1 << QList<int>{314, 315};
    QTest::newRow("up Line 3") << SlopeDirection::Up << 2 << QList<int>{313, 314, 315};
}

void tst_SlopeOutline::filledPixelsAtPositionZero()
{
    QFETCH(SlopeDirection, dir);
    QFETCH(int, w);
    QFETCH(QList<int>, lineRows);

    // in up mode the edges P1-P2 and P5-P6 overlap along x = 66; even-odd filling
    // must still give the strip plus the band
    const QRegion filled(polygon(dir, 0, w), Qt::OddEvenFill);

    const int stripTop = dir == SlopeDirection::Down ? 0 : 270;
    const QRegion expected
        = QRegion(0, stripTop, 66, 103) + QRegion(66, lineRows.first(), kWidth - 66, int(lineRows.size()));
    // An empty xor means both regions cover the same pixels, however each is split into
    // rectangles.
    QVERIFY(filled.xored(expected).isEmpty());

    // The columns are the first beside the strip, one in the middle and the last in the window.
    // Scanning from -10 to 399 also catches stray rows above the window or below the strip.
    for (int x : {66, 400, kWidth - 1}) {
        QList<int> rows;
        for (int y = -10; y < 400; ++y)
            if (filled.contains(QPoint(x, y)))
                rows << y;
        QCOMPARE(rows, lineRows);
    }
    // Right and bottom edges are exclusive: x = 750 stays empty, and the strip's last row is
    // stripTop + 102, which is 372 in up mode.
    QVERIFY(!filled.contains(QPoint(kWidth, lineRows.first())));
    QVERIFY(filled.contains(QPoint(65, stripTop + 102)));
    QVERIFY(!filled.contains(QPoint(65, stripTop + 103)));
}

// Polygons and regions need no window system, so the test runs without a GUI application object.
QTEST_GUILESS_MAIN(tst_SlopeOutline)
#include "tst_slopeoutline.moc"
