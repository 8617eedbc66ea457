/*
 * Checks which pixels of a window stay in its outline, given the window size, the client size and
 * the client's child rectangles. The data functions supply rows in Qt types, the helpers turn
 * these into overlay types and back, and the results are compared as regions. One test pins the
 * rounding of the frame offset, one the full outline, and one the columns and rows that must stay
 * out. Expected values for the two tools come from their own layout tables, so those rows follow a
 * change of layout.
 */
#include "guidelinelayout.h"
#include "outline.h"
#include "rangerulerlayout.h"

#include <QRegion>
#include <QTest>

#include <vector>

using overlay::Box;
using overlay::FrameOffset;
using overlay::Rect;
using overlay::Size;

namespace {

// Right and bottom edges are exclusive, so width is right minus left. Overlaps merge in the union,
// which leaves the tests independent of how many rectangles the outline is split into and of their
// order.
QRegion regionOf(const std::vector<Rect> &rects)
{
    QRegion r;
    for (const Rect &x : rects)
        r += QRect(x.left, x.top, x.right - x.left, x.bottom - x.top);
    return r;
}

// Zero and negative sizes pass through unchanged, because the outline code itself has to be shown
// dropping them.
std::vector<Box> boxesOf(const QList<QRect> &children)
{
    std::vector<Box> out;
    for (const QRect &c : children)
        out.push_back({c.x(), c.y(), c.width(), c.height()});
    return out;
}

QRect rectOf(const Box &b)
{
    return {b.x, b.y, b.w, b.h};
}

QSize sizeOf(Size s)
{
    return {s.width, s.height};
}

// Child layouts of the two rectangle-outlined tools as they are created.
const QList<QRect> kRangeRulerChildren = [] {
    const auto &l = rangeruler::kLayout;
    return QList<QRect>{rectOf(l.image25), rectOf(l.panel1), rectOf(l.scrollBar1), rectOf(l.panel4),
                        rectOf(l.panel5),  rectOf(l.panel6), rectOf(l.scrollBar2), rectOf(l.panel7)};
}();
const QSize kRangeRulerSize = sizeOf(rangeruler::kLayout.clientSize);

// setHeight() keeps the top edge, so a heavier line grows downward: weight 3 covers rows y to y +
// 2.
QRect guideLine(int weight)
{
    QRect line = rectOf(guideline::kLayout.panel13);
    line.setHeight(weight); // as high as the line weight
    return line;
}

// The strip image25 comes first here and in kRangeRulerChildren; uncoveredColumnsStayOut() takes
// the strip's right edge from children.first().
QList<QRect> guideLineChildren(int weight)
{
    return {rectOf(guideline::kLayout.image25), rectOf(guideline::kLayout.panel1), guideLine(weight)};
}
const QSize kGuideLineSize = sizeOf(guideline::kLayout.clientSize);

} // namespace

// Qt Test runs each test slot once per row of the slot with the same name plus "_data", so the
// names must stay paired.
class tst_Outline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frameOffset_data();
    void frameOffset();
    void outline_data();
    void outline();
    void uncoveredColumnsStayOut_data();
    void uncoveredColumnsStayOut();
};

void tst_Outline::frameOffset_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<int>("f");
    QTest::addColumn<int>("t");

    QTest::newRow("borderless") << kGuideLineSize << kGuideLineSize << 0 << 0;
    // f is half the width difference, 8 / 2 = 4, and t is what that leaves of the height
    // difference, 34 - 4 = 30.
    QTest::newRow("frame 8/34") << QSize(108, 84) << QSize(100, 50) << 4 << 30;
    QTest::newRow("odd 7") << QSize(107, 53) << QSize(100, 50) << 3 << 0;
    // -7 / 2 gives -3, and t is -3 - (-3) = 0. Rounding down would give -4 and shift the children
    // by one more pixel.
    QTest::newRow("odd -7 toward zero") << QSize(93, 47) << QSize(100, 50) << -3 << 0;
    QTest::newRow("-7 with no height change") << QSize(93, 50) << QSize(100, 50) << -3 << 3;
}

void tst_Outline::frameOffset()
{
    QFETCH(QSize, window);
    QFETCH(QSize, client);
    QFETCH(int, f);
    QFETCH(int, t);

    const FrameOffset off = overlay::frameOffset({window.width(), window.height()}, {client.width(), client.height()});
    QCOMPARE(off.f, f);
    QCOMPARE(off.t, t);
}

// Children are in client coordinates, expected regions in window coordinates. In the 8/34 row the
// child at (95, 45) lands at (99, 75), and the 108 x 84 window cuts it to 9 x 9.
void tst_Outline::outline_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QList<QRect>>("children");
    QTest::addColumn<QRegion>("expected");

    // The third child spans columns 5 to 24, but the first already covers up to 9, so only 15
    // columns from 10 on are new.
    QTest::newRow("borderless: union of children")
        << QSize(100, 50) << QSize(100, 50) << QList<QRect>{{0, 0, 10, 50}, {10, 0, 80, 1}, {5, 5, 20, 3}}
        << (QRegion(0, 0, 10, 50) + QRegion(10, 0, 80, 1) + QRegion(10, 5, 15, 3));

    QTest::newRow("no children: nothing") << QSize(100, 50) << QSize(100, 50) << QList<QRect>{} << QRegion();

    // F = 4, T = 30: the frame ring stays, children move by (4, 30) and are cut at the edge
    QTest::newRow("frame 8/34") << QSize(108, 84) << QSize(100, 50) << QList<QRect>{{0, 0, 10, 10}, {95, 45, 10, 10}}
                                << (QRegion(0, 0, 108, 30) + QRegion(0, 80, 108, 4) + QRegion(0, 30, 4, 50)
                                    + QRegion(104, 30, 4, 50) + QRegion(4, 30, 10, 10) + QRegion(99, 75, 9, 9));

    // F = 3: three columns left of the client area, four right of it
    QTest::newRow("odd difference 7") << QSize(107, 53) << QSize(100, 50) << QList<QRect>{{0, 0, 10, 10}}
                                      << (QRegion(0, 0, 3, 53) + QRegion(103, 0, 4, 53) + QRegion(0, 50, 107, 3)
                                          + QRegion(3, 0, 10, 10));

    // F = -3 (not -4): the client area covers the window, the child moves 3 left
    QTest::newRow("odd difference -7") << QSize(93, 47) << QSize(100, 50)
                                       << QList<QRect>{{0, 0, 10, 10}, {50, 20, 5, 5}}
                                       << (QRegion(0, 0, 7, 10) + QRegion(47, 20, 5, 5));

    // Cutting at the window's left edge must not move the right one: -5 + 17 = 12, hence twelve
    // columns.
    QTest::newRow("child at left -5 keeps x 0..11")
        << QSize(60, 100) << QSize(60, 100) << QList<QRect>{{-5, 5, 17, 81}} << QRegion(0, 5, 12, 81);

    // the builder is given every direct child; visibility plays no part
    QTest::newRow("hidden child still counts")
        << QSize(100, 50) << QSize(100, 50) << QList<QRect>{{0, 0, 10, 50}, {60, 10, 30, 2}}
        << (QRegion(0, 0, 10, 50) + QRegion(60, 10, 30, 2));

    // The first two miss the window entirely. The third keeps the 10 x 10 pixels before the edge
    // at (100, 50), the fourth the 5 x 5 pixels that reach past the origin.
    QTest::newRow("children outside the window")
        << QSize(100, 50) << QSize(100, 50)
        << QList<QRect>{{200, 10, 10, 10}, {10, -30, 5, 20}, {90, 40, 30, 30}, {-20, -20, 25, 25}}
        << (QRegion(90, 40, 10, 10) + QRegion(0, 0, 5, 5));

    QTest::newRow("empty children add nothing")
        << QSize(100, 50) << QSize(100, 50) << QList<QRect>{{10, 10, 0, 20}, {20, 10, 20, 0}, {30, 30, -5, 4}}
        << QRegion();

    const auto &r = rangeruler::kLayout;
    // Only three of the eight children are expected, so this row also demands that the other five
    // add no pixel outside them.
    QTest::newRow("rangeruler at start") << kRangeRulerSize << kRangeRulerSize << kRangeRulerChildren
                                         << (QRegion(rectOf(r.image25)) + QRegion(rectOf(r.panel6))
                                             + QRegion(rectOf(r.panel5)));

    // panel1 is passed in but not expected, so it must add nothing beyond the strip and the line
    // at any of these weights.
    for (int weight = 1; weight <= 3; ++weight) {
        QTest::addRow("guideline weight %d", weight)
            << kGuideLineSize << kGuideLineSize << guideLineChildren(weight)
            << (QRegion(rectOf(guideline::kLayout.image25)) + QRegion(guideLine(weight)));
    }
}

void tst_Outline::outline()
{
    QFETCH(QSize, window);
    QFETCH(QSize, client);
    QFETCH(QList<QRect>, children);
    QFETCH(QRegion, expected);

    const std::vector<Box> boxes = boxesOf(children);
    const std::vector<Rect> rects
        = overlay::outlineRects({window.width(), window.height()}, {client.width(), client.height()}, boxes);

    // every rectangle handed out is non-empty and inside the window
    const QRect whole(QPoint(0, 0), window);
    // Checked one by one because a QRegion silently drops empty rectangles, so the comparison
    // below could not reveal them.
    for (const Rect &r : rects) {
        QVERIFY(!r.isEmpty());
        QVERIFY(whole.contains(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top)));
    }

    const QRegion got = regionOf(rects);
    QCOMPARE(got, expected);

    // building again from the same geometry gives the same set
    QVERIFY(regionOf(overlay::outlineRects({window.width(), window.height()}, {client.width(), client.height()}, boxes))
                .xored(got)
                .isEmpty());
}

// lineEnd is inclusive, hence the - 1: a line at x = 10 with width 5 ends at column 14.
void tst_Outline::uncoveredColumnsStayOut_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QList<QRect>>("children");
    QTest::addColumn<int>("lineEnd"); // last column of the lines
    QTest::addColumn<QList<int>>("lineRows");

    const auto &r = rangeruler::kLayout;
    QTest::newRow("rangeruler") << kRangeRulerSize << kRangeRulerChildren << r.panel5.x + r.panel5.w - 1
                                << QList<int>{r.panel6.y, r.panel5.y};
    const auto &g = guideline::kLayout;
    QTest::newRow("guideline") << kGuideLineSize << guideLineChildren(1) << g.panel13.x + g.panel13.w - 1
                               << QList<int>{g.panel13.y};
}

void tst_Outline::uncoveredColumnsStayOut()
{
    QFETCH(QSize, window);
    QFETCH(QList<QRect>, children);
    QFETCH(int, lineEnd);
    QFETCH(QList<int>, lineRows);

    const std::vector<Box> boxes = boxesOf(children);
    // Passing the window size as the client size too gives no frame, so every pixel found comes
    // from a child.
    const QRegion got
        = regionOf(overlay::outlineRects({window.width(), window.height()}, {window.width(), window.height()}, boxes));

    // the two rightmost columns belong to no child
    for (int y = 0; y < window.height(); ++y) {
        QVERIFY(!got.contains(QPoint(window.width() - 1, y)));
        QVERIFY(!got.contains(QPoint(window.width() - 2, y)));
    }
    // Testing the last column and the one after it catches a line that is one pixel too short or
    // too long.
    for (int y : lineRows) {
        QVERIFY(got.contains(QPoint(lineEnd, y)));
        QVERIFY(!got.contains(QPoint(lineEnd + 1, y)));
    }
    // between the lines, right of the strip, nothing shows
    QVERIFY(!got.contains(QPoint(lineEnd, 1)));
    // QRect::right() is the last column inside, so + 1 is the first one past the strip. Row 1 must
    // be free of lines for both checks to hold.
    QVERIFY(!got.contains(QPoint(children.first().right() + 1, 1)));
}

// Regions and rectangles are plain geometry, so the test needs no GUI application or display.
QTEST_GUILESS_MAIN(tst_Outline)
#include "tst_outline.moc"
