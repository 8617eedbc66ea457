// guideline on a real X server, with no window manager and under openbox:
// the exact shape the server holds, pixels on screen, clicks that pass
// through, nudges, dragging, the stay-on-top switch, placement and exit codes.

#include <QTest>

#include "artwork.h"
#include "guidelineart.h"
#include "guidelinelayout.h"
#include "layoutpoints.h"
#include "sharedrows.h"
#include "xharness.h"

#include <X11/keysym.h>

#include <memory>

using namespace e2e;

namespace {

using guideline::kLayout;

// The middle of a control on Panel1, window-relative.
constexpr QPoint onPanel1(const overlay::Box &b)
{
    // Boxes of controls on Panel1 go through onWindow first, whereas panel13 and image25 are used
    // below as they stand in the layout. A point built from a Panel1 box without this step would
    // miss its control.
    return centre(guideline::onWindow(b));
}

// Everything here is at scale 1. Tests at another scale multiply these values by k, except for the
// line's weight, which stays in device rows.
constexpr QSize kWindowSize{kLayout.clientSize.width, kLayout.clientSize.height};
// Holds for the default 1024 x 768 screen of Session::start only; a test with another screen or
// scale works out its own place.
constexpr QPoint kCentred = toQPoint(guideline::startPosition({1024, 768}));
constexpr QRgb kBlue = overlay::colour::blue;
constexpr QRgb kRed = overlay::colour::red;
constexpr QRgb kBeneath = 0xff20c040;

// Window-relative points on the strip's controls.
constexpr QPoint kWeightButton = onPanel1(kLayout.speedButton3);
// Serves both as the place to press and as the place where a nudge leaves the pointer, which is
// why sharedFacts() gives it for both. Because the two are the same point, a run of nudges can be
// clicked without moving the pointer in between.
constexpr QPoint kUpButton = nudgePointer(guideline::onWindow(kLayout.strip.nudgeUp));
constexpr QPoint kDownButton = nudgePointer(guideline::onWindow(kLayout.strip.nudgeDown));
constexpr QPoint kTopButton = onPanel1(kLayout.strip.stayOnTop);
constexpr QPoint kCloseButton = onPanel1(kLayout.strip.close);
constexpr QPoint kRedSwatch = onPanel1(kLayout.strip.redSwatch);
constexpr QPoint kBlueSwatch = onPanel1(kLayout.strip.blueSwatch);
// Striped picture below Panel1, not covered by it.
constexpr QPoint kStripBorder{kLayout.image25.x, kLayout.panel1.y + kLayout.panel1.h + 5};
// Panel1's face in the gap right of and below the up nudge button.
constexpr QPoint kPanelFace = toQRect(guideline::onWindow(kLayout.strip.nudgeUp)).bottomRight() + QPoint(1, 1);
// The line's first column and the first column right of its end.
constexpr int kLineStart = kLayout.panel13.x;
constexpr int kLineEnd = kLayout.panel13.x + kLayout.panel13.w;

// The whole shape expected at a weight of 1, 2 or 3: the strip's rectangle joined with the line's.
// Tests compare it for equality with what the server holds, so one pixel too many or too few
// fails.
QRegion shapeForWeight(int rows)
{
    // Only the height is replaced. The line keeps its top row and grows downwards, so weight 3
    // covers rows 0 to 2.
    QRect line = toQRect(kLayout.panel13);
    line.setHeight(rows);
    return QRegion(toQRect(kLayout.image25)) | QRegion(line);
}

// The window at the UI scale k: the strip and the line's place and length k
// times larger, the line's weight in device rows.
QSize windowAt(int k)
{
    return kWindowSize * k;
}
// The weight is deliberately not multiplied: shapeAt(2, 1) has a line twice as long but still one
// row high. With k = 1 the result equals shapeForWeight(rows).
QRegion shapeAt(int k, int rows)
{
    const QRect strip = toQRect(kLayout.image25);
    const QRect line(kLayout.panel13.x * k, kLayout.panel13.y * k, kLayout.panel13.w * k, rows);
    // Corner and size are scaled apart because QRect's right and bottom are the last pixels
    // inside. A rectangle over columns 0 to 9 must become 0 to 19 at k = 2, while doubling its
    // right edge would give 18.
    return QRegion(QRect(strip.topLeft() * k, strip.size() * k)) | QRegion(line);
}

// Takes a window-relative point and passes it to the stripe pattern unshifted, with the phase the
// strip is drawn with.
QRgb stripeColour(QPoint p)
{
    const auto &style = guideline::kStripStyle;
    // Pixels read from the server are compared as opaque values, so full alpha is added to the
    // style's colour.
    return (overlay::art::stripeIsYellow(p.x(), p.y(), style.phase) ? style.yellow : style.navy) | 0xff000000;
}

// One X server (with or without openbox) and one guideline on it; the
// window beneath, when asked for, lies under the whole window.
struct Session : ToolSession {
    // Fixes the program and offers the few options these tests vary. Its start() hides the one in
    // ToolSession, so a test that needs other options, such as a DPI, uses ToolSession itself.
    Session()
        : ToolSession(QStringLiteral(GUIDELINE_PATH))
    { }
    QString start(bool windowManager, QSize screen = {1024, 768}, bool withBeneath = false)
    {
        // The centred window starts at x 178, y 345, well inside this rectangle of columns 100 to
        // 919 and rows 300 to 499. The rectangle's corner is repeated in
        // seeThroughPixelsPassClicks and has to change with it.
        const QRect beneathRect = withBeneath ? QRect(QPoint(100, 300), QSize(820, 200)) : QRect();
        // The options are filled by position, so their order here must follow the members of
        // SessionOptions.
        return ToolSession::start({windowManager, screen, beneathRect, kBeneath});
    }
};

// What the shared checks need to know of guideline at scale 1.
SharedRowFacts sharedFacts()
{
    // Filled by position in the order of SharedRowFacts. Many neighbours are QPoints, so a field
    // added or swapped there would still compile here while the checks click in the wrong places.
    return {QStringLiteral(GUIDELINE_PATH),
            kCentred,
            {578, 345}, // centred on 1824 x 768
            kWindowSize,
            shapeForWeight(1),
            {300, 0},
            kBlue,
            {300, 40},
            kUpButton,
            kUpButton,
            kStripBorder,
            kTopButton,
            kCloseButton};
}

// The shared facts at Xft.dpi 192 (scale 2) on a 2048 x 1536 screen.
SharedRowFacts doubledFacts()
{
    // Starts from the facts at scale 1 and overwrites those that change with the scale. The
    // program, the line's colour and the place on two monitors stay as they were.
    constexpr int k = 2;
    SharedRowFacts f = sharedFacts();
    // Worked out afresh from the doubled screen and the doubled window, not by doubling the old
    // place, so it follows the centring rule itself.
    f.firstPlace = toQPoint(overlay::centredPosition({kDoubledScreen.width(), kDoubledScreen.height()},
                                                     {windowAt(k).width(), windowAt(k).height()}));
    f.size = windowAt(k);
    f.outline = shapeAt(k, 1);
    f.onLine = {600, 0};
    // The row right under the line, not the doubled (600, 80). If the weight were doubled along
    // with the rest, this pixel would belong to the line and the check would notice.
    f.seeThrough = {600, 1};
    // Multiplying a point by k gives the top-left device pixel of the k x k block that the old
    // pixel became, so it is still on the same control.
    f.nudgeUp = kUpButton * k;
    f.pointerAfterNudgeUp = kUpButton * k;
    f.dragFrom = kStripBorder * k;
    f.stayOnTop = kTopButton * k;
    f.close = kCloseButton * k;
    return f;
}

} // namespace

// Qt Test runs each slot once for every row that the slot of the same name ending in _data adds.
// The names given to QFETCH must match the columns added there. Each test brings up its own
// session or process, so no window state passes from one to the next.
class TestE2eGuideline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startShapeAndPixels_data() { addWindowManagerRows(); }
    void startShapeAndPixels();
    void weightStepsReshape_data() { addWindowManagerRows(); }
    void weightStepsReshape();
    void swatchesColourTheLine();
    void nudgesMoveOnePixelWithPointerOnButton_data() { addWindowManagerRows(); }
    void nudgesMoveOnePixelWithPointerOnButton();
    void seeThroughPixelsPassClicks_data() { addWindowManagerRows(); }
    void seeThroughPixelsPassClicks();
    void dragFromStripBorder_data() { addWindowManagerRows(); }
    void dragFromStripBorder();
    void pressOnLineOrPanelFaceMovesNothing();
    void stayOnTopTogglesAboveState();
    void taskbarEntry();
    void closeEndsWithZero_data();
    void closeEndsWithZero();
    void narrowDesktopPlacesAtZero();
    void scalingRequestsKeepDevicePixels();
    void noDisplayExitsWithOne_data();
    void noDisplayExitsWithOne();
    // These rows name a window manager, while addWindowManagerRows gives a bool for openbox or
    // none. The two are not interchangeable, since the test body fetches the column by type.
    void sharedBehavioursUnderEachManager_data() { addEachWindowManagerRows(); }
    void sharedBehavioursUnderEachManager();
    void worksWithoutSessionBus();
    void sameAtAnyDesktopDpi_data() { addDesktopDpiRows(); }
    void sameAtAnyDesktopDpi();
    void doubledAtTwiceTheDpi_data() { addDoubledRows(); }
    void doubledAtTwiceTheDpi();
    void weightsInDeviceRowsAtTwiceTheDpi();
    void diagnosticsOnRequest_data();
    void diagnosticsOnRequest();
    void twoMonitors_data() { addWindowManagerRows(); }
    void twoMonitors();
};

// Place, size and shape are compared first, then pixels. The line's pixels are waited for, and
// once they are blue the first paint has arrived, so the stripes can be compared without waiting.
void TestE2eGuideline::startShapeAndPixels()
{
    QFETCH(bool, windowManager);
    Session s;
    START_SESSION(s, windowManager);
    QCOMPARE(s.server->geometry(s.window), QRect(kCentred, kWindowSize));
    QCOMPARE(s.shape(), shapeForWeight(1));

    // The line, from its first to its last pixel, once the first paint is in.
    for (int x : {kLineStart, 300, kLineEnd - 1})
        QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({x, 0})), kBlue, kStateTimeoutMs);
    // Stripes where Panel1 does not cover the picture.
    for (QPoint p : {QPoint(0, 0), QPoint(0, 5), QPoint(1, 5), QPoint(0, 70), QPoint(20, 70), QPoint(40, 76),
                     QPoint(39, 30), QPoint(15, 0)})
        QCOMPARE(s.server->pixel(s.at(p)), stripeColour(p));
}

void TestE2eGuideline::weightStepsReshape()
{
    QFETCH(bool, windowManager);
    Session s;
    START_SESSION(s, windowManager);
    // From the starting weight 1, four clicks give 2, 3, 1 and 2: the full cycle, the wrap from 3
    // to 1, and one step beyond it.
    for (int rows : {2, 3, 1, 2}) {
        s.clickAt(kWeightButton);
        QTRY_VERIFY2_WITH_TIMEOUT(s.shape() == shapeForWeight(rows), qPrintable(QStringLiteral("weight %1").arg(rows)),
                                  kStateTimeoutMs);
        // Looks at the line's lowest row, the one a heavier weight has just added. A shape that
        // grew without being painted would fail here.
        QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({200, rows - 1})), kBlue, kStateTimeoutMs);
    }
}

void TestE2eGuideline::swatchesColourTheLine()
{
    Session s;
    START_SESSION(s, false);
    s.clickAt(kWeightButton);
    s.clickAt(kWeightButton); // weight 3
    // Waiting for the shape makes sure both clicks have taken effect before the colour is changed.
    QTRY_VERIFY_WITH_TIMEOUT(s.shape() == shapeForWeight(3), kStateTimeoutMs);
    s.clickAt(kRedSwatch);
    // All three rows are checked, so a swatch that recoloured only the first would be caught.
    for (int row = 0; row < 3; ++row)
        QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({500, row})), kRed, kStateTimeoutMs);
    QCOMPARE(s.shape(), shapeForWeight(3));
    s.clickAt(kWeightButton); // back to weight 1, still red
    QTRY_VERIFY_WITH_TIMEOUT(s.shape() == shapeForWeight(1), kStateTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({500, 0})), kRed, kStateTimeoutMs);
    s.clickAt(kBlueSwatch);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({500, 0})), kBlue, kStateTimeoutMs);
}

void TestE2eGuideline::nudgesMoveOnePixelWithPointerOnButton()
{
    QFETCH(bool, windowManager);
    Session s;
    START_SESSION(s, windowManager);
    // Later places are counted from this one, since origin() follows the window as it moves.
    const QPoint start = s.origin();

    // Five clicks, each where the last one left the pointer.
    s.server->movePointer(s.at(kUpButton));
    // Each round waits for the window and then for the pointer before the next click. Clicking
    // earlier would press at a place the nudge was still about to change.
    for (int i = 1; i <= 5; ++i) {
        s.server->click(s.server->pointerPosition());
        QTRY_VERIFY_WITH_TIMEOUT(s.origin() == start - QPoint(0, i), kStateTimeoutMs);
        // at() is taken from the window's new place, so the pointer has to have gone up with the
        // window by the same pixel.
        QTRY_VERIFY_WITH_TIMEOUT(s.server->pointerPosition() == s.at(kUpButton), kStateTimeoutMs);
    }
    s.server->movePointer(s.at(kDownButton));
    // Here i is how far the window is still above its start. After five nudges up, three down
    // leave it 4, 3 and then 2 pixels above.
    for (int i = 4; i >= 2; --i) {
        s.server->click(s.server->pointerPosition());
        QTRY_VERIFY_WITH_TIMEOUT(s.origin() == start - QPoint(0, i), kStateTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(s.server->pointerPosition() == s.at(kDownButton), kStateTimeoutMs);
    }
    QCOMPARE(s.origin().x(), start.x());
    QCOMPARE(s.shape(), shapeForWeight(1));
}

void TestE2eGuideline::seeThroughPixelsPassClicks()
{
    QFETCH(bool, windowManager);
    Session s;
    START_SESSION(s, windowManager, QSize(1024, 768), true);
    // The corner of the window beneath, as Session::start places it; it turns root positions into
    // positions in that window.
    const QPoint beneathOrigin(100, 300);

    // The line and the strip take their clicks.
    s.clickAt({400, 0});
    // Nothing is checked right after these two clicks. They show up in the count of presses
    // further down if either went through.
    s.clickAt(kPanelFace);

    // Clicks one see-through pixel and reports whether exactly one press reached the window
    // beneath and whether that window went back below. Without the restacking, a raised window
    // would cover the tool and take the next click whatever the shape was.
    const auto clickThrough = [&](QPoint p) {
        const qsizetype before = s.beneath->presses().size();
        s.clickAt(p);
        const bool arrived = waitForState([&] { return s.beneath->presses().size() == before + 1; });
        // A window manager raises the window clicked; put it back beneath.
        const bool restacked = s.beneath->stackBelow(s.window);
        return arrived && restacked;
    };
    // One point well below the line, two just past its right end, and one in the row directly
    // under it, where an edge one pixel off would show.
    for (QPoint p : {QPoint(300, 40), QPoint(kLineEnd, 0), QPoint(kLineEnd + 1, 0), QPoint(500, 1)}) {
        QVERIFY2(clickThrough(p), qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
        QCOMPARE(s.beneath->presses().last().rootPos, s.at(p));
        // The same press is checked in both coordinate systems, so a click delivered to the wrong
        // place in the window would not pass.
        QCOMPARE(s.beneath->presses().last().windowPos, s.at(p) - beneathOrigin);
    }
    // The server delivers presses in order: had the clicks on the line and
    // the strip passed through, they would be counted ahead of these.
    QCOMPARE(s.beneath->presses().size(), 4);

    // After weight 3 and back to 1, rows 1 and 2 let clicks through again.
    for (int i = 0; i < 3; ++i)
        s.clickAt(kWeightButton);
    QVERIFY(waitForState([&] { return s.shape() == shapeForWeight(1); }));
    // Row 2 belongs to the line only at weight 3, so this click gets through only if the shape has
    // shrunk again.
    QVERIFY(clickThrough({400, 2}));
}

void TestE2eGuideline::dragFromStripBorder()
{
    QFETCH(bool, windowManager);
    Session s;
    START_SESSION(s, windowManager);
    const QPoint start = s.origin();
    // The two directions differ in length and sign, so swapped or mirrored axes cannot give the
    // expected place.
    s.server->drag(s.at(kStripBorder), s.at(kStripBorder) + QPoint(60, -40), 12);
    QTRY_VERIFY2_WITH_TIMEOUT(s.origin() == start + QPoint(60, -40),
                              qPrintable(QStringLiteral("window at %1,%2").arg(s.origin().x()).arg(s.origin().y())),
                              kStateTimeoutMs);
    // The drag is over: moving the pointer does not move the window.
    s.server->movePointer(s.server->pointerPosition() + QPoint(30, 30));
    // The window is already at this place, so a plain wait would succeed at once. holdsFor checks
    // that it stays there.
    QVERIFY(holdsFor([&] { return s.origin() == start + QPoint(60, -40); }));
    QCOMPARE(s.shape(), shapeForWeight(1));
}

void TestE2eGuideline::pressOnLineOrPanelFaceMovesNothing()
{
    Session s;
    START_SESSION(s, false);
    const QPoint start = s.origin();
    s.server->drag(s.at({300, 0}), s.at({300, 0}) + QPoint(40, 40), 8);
    s.server->drag(s.at(kPanelFace), s.at(kPanelFace) + QPoint(40, 40), 8);
    // A wrong move could arrive after the drags have ended, so the window has to keep its place
    // for a while, not just at one moment.
    QVERIFY(holdsFor([&] { return s.origin() == start; }));
}

void TestE2eGuideline::stayOnTopTogglesAboveState()
{
    Session s;
    // Run under openbox, because the window manager is what keeps _NET_WM_STATE on a window that
    // is already showing.
    START_SESSION(s, true);
    const QPoint start = s.origin();
    // Weight 2 differs from the starting weight, so a switch that reset the shape would be
    // noticed.
    s.clickAt(kWeightButton); // weight 2 survives the switch
    QTRY_VERIFY_WITH_TIMEOUT(s.shape() == shapeForWeight(2), kStateTimeoutMs);

    s.clickAt(kTopButton);
    QTRY_VERIFY_WITH_TIMEOUT(s.server->netWmState(s.window).contains(QStringLiteral("_NET_WM_STATE_ABOVE")),
                             kStateTimeoutMs);
    QCOMPARE(s.shape(), shapeForWeight(2));
    QCOMPARE(s.origin(), start);
    // Row 1 is part of the line only from weight 2 on. Blue there shows that the line was painted,
    // not merely left in the shape.
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({300, 1})), kBlue, kStateTimeoutMs);

    s.clickAt(kTopButton);
    QTRY_VERIFY_WITH_TIMEOUT(!s.server->netWmState(s.window).contains(QStringLiteral("_NET_WM_STATE_ABOVE")),
                             kStateTimeoutMs);
    QCOMPARE(s.shape(), shapeForWeight(2));
    QCOMPARE(s.origin(), start);
}

void TestE2eGuideline::taskbarEntry()
{
    Session s;
    START_SESSION(s, false);
    QCOMPARE(s.server->netWmName(s.window), QStringLiteral("guideline"));
    QCOMPARE(s.server->wmClass(s.window).first, QStringLiteral("guideline"));
    const QImage icon = s.server->netWmIcon(s.window);
    QVERIFY(!icon.isNull());
    // QImage's comparison takes the format into account, so both pictures are brought to the same
    // one before their pixels are compared.
    const QImage expected = overlay::art::iconImage(guideline::kProgramIcon).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(icon.convertToFormat(QImage::Format_ARGB32), expected);
}

void TestE2eGuideline::closeEndsWithZero_data()
{
    QTest::addColumn<bool>("windowManager");
    QTest::addColumn<QString>("how");
    QTest::newRow("close button") << false << QStringLiteral("button");
    QTest::newRow("close button, openbox") << true << QStringLiteral("button");
    // WM_DELETE_WINDOW is sent to the window itself and needs no manager. _NET_CLOSE_WINDOW is a
    // request that a window manager carries out, so its row runs under openbox.
    QTest::newRow("WM_DELETE_WINDOW") << false << QStringLiteral("delete");
    QTest::newRow("_NET_CLOSE_WINDOW, openbox") << true << QStringLiteral("netclose");
}

void TestE2eGuideline::closeEndsWithZero()
{
    QFETCH(bool, windowManager);
    QFETCH(QString, how);
    Session s;
    START_SESSION(s, windowManager);
    // Any value other than "button" and "delete" falls through to the _NET_CLOSE_WINDOW request,
    // so a new row with another value needs its own branch.
    if (how == QLatin1String("button"))
        s.clickAt(kCloseButton);
    else if (how == QLatin1String("delete"))
        s.server->sendDeleteWindow(s.window);
    else
        s.server->sendNetCloseWindow(s.window);
    QCOMPARE(s.app->waitForExit(kStateTimeoutMs), 0);
    QVERIFY(!s.app->crashed());
}

void TestE2eGuideline::narrowDesktopPlacesAtZero()
{
    Session s;
    START_SESSION(s, false, QSize(640, 480));
    // The window is about 668 pixels wide, so centring it on 640 would put its left edge near -14.
    // The place is held at 0 across, while down the screen it is still centred.
    QCOMPARE(s.origin(), QPoint(0, (480 - kWindowSize.height()) / 2));
    QCOMPARE(s.shape(), shapeForWeight(1));
}

void TestE2eGuideline::scalingRequestsKeepDevicePixels()
{
    // A desktop asking Qt to scale would otherwise scale the mask with each
    // rectangle rounded on its own, breaking the one-pixel line. Qt's scale
    // settings set the tools' own scale instead, as Qt would combine them:
    // 1.5 x 2 = 3; the line and the nudge stay in device pixels.
    constexpr int k = 3;
    Session s;
    START_SESSION(s, false);
    // The variables must be in the environment before the program starts, so the session's own
    // copy is ended and a second one started on the same server.
    s.app->kill();
    s.app = std::make_unique<App>(*s.server, QStringLiteral(GUIDELINE_PATH));
    s.app->setEnv(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.5"));
    s.app->setEnv(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QStringLiteral("2"));
    s.app->setEnv(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("1"));
    QVERIFY(s.app->start());
    // The old id belonged to the program that was ended. shape(), origin() and at() work on
    // s.window, so it has to be set before they are used.
    s.window = s.app->waitForWindow(kStateTimeoutMs);
    QVERIFY(s.window);
    const QPoint start = toQPoint(overlay::centredPosition({1024, 768}, {windowAt(k).width(), windowAt(k).height()}));
    QCOMPARE(s.server->geometry(s.window), QRect(start, windowAt(k)));
    QCOMPARE(s.shape(), shapeAt(k, 1));
    // Only the line's first column is looked at: at three times its width the window is wider than
    // the 1024-pixel screen, and part of the line cannot be seen.
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({kLineStart * k, 0})), kBlue, kStateTimeoutMs);
    s.server->movePointer(s.at(kUpButton * k));
    s.server->click(s.server->pointerPosition());
    // One device pixel, not three: the nudge does not grow with the scale.
    QTRY_VERIFY_WITH_TIMEOUT(s.origin() == start - QPoint(0, 1), kStateTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(s.server->pointerPosition() == s.at(kUpButton * k), kStateTimeoutMs);
}

void TestE2eGuideline::noDisplayExitsWithOne_data()
{
    QTest::addColumn<QString>("display");
    QTest::newRow("DISPLAY unset") << QString();
    // An empty string leaves DISPLAY unset, and any other value is put into the environment as it
    // is.
    QTest::newRow("unreachable display") << QStringLiteral(":97");
}

void TestE2eGuideline::noDisplayExitsWithOne()
{
    QFETCH(QString, display);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    // With either of these inherited, the program could start on the desktop the tests are run
    // from, or on another platform, and never meet the missing display.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(GUIDELINE_PATH), {});
    QVERIFY(p.waitForFinished(kStateTimeoutMs));
    // An exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    // Exactly one line is wanted: after trimming, the text must not be empty and must hold no line
    // break.
    QVERIFY2(!err.isEmpty() && !err.contains(QLatin1Char('\n')), qPrintable(err));
    QVERIFY(err.contains(QLatin1String("display"), Qt::CaseInsensitive));
}

void TestE2eGuideline::sharedBehavioursUnderEachManager()
{
    runSharedRows(sharedFacts());
}

void TestE2eGuideline::sameAtAnyDesktopDpi()
{
    runDesktopDpiRow(sharedFacts());
}

void TestE2eGuideline::doubledAtTwiceTheDpi()
{
    // The strip is passed at its size at scale 1, as runDoubledRow expects; it is not doubled
    // here.
    runDoubledRow(sharedFacts(), doubledFacts(), toQRect(kLayout.image25));
}

void TestE2eGuideline::weightsInDeviceRowsAtTwiceTheDpi()
{
    // The weight button, drawn twice as large, cycles the line through one,
    // two and three device rows, on the window's first row.
    constexpr int k = 2;
    const SharedRowFacts f = doubledFacts();
    ToolSession s(f.program);
    SessionOptions options = doubledSession();
    START_SESSION(s, options);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->geometry(s.window), QRect(f.firstPlace, f.size), kStateTimeoutMs);
    // Starting from weight 1, three clicks go once round the cycle and end where they began.
    for (int rows : {2, 3, 1}) {
        s.clickAt(kWeightButton * k);
        QTRY_VERIFY2_WITH_TIMEOUT(s.shape() == shapeAt(k, rows), qPrintable(QStringLiteral("weight %1").arg(rows)),
                                  kStateTimeoutMs);
        // kLineEnd * k - 1 is the last device column of the line. Doubling the last column
        // instead, (kLineEnd - 1) * k, would stop one pixel short of it.
        for (int x : {kLineStart * k, 700, kLineEnd * k - 1})
            QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({x, rows - 1})), kBlue, kStateTimeoutMs);
    }
}

void TestE2eGuideline::worksWithoutSessionBus()
{
    runWithoutSessionBus(sharedFacts());
}

void TestE2eGuideline::diagnosticsOnRequest_data()
{
    QTest::addColumn<bool>("windowManager");
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QStringList>("expected");
    const QString all = QStringLiteral("overlay.*=true");
    // These texts must match what the program prints, so a change of wording there has to be made
    // here as well.
    const QString mode = QStringLiteral("overlay.startup: platform xcb: not a Wayland session");
    const QString backend = QStringLiteral("overlay.windowsystem: platform xcb - backend: X11");
    QTest::newRow("all, no window manager")
        << false << all
        << QStringList{mode, backend, QStringLiteral("overlay.windowsystem: window manager: none found")};
    QTest::newRow("all, openbox") << true << all
                                  << QStringList{mode, backend,
                                                 QStringLiteral("overlay.windowsystem: window manager: Openbox")};
    QTest::newRow("start-up only") << true << QStringLiteral("overlay.startup=true") << QStringList{mode};
    // No rules at all: the expected list is empty, which makes the test demand that no overlay
    // line is printed.
    QTest::newRow("off by default") << true << QString() << QStringList{};
}

void TestE2eGuideline::diagnosticsOnRequest()
{
    QFETCH(bool, windowManager);
    QFETCH(QString, rules);
    QFETCH(QStringList, expected);
    Session s;
    // As a launcher starts it: the tool chooses the platform itself.
    s.environment << QStringLiteral("QT_QPA_PLATFORM=");
    if (!rules.isEmpty())
        s.environment << QStringLiteral("QT_LOGGING_RULES=") + rules;
    START_SESSION(s, windowManager);
    // A nudge, so that the window system has something to report.
    s.clickAt(kUpButton);
    // The nudge has to be finished before the close button is clicked, or the pointer message
    // looked for below might not be printed yet.
    QTRY_COMPARE_WITH_TIMEOUT(s.origin(), kCentred - QPoint(0, 1), kStateTimeoutMs);
    s.clickAt(kCloseButton);
    // The error output is read only after the program has ended, when it can no longer grow.
    QCOMPARE(s.app->waitForExit(kStateTimeoutMs), 0);

    const QString err = s.app->stderrText();
    for (const QString &line : expected)
        QVERIFY2(err.contains(line), qPrintable(QStringLiteral("no \"%1\" in:\n%2").arg(line, err)));
    // True only for this exact rule string. A new row that switches on overlay.windowsystem in
    // another way would need this condition changed.
    const bool windowSystemOn = rules == QLatin1String("overlay.*=true");
    // Works in both directions: the message must be there when the category is on and absent when
    // it is off.
    QCOMPARE(err.contains(QLatin1String("overlay.windowsystem: pointer asked to")), windowSystemOn);
    if (expected.isEmpty())
        QVERIFY2(!err.contains(QLatin1String("overlay.")), qPrintable(err));
}

void TestE2eGuideline::twoMonitors()
{
    runTwoMonitorRows(sharedFacts());
}

// The test process gets no GUI application object, so it needs no display of its own; the programs
// run on the servers the sessions start.
QTEST_GUILESS_MAIN(TestE2eGuideline)
#include "tst_e2e_guideline.moc"
