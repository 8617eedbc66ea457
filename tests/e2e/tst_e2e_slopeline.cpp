// slopeline on a real X server, with no window manager and under openbox: the
// start place and line, the shape the server holds for each direction, slope
// and weight, the mode switches that keep the strip on the same screen rows,
// keys on the track bar, the swatches, nudges, dragging by the strip picture
// and clicks that pass beside the line.

#include <QPolygon>
#include <QTest>

#include "layoutpoints.h"
#include "sharedrows.h"
#include "slopelinelayout.h"
#include "xharness.h"

#include <X11/keysym.h>

#include <memory>

using namespace e2e;

namespace {

using slopeline::kLayout;

constexpr QRect kStartGeometry{slopeline::startPosition().x, slopeline::startPosition().y, kLayout.clientSize.width,
                               kLayout.clientSize.height};
constexpr int kStripScreenTop = kLayout.downWindowTop; // in either mode
constexpr int kUpStripTop = kLayout.upStripOffset;     // Panel5's top in the window in up mode
constexpr int kStripWidth = kLayout.panel5.w;
constexpr int kStripHeight = kLayout.panel5.h;
constexpr int kAnchorRow = kLayout.anchorRow; // the strip's row where the line leaves it
constexpr QRgb kNavy = overlay::colour::navy;
constexpr QRgb kRed = overlay::colour::red;
constexpr QRgb kBlue = overlay::colour::blue;
constexpr QRgb kBeneath = 0xff20c040;

enum class Mode { Down, Up };

constexpr QPoint cornerPlus(const overlay::Box &b, overlay::Point offset)
{
    return {b.x + offset.x, b.y + offset.y};
}

// Points on the strip's controls, relative to the strip (Panel5).
constexpr QPoint kUpButton = centre(slopeline::onModePanel(kLayout.speedButton1));
constexpr QPoint kDownButton = centre(slopeline::onModePanel(kLayout.speedButton2));
constexpr QPoint kWeightButton = centre(slopeline::onModePanel(kLayout.speedButton3));
// Where "Up" and "Down" put the pointer.
constexpr QPoint kUpPointer = cornerPlus(slopeline::onModePanel(kLayout.speedButton1), kLayout.pointerOnSpeedButton);
constexpr QPoint kDownPointer = cornerPlus(slopeline::onModePanel(kLayout.speedButton2), kLayout.pointerOnSpeedButton);
// BitBtn3 and BitBtn4, where the nudge puts the pointer.
constexpr QPoint kNudgeUp = nudgePointer(slopeline::onStripPanel(kLayout.strip.nudgeUp));
constexpr QPoint kNudgeDown = nudgePointer(slopeline::onStripPanel(kLayout.strip.nudgeDown));
constexpr QPoint kStayOnTop = centre(slopeline::onStripPanel(kLayout.strip.stayOnTop));
constexpr QPoint kClose = centre(slopeline::onStripPanel(kLayout.strip.close));
constexpr QPoint kRedSwatch = centre(slopeline::onStripPanel(kLayout.strip.redSwatch));
constexpr QPoint kBlueSwatch = centre(slopeline::onStripPanel(kLayout.strip.blueSwatch));
constexpr QPoint kTrackBar{centre(kLayout.trackBar).x(), 60}; // the visible track bar's channel
// Strip picture no other control covers: below the mode buttons.
constexpr QPoint kPicture{20, kLayout.panel4.y + kLayout.panel4.h + 8};
constexpr QPoint kPictureLeft{5, kPicture.y()}; // the same, near the strip's left edge

int stripTop(Mode mode)
{
    return mode == Mode::Up ? kUpStripTop : 0;
}

// The outline as laid down for the slope line: strip plus band, nine vertices,
// even-odd filled, window-relative. At the UI scale k the strip, the anchor
// row and the rise (p rows at 1x) are k times larger; the band's thickness
// stays in device rows.
QRegion outline(Mode mode, int p, int w, int width = kLayout.clientSize.width, int k = 1)
{
    const int b = p <= 434 ? w + 1 : p <= 811 ? w + 2 : w + 3;
    const int sw = kStripWidth * k;
    const int sh = kStripHeight * k;
    const int a = kAnchorRow * k;
    const int rise = p * k;
    QPolygon poly;
    if (mode == Mode::Down) {
        poly << QPoint(0, 0) << QPoint(sw, 0) << QPoint(sw, a) << QPoint(width, a + rise) << QPoint(width, a + rise + b)
             << QPoint(sw, a + b) << QPoint(sw, sh) << QPoint(0, sh) << QPoint(0, 0);
    } else {
        const int s = kUpStripTop * k;
        poly << QPoint(0, s) << QPoint(sw, s) << QPoint(sw, s + a) << QPoint(width, s + a - rise)
             << QPoint(width, s + a - b - rise) << QPoint(sw, s + a - b) << QPoint(sw, s + sh) << QPoint(0, s + sh)
             << QPoint(0, s);
    }
    return QRegion(poly, Qt::OddEvenFill);
}

QRegion widenedByOnePixel(const QRegion &r)
{
    QRegion out;
    for (const QRect &rect : r)
        out += rect.adjusted(-1, 0, 1, 0);
    return out;
}

// Empty when `actual` is `expected` inside the window, with the sloped edges
// free to lie one pixel to either side (scan conversion differs that much)
// and the strip exact.
QString shapeMismatch(const QRegion &actual, const QRegion &expected, QSize window, int k = 1)
{
    const QRegion inWindow(QRect(QPoint(0, 0), window));
    const QRegion a = actual & inWindow;
    const QRegion e = expected & inWindow;
    const QRegion strip(0, 0, kStripWidth * k, window.height());
    if ((a & strip) != (e & strip))
        return QStringLiteral("strip differs: %1").arg(describe((a ^ e) & strip));
    const QRegion extra = a - widenedByOnePixel(e);
    if (!extra.isEmpty())
        return QStringLiteral("outside the band: %1").arg(describe(extra));
    const QRegion missing = e - widenedByOnePixel(a);
    if (!missing.isEmpty())
        return QStringLiteral("missing from the band: %1").arg(describe(missing));
    return {};
}

// One X server (with or without openbox) and one slopeline on it.
struct Session : ToolSession {
    Session()
        : ToolSession(QStringLiteral(SLOPELINE_PATH))
    { }
    Mode mode = Mode::Down;

    QString start(bool windowManager, const QRect &beneathRect = {})
    {
        return ToolSession::start({windowManager, {1024, 768}, beneathRect, kBeneath});
    }

    // A point of the strip, in the current mode.
    QPoint onStrip(QPoint stripPos) const { return at(stripPos + QPoint(0, stripTop(mode))); }

    bool shapeIs(const QRegion &expected) const
    {
        return waitForState([&] { return shape() == expected; });
    }
    // Clicks "Up" or "Down" and waits until the switch is done and shown: the
    // window is mapped again (under a window manager also managed and given
    // the focus), and the pointer has been put on the button, the switch's
    // last step. Expects both track bars at 0 and weight step 0.
    bool switchTo(Mode to)
    {
        server->click(onStrip(to == Mode::Up ? kUpButton : kDownButton));
        mode = to;
        return waitForState([&] {
            return shape() == outline(to, 0, 0) && origin().y() + stripTop(to) == kStripScreenTop
                && server->isViewable(window)
                && server->pointerPosition() == onStrip(to == Mode::Up ? kUpPointer : kDownPointer)
                && (!server->hasWindowManager()
                    || server->cardinalProperty(server->root(), "_NET_ACTIVE_WINDOW") == window);
        });
    }
};

QString where(QPoint p)
{
    return QStringLiteral("at %1,%2").arg(p.x()).arg(p.y());
}

SharedRowFacts sharedFacts()
{
    // The pointer goes to the button before the window moves.
    return {QStringLiteral(SLOPELINE_PATH),
            kStartGeometry.topLeft(),
            kStartGeometry.topLeft(),
            kStartGeometry.size(),
            outline(Mode::Down, 0, 0),
            {300, 46},
            kNavy,
            {300, 100},
            kNudgeUp,
            kNudgeUp + QPoint(0, 1),
            kPictureLeft,
            kStayOnTop,
            kClose};
}

// The shared facts at Xft.dpi 192 (scale 2) on a 2048 x 1536 screen.
SharedRowFacts doubledFacts()
{
    constexpr int k = 2;
    SharedRowFacts f = sharedFacts();
    f.firstPlace = kStartGeometry.topLeft() * k;
    f.size = kStartGeometry.size() * k;
    f.outline = outline(Mode::Down, 0, 0, f.size.width(), k);
    f.onLine = {600, kAnchorRow * k};
    f.seeThrough = {600, kAnchorRow * k + 1};
    f.nudgeUp = kNudgeUp * k;
    f.pointerAfterNudgeUp = kNudgeUp * k + QPoint(0, 1);
    f.dragFrom = kPictureLeft * k;
    f.stayOnTop = kStayOnTop * k;
    f.close = kClose * k;
    return f;
}

} // namespace

class TestE2eSlopeLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startPlaceAndLine_data() { addWindowManagerRows(); }
    void startPlaceAndLine();
    void switchesKeepStripRowsAndPointOnButton_data() { addWindowManagerRows(); }
    void switchesKeepStripRowsAndPointOnButton();
    void switchesAfterDragByStripPicture_data() { addWindowManagerRows(); }
    void switchesAfterDragByStripPicture();
    void endKeyGivesSteepestBand_data();
    void endKeyGivesSteepestBand();
    void weightSteps_data();
    void weightSteps();
    void redSwatchColoursOnlyTheLine();
    void nudgesPlacePointerBeforeMoving_data();
    void nudgesPlacePointerBeforeMoving();
    void clicksBesideTheBandPassThrough_data() { addWindowManagerRows(); }
    void clicksBesideTheBandPassThrough();
    void stayOnTopKeepsUpOutline();
    void sharedBehavioursUnderEachManager_data() { addEachWindowManagerRows(); }
    void sharedBehavioursUnderEachManager();
    void worksWithoutSessionBus();
    void sameAtAnyDesktopDpi_data() { addDesktopDpiRows(); }
    void sameAtAnyDesktopDpi();
    void doubledAtTwiceTheDpi_data() { addDoubledRows(); }
    void doubledAtTwiceTheDpi();
    void bandAtTwiceTheDpi();
    void twoMonitors_data() { addWindowManagerRows(); }
    void twoMonitors();
};

void TestE2eSlopeLine::startPlaceAndLine()
{
    QFETCH(bool, windowManager);
    Session s;
    START_SESSION(s, windowManager);
    QCOMPARE(s.server->geometry(s.window), kStartGeometry);
    QCOMPARE(s.shape(), outline(Mode::Down, 0, 0));

    // One navy row at screen row 316, from column 90 to 773, nothing navy
    // above or below it.
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel({773, 316}), kNavy, kStateTimeoutMs);
    const QImage row = s.server->grab(QRect(89, 315, 687, 3));
    for (int x = 90; x <= 773; ++x) {
        QVERIFY2(row.pixel(x - 89, 1) == kNavy, qPrintable(where({x, 316})));
        QVERIFY2(row.pixel(x - 89, 0) != kNavy, qPrintable(where({x, 315})));
        QVERIFY2(row.pixel(x - 89, 2) != kNavy, qPrintable(where({x, 317})));
    }
    QVERIFY(row.pixel(774 - 89, 1) != kNavy);
}

void TestE2eSlopeLine::switchesKeepStripRowsAndPointOnButton()
{
    QFETCH(bool, windowManager);
    Session s;
    START_SESSION(s, windowManager);

    QVERIFY(s.switchTo(Mode::Up));
    QCOMPARE(s.server->geometry(s.window),
             QRect(QPoint(kStartGeometry.x(), kLayout.upWindowTop), kStartGeometry.size()));
    QTRY_VERIFY_WITH_TIMEOUT(s.server->pointerPosition() == QPoint(51, 324), kStateTimeoutMs);
    // The strip on screen rows 270..372, the line in screen row 315.
    QCOMPARE(s.shape() & QRect(0, 0, kStripWidth, kStartGeometry.height()),
             QRegion(0, kUpStripTop, kStripWidth, kStripHeight));
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel({400, 315}), kNavy, kStateTimeoutMs);
    QVERIFY(s.server->pixel({400, 316}) != kNavy);

    // Clicking the button that is down switches again: nudged one pixel
    // down first, the window goes back to top 0.
    s.server->click(s.onStrip(kNudgeDown));
    QTRY_VERIFY_WITH_TIMEOUT(s.origin() == QPoint(24, 1), kStateTimeoutMs);
    QVERIFY(s.switchTo(Mode::Up));
    QCOMPARE(s.origin(), QPoint(24, 0));
    QCOMPARE(s.server->pointerPosition(), QPoint(51, 324));

    QVERIFY(s.switchTo(Mode::Down));
    QCOMPARE(s.server->geometry(s.window), kStartGeometry);
    QTRY_VERIFY_WITH_TIMEOUT(s.server->pointerPosition() == QPoint(51, 337), kStateTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel({400, 316}), kNavy, kStateTimeoutMs);
}

void TestE2eSlopeLine::switchesAfterDragByStripPicture()
{
    QFETCH(bool, windowManager);
    Session s;
    START_SESSION(s, windowManager);

    // Right button: the picture drags with any button.
    const QPoint travel(100, 130);
    const QPoint grip = s.onStrip(kPicture);
    s.server->drag(grip, grip + travel, 12, 3);
    QTRY_VERIFY2_WITH_TIMEOUT(s.origin() == kStartGeometry.topLeft() + travel, qPrintable(where(s.origin())),
                              kStateTimeoutMs);
    // The drag is over: the pointer moves alone.
    s.server->movePointer(s.server->pointerPosition() + QPoint(30, 30));
    QVERIFY(holdsFor([&] { return s.origin() == kStartGeometry.topLeft() + travel; }));

    // "Down" in down mode brings the top back to 270 and keeps the left.
    QVERIFY(s.switchTo(Mode::Down));
    QCOMPARE(s.origin(), QPoint(124, 270));
    QTRY_VERIFY_WITH_TIMEOUT(s.server->pointerPosition() == QPoint(124 + 27, 337), kStateTimeoutMs);

    const QPoint grip2 = s.onStrip(kPicture);
    s.server->drag(grip2, grip2 + QPoint(-50, -200), 12);
    QTRY_VERIFY2_WITH_TIMEOUT(s.origin() == QPoint(74, 70), qPrintable(where(s.origin())), kStateTimeoutMs);
    QVERIFY(s.switchTo(Mode::Up));
    QCOMPARE(s.origin(), QPoint(74, 0));
    QTRY_VERIFY_WITH_TIMEOUT(s.server->pointerPosition() == QPoint(74 + 27, 324), kStateTimeoutMs);
}

void TestE2eSlopeLine::endKeyGivesSteepestBand_data()
{
    QTest::addColumn<bool>("windowManager");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("clickFirst"); // else the activation focus serves
    QTest::newRow("down, click then End") << false << int(Mode::Down) << true;
    QTest::newRow("up, click then End") << false << int(Mode::Up) << true;
    QTest::newRow("down, openbox, focus on activation") << true << int(Mode::Down) << false;
    QTest::newRow("up, openbox, focus on activation") << true << int(Mode::Up) << false;
}

void TestE2eSlopeLine::endKeyGivesSteepestBand()
{
    QFETCH(bool, windowManager);
    QFETCH(int, mode);
    QFETCH(bool, clickFirst);
    const Mode m = Mode(mode);
    Session s;
    START_SESSION(s, windowManager);
    if (m == Mode::Up)
        QVERIFY(s.switchTo(Mode::Up));
    if (clickFirst)
        s.server->click(s.onStrip(kTrackBar));
    s.server->tapKey(XK_End);

    const QRegion expected = outline(m, 1000, 0);
    QString mismatch;
    const bool ok = waitForState([&] {
        mismatch = shapeMismatch(s.shape(), expected, kStartGeometry.size());
        return mismatch.isEmpty();
    });
    QVERIFY2(ok, qPrintable(mismatch));

    // The band is drawn in the line colour where the server shows it.
    const QRegion band = s.shape() & QRect(67, 0, 200, 373);
    QVERIFY(!band.isEmpty());
    const QRect piece = *band.begin();
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at(piece.topLeft())), kNavy, kStateTimeoutMs);
}

void TestE2eSlopeLine::weightSteps_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("down") << int(Mode::Down);
    QTest::newRow("up") << int(Mode::Up);
}

void TestE2eSlopeLine::weightSteps()
{
    QFETCH(int, mode);
    const Mode m = Mode(mode);
    Session s;
    START_SESSION(s, false);
    if (m == Mode::Up)
        QVERIFY(s.switchTo(Mode::Up));
    for (int w : {1, 2, 0, 1}) {
        s.server->click(s.onStrip(kWeightButton));
        QVERIFY2(s.shapeIs(outline(m, 0, w)), qPrintable(QStringLiteral("weight step %1").arg(w)));
        // Rows 316.. (down) or ..315 (up) on screen, one per weight step.
        for (int i = 0; i <= w; ++i) {
            const int y = m == Mode::Down ? 316 + i : 315 - i;
            QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel({500, y}), kNavy, kStateTimeoutMs);
        }
    }
}

void TestE2eSlopeLine::redSwatchColoursOnlyTheLine()
{
    Session s;
    START_SESSION(s, false);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({400, 46})), kNavy, kStateTimeoutMs);
    const QRect strip(s.at({0, 0}), QSize(kStripWidth, kStripHeight));
    const QImage before = s.server->grab(strip);

    s.server->click(s.onStrip(kRedSwatch));
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({400, 46})), kRed, kStateTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({749, 46})), kRed, kStateTimeoutMs);
    QCOMPARE(s.server->grab(strip), before);
    QCOMPARE(s.shape(), outline(Mode::Down, 0, 0));

    // Rows the heavier line brings into view take the colour too.
    s.server->click(s.onStrip(kWeightButton));
    QVERIFY(s.shapeIs(outline(Mode::Down, 0, 1)));
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({400, 47})), kRed, kStateTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({400, 46})), kRed, kStateTimeoutMs);
    const QImage withWeight2 = s.server->grab(strip);

    s.server->click(s.onStrip(kBlueSwatch));
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({400, 46})), kBlue, kStateTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({400, 47})), kBlue, kStateTimeoutMs);
    QCOMPARE(s.server->grab(strip), withWeight2);
}

void TestE2eSlopeLine::nudgesPlacePointerBeforeMoving_data()
{
    QTest::addColumn<bool>("windowManager");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("up");
    QTest::newRow("down mode, up") << false << int(Mode::Down) << true;
    QTest::newRow("down mode, down") << false << int(Mode::Down) << false;
    QTest::newRow("up mode, up (top below 0)") << false << int(Mode::Up) << true;
    QTest::newRow("up mode, down, openbox") << true << int(Mode::Up) << false;
    QTest::newRow("down mode, up, openbox") << true << int(Mode::Down) << true;
}

void TestE2eSlopeLine::nudgesPlacePointerBeforeMoving()
{
    QFETCH(bool, windowManager);
    QFETCH(int, mode);
    QFETCH(bool, up);
    const Mode m = Mode(mode);
    Session s;
    START_SESSION(s, windowManager);
    if (m == Mode::Up)
        QVERIFY(s.switchTo(Mode::Up));
    const QPoint start = s.origin();
    const QPoint button = up ? kNudgeUp : kNudgeDown;
    const int dy = up ? -1 : 1;

    // Five clicks, each where the last one left the pointer: the pointer goes
    // to the button as it was before the window moved.
    s.server->movePointer(s.onStrip(button));
    for (int i = 1; i <= 5; ++i) {
        const QPoint before = s.onStrip(button);
        s.server->click(s.server->pointerPosition());
        QTRY_VERIFY2_WITH_TIMEOUT(s.origin() == start + QPoint(0, i * dy), qPrintable(where(s.origin())),
                                  kStateTimeoutMs);
        QCOMPARE(s.server->pointerPosition(), before);
    }
    QCOMPARE(s.shape(), outline(m, 0, 0));
}

void TestE2eSlopeLine::clicksBesideTheBandPassThrough()
{
    QFETCH(bool, windowManager);
    Session s;
    const QRect beneathRect(0, 250, 1024, 400);
    START_SESSION(s, windowManager, beneathRect);

    const auto clickThrough = [&](QPoint windowPos) {
        const qsizetype before = s.beneath->presses().size();
        s.server->click(s.at(windowPos));
        const bool arrived = waitForState([&] { return s.beneath->presses().size() == before + 1; });
        // A window manager raises the window clicked; put it back beneath.
        const bool restacked = s.beneath->stackBelow(s.window);
        return arrived && restacked && s.beneath->presses().last().rootPos == s.at(windowPos);
    };

    for (QPoint p : {QPoint(400, 45), QPoint(400, 47), QPoint(700, 300), QPoint(66, 104)})
        QVERIFY2(clickThrough(p), qPrintable(where(p)));

    // The line itself takes its clicks.
    s.server->click(s.at({400, 46}));

    // Steepest slope: beside the band, a few rows above and below it.
    s.server->click(s.onStrip(kTrackBar));
    s.server->tapKey(XK_End);
    QVERIFY(waitForState(
        [&] { return shapeMismatch(s.shape(), outline(Mode::Down, 1000, 0), kStartGeometry.size()).isEmpty(); }));
    const QRect rowAt200 = *(s.shape() & QRect(200, 0, 1, 373)).begin();
    QVERIFY(clickThrough({200, rowAt200.top() - 3}));
    // The server delivers presses in order: had the click on the line passed
    // through, it would be counted ahead of this one.
    QCOMPARE(s.beneath->presses().size(), 5);
    QVERIFY(clickThrough({200, rowAt200.bottom() + 4}));
    QCOMPARE(s.beneath->presses().size(), 6);
}

void TestE2eSlopeLine::stayOnTopKeepsUpOutline()
{
    Session s;
    START_SESSION(s, true);
    QVERIFY(s.switchTo(Mode::Up));
    const QPoint place = s.origin();

    s.server->click(s.onStrip(kStayOnTop));
    QTRY_VERIFY_WITH_TIMEOUT(s.server->netWmState(s.window).contains(QStringLiteral("_NET_WM_STATE_ABOVE")),
                             kStateTimeoutMs);
    QVERIFY(s.shapeIs(outline(Mode::Up, 0, 0)));
    QCOMPARE(s.origin(), place);

    s.server->click(s.onStrip(kStayOnTop));
    QTRY_VERIFY_WITH_TIMEOUT(!s.server->netWmState(s.window).contains(QStringLiteral("_NET_WM_STATE_ABOVE")),
                             kStateTimeoutMs);
    QVERIFY(s.shapeIs(outline(Mode::Up, 0, 0)));
    QCOMPARE(s.origin(), place);
}

void TestE2eSlopeLine::sharedBehavioursUnderEachManager()
{
    runSharedRows(sharedFacts());
}

void TestE2eSlopeLine::sameAtAnyDesktopDpi()
{
    runDesktopDpiRow(sharedFacts());
}

void TestE2eSlopeLine::doubledAtTwiceTheDpi()
{
    runDoubledRow(sharedFacts(), doubledFacts(), QRect(0, 0, kStripWidth, kStripHeight));
}

void TestE2eSlopeLine::bandAtTwiceTheDpi()
{
    // At scale 2 the band is 1, 2 and 3 device rows thick for the weights,
    // leaves the strip at its doubled anchor row, rises twice as many rows
    // (the same angle over a twice as wide window), and a mode switch keeps
    // the doubled strip on its screen rows with the pointer on the button.
    constexpr int k = 2;
    const SharedRowFacts f = doubledFacts();
    const int width = f.size.width();
    ToolSession s(f.program);
    SessionOptions options = doubledSession();
    START_SESSION(s, options);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->geometry(s.window), QRect(f.firstPlace, f.size), kStateTimeoutMs);
    const int stripScreenTop = s.origin().y();
    for (int w : {1, 2, 0}) {
        s.clickAt(kWeightButton * k);
        QTRY_VERIFY2_WITH_TIMEOUT(s.shape() == outline(Mode::Down, 0, w, width, k),
                                  qPrintable(QStringLiteral("weight step %1").arg(w)), kStateTimeoutMs);
        const QRegion column = s.shape() & QRect(1000, 0, 1, f.size.height());
        QCOMPARE(column, QRegion(1000, kAnchorRow * k, 1, w + 1));
        for (int i = 0; i <= w; ++i)
            QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({1000, kAnchorRow * k + i})), kNavy, kStateTimeoutMs);
    }

    s.clickAt(kUpButton * k);
    const int upStripTop = kUpStripTop * k;
    QVERIFY(waitForState([&] {
        return s.shape() == outline(Mode::Up, 0, 0, width, k) && s.origin().y() + upStripTop == stripScreenTop
            && s.server->isViewable(s.window)
            && s.server->pointerPosition() == s.at(kUpPointer * k + QPoint(0, upStripTop));
    }));
    s.clickAt(kTrackBar * k + QPoint(0, upStripTop));
    s.server->tapKey(XK_End);
    const QRegion expected = outline(Mode::Up, 1000, 0, width, k);
    QString mismatch;
    const bool steepest = waitForState([&] {
        mismatch = shapeMismatch(s.shape(), expected, f.size, k);
        return mismatch.isEmpty();
    });
    QVERIFY2(steepest, qPrintable(mismatch));
}

void TestE2eSlopeLine::worksWithoutSessionBus()
{
    runWithoutSessionBus(sharedFacts());
}

void TestE2eSlopeLine::twoMonitors()
{
    runTwoMonitorRows(sharedFacts());
}

QTEST_GUILESS_MAIN(TestE2eSlopeLine)
#include "tst_e2e_slopeline.moc"
