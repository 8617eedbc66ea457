// Pixel arithmetic of surfaces whose device pixels come in blocks of s x s
// (a compositor's logical pixels at scale s): the division that rounds down,
// the rounding out to whole blocks, which repaint is rounded out once more,
// and the pixel a shape refresh adds.

#include "pixelblocks.h"

#include <QTest>

using overlay::blocks::blockAligned;
using overlay::blocks::floorDiv;
using overlay::blocks::nthPixel;
using overlay::blocks::repaintToRoundOut;

class TestPixelBlocks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void floorDivRoundsDown_data();
    void floorDivRoundsDown();
    void blockAlignedRoundsOut_data();
    void blockAlignedRoundsOut();
    void repaintRoundedOutOnceOnly_data();
    void repaintRoundedOutOnceOnly();
    void nthPixelWalksTheRegion_data();
    void nthPixelWalksTheRegion();
};

void TestPixelBlocks::floorDivRoundsDown_data()
{
    QTest::addColumn<int>("v");
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("expected");
    QTest::newRow("0 / 2") << 0 << 2 << 0;
    QTest::newRow("5 / 2") << 5 << 2 << 2;
    QTest::newRow("4 / 2") << 4 << 2 << 2;
    // Left of or above the origin: towards minus infinity, not towards 0.
    QTest::newRow("-1 / 2") << -1 << 2 << -1;
    QTest::newRow("-2 / 2") << -2 << 2 << -1;
    QTest::newRow("-3 / 2") << -3 << 2 << -2;
    QTest::newRow("-1 / 3") << -1 << 3 << -1;
    QTest::newRow("-4 / 3") << -4 << 3 << -2;
    QTest::newRow("7 / 1") << 7 << 1 << 7;
}

void TestPixelBlocks::floorDivRoundsDown()
{
    QFETCH(int, v);
    QFETCH(int, k);
    QFETCH(int, expected);
    QCOMPARE(floorDiv(v, k), expected);
}

void TestPixelBlocks::blockAlignedRoundsOut_data()
{
    QTest::addColumn<QRegion>("region");
    QTest::addColumn<int>("s");
    QTest::addColumn<QRegion>("expected");
    QTest::newRow("a row on an odd row") << QRegion(0, 1, 10, 1) << 2 << QRegion(0, 0, 10, 2);
    QTest::newRow("one pixel") << QRegion(3, 3, 1, 1) << 2 << QRegion(2, 2, 2, 2);
    QTest::newRow("whole blocks stay") << QRegion(2, 4, 6, 2) << 2 << QRegion(2, 4, 6, 2);
    QTest::newRow("above and left of the origin") << QRegion(-1, -1, 1, 1) << 2 << QRegion(-2, -2, 2, 2);
    QTest::newRow("scale 3") << QRegion(4, 4, 1, 1) << 3 << QRegion(3, 3, 3, 3);
    QTest::newRow("scale 1 changes nothing") << QRegion(5, 7, 3, 1) << 1 << QRegion(5, 7, 3, 1);
    QTest::newRow("two rows apart") << (QRegion(0, 1, 4, 1) | QRegion(0, 5, 4, 1)) << 2
                                    << (QRegion(0, 0, 4, 2) | QRegion(0, 4, 4, 2));
    QTest::newRow("empty") << QRegion() << 2 << QRegion();
}

void TestPixelBlocks::blockAlignedRoundsOut()
{
    QFETCH(QRegion, region);
    QFETCH(int, s);
    QFETCH(QRegion, expected);
    QCOMPARE(blockAligned(region, s), expected);
}

void TestPixelBlocks::repaintRoundedOutOnceOnly_data()
{
    QTest::addColumn<QRegion>("painted");
    QTest::addColumn<QRegion>("asked");
    QTest::addColumn<QRegion>("expected"); // empty: no further repaint
    const QRegion asked(0, 0, 10, 2);
    QTest::newRow("a row on an odd row") << QRegion(0, 1, 10, 1) << QRegion() << QRegion(0, 0, 10, 2);
    QTest::newRow("whole blocks") << QRegion(0, 0, 10, 2) << QRegion() << QRegion();
    // The rounded-out repaint itself, or part of it: no third pass.
    QTest::newRow("within what was asked") << QRegion(0, 1, 10, 1) << asked << QRegion();
    QTest::newRow("part of what was asked") << QRegion(4, 0, 1, 1) << asked << QRegion();
    // A new repaint that only overlaps the last one asked for reaches past
    // it, and is rounded out like any other.
    QTest::newRow("overlapping what was asked, reaching past it")
        << QRegion(0, 1, 20, 1) << asked << QRegion(0, 0, 20, 2);
    QTest::newRow("apart from what was asked") << QRegion(0, 5, 10, 1) << asked << QRegion(0, 4, 10, 2);
}

void TestPixelBlocks::repaintRoundedOutOnceOnly()
{
    QFETCH(QRegion, painted);
    QFETCH(QRegion, asked);
    QFETCH(QRegion, expected);
    QCOMPARE(repaintToRoundOut(painted, asked, 2), expected);
}

void TestPixelBlocks::nthPixelWalksTheRegion_data()
{
    QTest::addColumn<QRegion>("region");
    QTest::addColumn<int>("n");
    QTest::addColumn<QPoint>("expected");
    // Two rectangles: two pixels in a row, then a column of two.
    const QRegion two = QRegion(0, 0, 2, 1) | QRegion(5, 5, 1, 2);
    QTest::newRow("first") << two << 0 << QPoint(0, 0);
    QTest::newRow("along the row") << two << 1 << QPoint(1, 0);
    QTest::newRow("second rectangle") << two << 2 << QPoint(5, 5);
    QTest::newRow("down its column") << two << 3 << QPoint(5, 6);
    QTest::newRow("round again") << two << 4 << QPoint(0, 0);
    QTest::newRow("row by row") << QRegion(10, 20, 3, 2) << 4 << QPoint(11, 21);
    QTest::newRow("empty region") << QRegion() << 3 << QPoint(0, 0);
}

void TestPixelBlocks::nthPixelWalksTheRegion()
{
    QFETCH(QRegion, region);
    QFETCH(int, n);
    QFETCH(QPoint, expected);
    QCOMPARE(nthPixel(region, n), expected);
}

QTEST_GUILESS_MAIN(TestPixelBlocks)
#include "tst_pixelblocks.moc"
