// Judging a pointer placement from where the pointer went: only a pointer
// that stayed exactly put, asked to go elsewhere, was refused.

#include <QTest>

#include "pointermove.h"

#include <vector>

using overlay::Point;
using overlay::PointerMove;
using overlay::Rect;

Q_DECLARE_METATYPE(Point)
Q_DECLARE_METATYPE(PointerMove)

namespace {

using Layout = std::vector<Rect>;

// One 1024 x 768 monitor.
const Layout kSingle{{0, 0, 1024, 768}};
// 1024 x 768 with 800 x 600 to its right: below the second monitor, from
// x 1024 and y 600 on, lies a dead zone no pointer can enter.
const Layout kUnequal{{0, 0, 1024, 768}, {1024, 0, 1824, 600}};
// The smaller monitor on the left, tops aligned.
const Layout kSmallLeft{{0, 0, 800, 600}, {800, 0, 1824, 768}};

} // namespace

class TestPointerMove : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void judge_data();
    void judge();
};

void TestPointerMove::judge_data()
{
    QTest::addColumn<Point>("before");
    QTest::addColumn<Point>("target");
    QTest::addColumn<Point>("after");
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<PointerMove>("expected");

    // Placed wherever the target was, also when it was the old position.
    QTest::newRow("placed") << Point{10, 10} << Point{11, 23} << Point{11, 23} << kSingle << PointerMove::Placed;
    QTest::newRow("placed where it was") << Point{11, 23} << Point{11, 23} << Point{11, 23} << kSingle
                                         << PointerMove::Placed;
    QTest::newRow("placed, second monitor")
        << Point{10, 10} << Point{1500, 500} << Point{1500, 500} << kUnequal << PointerMove::Placed;

    // The server keeps the pointer on a monitor.
    QTest::newRow("held above the desktop")
        << Point{100, 5} << Point{100, -1} << Point{100, 0} << kSingle << PointerMove::Held;
    QTest::newRow("held at the right, diagonally")
        << Point{500, 500} << Point{1100, 800} << Point{1023, 767} << kSingle << PointerMove::Held;
    QTest::newRow("held in dead zone, at the first monitor's right edge")
        << Point{1016, 640} << Point{1024, 640} << Point{1023, 640} << kUnequal << PointerMove::Held;
    QTest::newRow("held in dead zone, at the second monitor's bottom")
        << Point{1300, 590} << Point{1300, 610} << Point{1300, 599} << kUnequal << PointerMove::Held;
    QTest::newRow("held in dead zone, left layout")
        << Point{700, 590} << Point{700, 650} << Point{700, 599} << kSmallLeft << PointerMove::Held;
    // Held on the very point it already had: still no refusal.
    QTest::newRow("held where it was") << Point{1023, 640} << Point{1030, 640} << Point{1023, 640} << kUnequal
                                       << PointerMove::Held;
    QTest::newRow("held where it was, top edge")
        << Point{100, 0} << Point{100, -1} << Point{100, 0} << kSingle << PointerMove::Held;

    // A hand on the mouse: elsewhere is no refusal.
    QTest::newRow("moved by the user") << Point{10, 10} << Point{11, 23} << Point{40, 50} << kSingle
                                       << PointerMove::Moved;
    QTest::newRow("moved by the user, one pixel")
        << Point{10, 10} << Point{11, 23} << Point{11, 24} << kSingle << PointerMove::Moved;
    QTest::newRow("moved onto the other monitor")
        << Point{1016, 640} << Point{1024, 640} << Point{1200, 300} << kUnequal << PointerMove::Moved;
    // Near the target off the desktop but not the nearest point: moved.
    QTest::newRow("off the desktop, not the nearest point")
        << Point{100, 5} << Point{100, -1} << Point{101, 0} << kSingle << PointerMove::Moved;

    // Stayed exactly put though asked elsewhere.
    QTest::newRow("refused") << Point{8, 20} << Point{11, 23} << Point{8, 20} << kSingle << PointerMove::Refused;
    QTest::newRow("refused, target on the other monitor")
        << Point{500, 500} << Point{1500, 300} << Point{500, 500} << kUnequal << PointerMove::Refused;
    QTest::newRow("refused, target in dead zone, pointer not on the edge")
        << Point{900, 640} << Point{1030, 640} << Point{900, 640} << kUnequal << PointerMove::Refused;
    // A target on a monitor is never held: staying put there is a refusal,
    // even on a monitor's edge.
    QTest::newRow("refused on an edge, target on a monitor")
        << Point{1023, 500} << Point{1100, 500} << Point{1023, 500} << kUnequal << PointerMove::Refused;
    // With no monitor known, only the refusal rule applies.
    QTest::newRow("no layout, stayed") << Point{8, 20} << Point{11, 23} << Point{8, 20} << Layout{}
                                       << PointerMove::Refused;
    QTest::newRow("no layout, moved") << Point{8, 20} << Point{11, 23} << Point{9, 20} << Layout{}
                                      << PointerMove::Moved;
}

void TestPointerMove::judge()
{
    QFETCH(Point, before);
    QFETCH(Point, target);
    QFETCH(Point, after);
    QFETCH(Layout, layout);
    QFETCH(PointerMove, expected);
    QCOMPARE(overlay::judgePointerMove(before, target, after, layout), expected);
}

QTEST_APPLESS_MAIN(TestPointerMove)
#include "tst_pointermove.moc"
