// rangeruler on a real X server, with no window manager and under openbox:
// the shape the server holds as the two scroll bars move the bottom and
// middle lines, values typed with real key events driving the Middle box,
// the swatches, dragging by the value panel and by the stripes, nudges,
// clicks that pass through the see-through pixels, and closing.

#include <QTest>

#include "artwork.h"
#include "layoutpoints.h"
#include "rangerulerart.h"
#include "rangerulerlayout.h"
#include "sharedrows.h"
#include "xharness.h"

#include <X11/keysym.h>

#include <algorithm>
#include <memory>

using namespace e2e;

namespace {

using rangeruler::kLayout;

constexpr int kWidth = kLayout.clientSize.width;
constexpr int kMinHeight = kLayout.minHeight;
constexpr int kMaxHeight = kLayout.maxHeight;
// The lines' last column.
constexpr int kLineEnd = kLayout.panel4.x + kLayout.panel4.w - 1;
constexpr QPoint kCentred = toQPoint(rangeruler::startPosition({1024, 768}));
constexpr QRgb kBlue = overlay::colour::blue;
constexpr QRgb kRed = overlay::colour::red;
constexpr QRgb kBeneath = 0xff20c040;

// Window-relative points on the strip's controls.
// Right of the nudge buttons.
constexpr QPoint kPanel1Face{rangeruler::onStripPanel(kLayout.strip.nudgeUp).x + kLayout.strip.nudgeUp.w + 2, 25};
constexpr QPoint kUpButton = nudgePointer(rangeruler::onStripPanel(kLayout.strip.nudgeUp));
constexpr QPoint kDownButton = nudgePointer(rangeruler::onStripPanel(kLayout.strip.nudgeDown));
constexpr QPoint kRedSwatch = centre(rangeruler::onStripPanel(kLayout.strip.redSwatch));
constexpr QPoint kBlueSwatch = centre(rangeruler::onStripPanel(kLayout.strip.blueSwatch));
constexpr QPoint kStayOnTopButton = centre(rangeruler::onStripPanel(kLayout.strip.stayOnTop));
constexpr QPoint kCloseButton = centre(rangeruler::onStripPanel(kLayout.strip.close));
constexpr QPoint kPanel7Face{kLayout.panel7.x + 2, kLayout.panel7.y + 63};
constexpr QPoint kLabel2 = centre(rangeruler::onValuePanel(kLayout.label2)); // "Middle"
constexpr QRect kUpperBoxRect = toQRect(rangeruler::onValuePanel(kLayout.currencyEdit1));
constexpr QRect kMiddleBoxRect = toQRect(rangeruler::onValuePanel(kLayout.currencyEdit2));
constexpr QRect kLowerBoxRect = toQRect(rangeruler::onValuePanel(kLayout.currencyEdit3));
constexpr QPoint kUpperBox = centre(rangeruler::onValuePanel(kLayout.currencyEdit1));
constexpr QPoint kMiddleBox = centre(rangeruler::onValuePanel(kLayout.currencyEdit2));
constexpr QPoint kLowerBox = centre(rangeruler::onValuePanel(kLayout.currencyEdit3));

// The scroll bars in their narrow form (lefts 5 and 16, 9 wide, rows 5..85):
// arrow buttons at both ends, the thumb below the up arrow at the minimum
// and above the down arrow at the maximum.
constexpr int kHeightBarX = kLayout.scrollBar1NarrowLeft + kLayout.narrowWidth / 2;
constexpr int kMiddleBarX = kLayout.scrollBar2NarrowLeft + kLayout.narrowWidth / 2;
constexpr int kUpArrowY = 11;
constexpr int kDownArrowY = 79;
constexpr int kThumbAtMinimumY = 30;
constexpr int kThumbAtMaximumY = 58;
// A held scroll-bar arrow steps once at the press, again after Qt's 500 ms
// auto-repeat delay and then every 50 ms: held this long, it would step
// about ten times more.
constexpr int kArrowRepeatDelayMs = 500;
constexpr int kArrowRepeatIntervalMs = 50;
constexpr int kArrowHoldMs = kArrowRepeatDelayMs + 10 * kArrowRepeatIntervalMs;

// Stripe pixels that only the narrow scroll bars leave uncovered: the wide
// ones of before the first activation span columns -5..27.
constexpr QPoint kUncoveredByNarrowBars[] = {{2, 40}, {14, 40}, {15, 60}, {25, 40}, {27, 70}};

// A line on a device row; its left and length are k times the layout's at
// the UI scale k.
QRegion lineRow(int row, int k = 1)
{
    return QRegion(kLayout.panel4.x * k, row, kLayout.panel4.w * k, 1);
}

// Strip, top and bottom line and middle line, cut to the window's rows; p,
// t and the height in device rows.
QRegion outline(int p, int t, int windowHeight, int k = 1)
{
    const QRegion all = QRegion(0, 0, kLayout.image25.w * k, p) | lineRow(0, k) | lineRow(p - 1, k) | lineRow(t, k);
    return all & QRegion(0, 0, kWidth * k, windowHeight);
}

QRgb stripeColour(QPoint p)
{
    const auto &style = rangeruler::kStripStyle;
    return (overlay::art::stripeIsYellow(p.x(), p.y(), style.phase) ? style.yellow : style.navy) | 0xff000000;
}

// How much ink covers each pixel of a value box's text, 0 to 255, whatever
// the ink's colour: the disabled Middle box draws in grey what the others
// draw in navy, so the same text gives nearly the same map in each.
QImage inkMap(const QImage &box)
{
    const QImage inner = box.copy(box.rect().adjusted(2, 2, -2, -2)).convertToFormat(QImage::Format_RGB32);
    const QRgb background = inner.pixel(0, 0);
    const auto distance = [&](QRgb c) {
        return qAbs(qRed(c) - qRed(background)) + qAbs(qGreen(c) - qGreen(background))
            + qAbs(qBlue(c) - qBlue(background));
    };
    int strongest = 1;
    for (int y = 0; y < inner.height(); ++y)
        for (int x = 0; x < inner.width(); ++x)
            strongest = std::max(strongest, distance(inner.pixel(x, y)));
    QImage map(inner.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < inner.height(); ++y)
        for (int x = 0; x < inner.width(); ++x)
            map.scanLine(y)[x] = uchar(255 * distance(inner.pixel(x, y)) / strongest);
    return map;
}

// The same text: the ink maps agree everywhere up to the rounding of the
// anti-aliased edges; a different character differs by whole glyph pixels.
bool sameText(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (qAbs(a.constScanLine(y)[x] - b.constScanLine(y)[x]) > 40)
                return false;
    return true;
}

// A box out of editing shows its value right-aligned, ending a few pixels
// from the right edge; while it is edited its text starts at the left edge.
bool showsValueRightAligned(const QImage &map)
{
    for (int y = 0; y < map.height(); ++y)
        for (int x = map.width() - 8; x < map.width(); ++x)
            if (map.constScanLine(y)[x] > 128)
                return true;
    return false;
}

// A box showing its value in the bitmap face: every pixel inside the border
// is the pale yellow or the navy ink. While a box is edited, its text is
// drawn smoothed and leaves other colours.
bool showsCrispValue(const QImage &box)
{
    const QImage inner = box.copy(box.rect().adjusted(2, 2, -2, -2)).convertToFormat(QImage::Format_RGB32);
    bool inked = false;
    for (int y = 0; y < inner.height(); ++y) {
        for (int x = 0; x < inner.width(); ++x) {
            const QRgb p = inner.pixel(x, y) & 0xffffff;
            if (p != 0xffffcc && p != 0x000080)
                return false;
            inked = inked || p == 0x000080;
        }
    }
    return inked;
}

// A box drawn, edited or not: the pale yellow face inside the border, where
// no text reaches.
bool showsBoxFace(const QImage &box)
{
    return (box.pixel(2, 2) & 0xffffff) == 0xffffcc;
}

// Columns of a box that carry ink: a text, not a lone caret, has several.
int inkedColumns(const QImage &map)
{
    int columns = 0;
    for (int x = 0; x < map.width(); ++x) {
        for (int y = 0; y < map.height(); ++y) {
            if (map.constScanLine(y)[x] > 128) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}

QString where(QPoint p)
{
    return QStringLiteral("at %1,%2").arg(p.x()).arg(p.y());
}

// One X server (with or without openbox) and one rangeruler on it.
struct Session : ToolSession {
    Session()
        : ToolSession(QStringLiteral(RANGERULER_PATH))
    { }

    QString start(bool windowManager, const QRect &beneathRect = {}, const QString &locale = {})
    {
        if (!locale.isEmpty())
            environment << QStringLiteral("LC_ALL=") + locale;
        return ToolSession::start({windowManager, {1024, 768}, beneathRect, kBeneath});
    }
    QString start(const SessionOptions &options) { return ToolSession::start(options); }

    // The UI scale the program runs at: points and rectangles below are the
    // layout's, k times larger on the screen; grabs give the 1x picture.
    int k = 1;

    // Types a value into a box, replacing what it held, and leaves it with
    // Tab; returns the box's pixels once it shows the value again.
    QImage enter(QPoint box, const QRect &boxRect, const QString &text)
    {
        // Under heavy load a key now and then reaches the box before it has
        // the focus; what counts is the value shown once it is in, so the
        // entry is made again from the start when it did not take.
        for (int attempt = 0; attempt < 3; ++attempt) {
            QImage shown = tryEnter(box, boxRect, text);
            if (!shown.isNull())
                return shown;
        }
        return {};
    }

    QImage tryEnter(QPoint box, const QRect &boxRect, const QString &text)
    {
        // A box not drawn yet would pass for one being edited, and its
        // blank pixels for a change: start from the box as drawn.
        QImage before;
        if (!waitForState([&] {
                before = grab(boxRect);
                return showsBoxFace(before);
            }))
            return {};
        clickAt(box * k);
        // Off the boxes, so that no tooltip comes up over the pixels read.
        server->movePointer(at(kPanel7Face * k));
        // Keys reach the box once it has the focus and shows its editable
        // text, drawn smoothed (or nothing, for 0).
        if (!waitForState([&] { return !showsCrispValue(grab(boxRect)); }))
            return {};
        server->tapKey(XK_End);
        for (int i = 0; i < 16; ++i)
            server->tapKey(XK_BackSpace);
        if (!waitForState([&] { return inkedColumns(textOf(boxRect)) <= 1; })) // a caret at most
            return {};
        server->typeText(text);
        if (!waitForState([&] { return inkedColumns(textOf(boxRect)) >= text.size(); }))
            return {};
        server->tapKey(XK_Tab);
        QImage shown;
        const bool settled = waitForState([&] {
            shown = grab(boxRect);
            return shown != before && showsCrispValue(shown) && showsValueRightAligned(inkMap(shown));
        });
        return settled ? shown : QImage();
    }

    // The tool's windows other than its main one: a tooltip when it shows.
    QList<XWindow> otherWindows() const
    {
        QList<XWindow> others = app->clientWindows();
        others.removeAll(window);
        return others;
    }

    int height() const { return server->geometry(window).height(); }
    QImage grab(const QRect &windowRect) const
    {
        if (k == 1)
            return server->grab(windowRect.translated(origin()));
        return everyKthPixel(server->grab(QRect(windowRect.topLeft() * k, windowRect.size() * k).translated(origin())),
                             k);
    }
    QImage textOf(const QRect &box) const { return inkMap(grab(box)); }

    bool narrowBarsShown() const
    {
        for (QPoint p : kUncoveredByNarrowBars) {
            if (server->pixel(at(p * k)) != stripeColour(p))
                return false;
        }
        return true;
    }
    // With no window manager nothing activates the window until it is
    // clicked; a click on Panel1's face does nothing else.
    bool activate()
    {
        clickAt(kPanel1Face * k);
        return waitForState([&] { return narrowBarsShown(); });
    }

    // Waits for the outline of ruler height p and middle row t on a window
    // of the given height; on failure says what the server holds instead.
    QString awaitOutline(int p, int t, int windowHeight) const
    {
        if (waitForState([&] { return height() == windowHeight && shape() == outline(p, t, windowHeight, k); }))
            return {};
        const QRegion bounding = server->boundingShape(window);
        const QRegion input = server->inputShape(window);
        return QStringLiteral("expected P=%1 T=%2 in a window %3 tall; window %4 tall, shape %5%6")
            .arg(p)
            .arg(t)
            .arg(windowHeight)
            .arg(height())
            .arg(describe(bounding))
            .arg(input == bounding ? QString() : QStringLiteral(", but input shape ") + describe(input));
    }

    // The middle line's row as the shape shows it: a line row that is
    // neither the top line nor the bottom line; -1 when there is none.
    int shownMiddleRow(int p) const
    {
        const QRegion lines = shape() - QRegion(0, 0, kLayout.image25.w, height()) - lineRow(0) - lineRow(p - 1);
        return lines.isEmpty() ? -1 : lines.boundingRect().top();
    }

    void clickHeightBar(int y) { clickAt(QPoint(kHeightBarX, y) * k); }
    void clickMiddleBar(int y) { clickAt(QPoint(kMiddleBarX, y) * k); }
};

#define VERIFY_OUTLINE(s, p, t, h)                                                                                     \
    do {                                                                                                               \
        const QString mismatch = (s).awaitOutline(p, t, h);                                                            \
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));                                                            \
    } while (false)

SharedRowFacts sharedFacts()
{
    return {QStringLiteral(RANGERULER_PATH),
            kCentred,
            {530, 289}, // centred on 1824 x 768
            {kWidth, kMinHeight},
            outline(189, 0, 189),
            {300, 0},
            kBlue,
            {300, 40},
            kUpButton,
            kUpButton,
            {1, 120},
            kStayOnTopButton,
            kCloseButton};
}

// The shared facts at Xft.dpi 192 (scale 2) on a 2048 x 1536 screen.
SharedRowFacts doubledFacts()
{
    constexpr int k = 2;
    SharedRowFacts f = sharedFacts();
    f.size = QSize(kWidth, kMinHeight) * k;
    f.firstPlace = toQPoint(
        overlay::centredPosition({kDoubledScreen.width(), kDoubledScreen.height()}, {f.size.width(), f.size.height()}));
    f.outline = outline(kMinHeight * k, 0, kMinHeight * k, k);
    f.onLine = {600, 0};
    f.seeThrough = {600, 1};
    f.nudgeUp = kUpButton * k;
    f.pointerAfterNudgeUp = kUpButton * k;
    f.dragFrom = f.dragFrom * k;
    f.stayOnTop = kStayOnTopButton * k;
    f.close = kCloseButton * k;
    return f;
}

} // namespace

class TestE2eRangeRuler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startGeometryShapeAndPixels_data() { addWindowManagerRows(); }
    void startGeometryShapeAndPixels();
    void heightBarGrowsWindowRowByRow_data() { addWindowManagerRows(); }
    void heightBarGrowsWindowRowByRow();
    void heightBackTo189KeepsTallerWindow();
    void middleBarMovesMiddleLine_data() { addWindowManagerRows(); }
    void middleBarMovesMiddleLine();
    void typedValuesDriveMiddleBox_data() { addWindowManagerRows(); }
    void typedValuesDriveMiddleBox();
    void swatchesColourAllThreeLines();
    void readingsThatDifferShowDifferently_data();
    void readingsThatDifferShowDifferently();
    void hoverShowsWholeValue_data() { addWindowManagerRows(); }
    void hoverShowsWholeValue();
    void overflowArrowClickGivesOneBox();
    void valuePanelDragMovesByPointerTravel_data();
    void valuePanelDragMovesByPointerTravel();
    void stripeDragMovesByPointerTravel_data();
    void stripeDragMovesByPointerTravel();
    void pressOnLineOrValueBoxMovesNothing();
    void nudgesMoveOnePixelWithPointerOnButton_data() { addWindowManagerRows(); }
    void nudgesMoveOnePixelWithPointerOnButton();
    void seeThroughPixelsPassClicks_data() { addWindowManagerRows(); }
    void seeThroughPixelsPassClicks();
    void stayOnTopKeepsOutlineAndNarrowBars();
    void closeButtonExitsWithZero_data() { addWindowManagerRows(); }
    void closeButtonExitsWithZero();
    void sharedBehavioursUnderEachManager_data() { addEachWindowManagerRows(); }
    void sharedBehavioursUnderEachManager();
    void worksWithoutSessionBus();
    void sameAtAnyDesktopDpi_data() { addDesktopDpiRows(); }
    void sameAtAnyDesktopDpi();
    void doubledAtTwiceTheDpi_data() { addDoubledRows(); }
    void doubledAtTwiceTheDpi();
    void barsStepDeviceRowsAtTwiceTheDpi();
    void twoMonitors_data() { addWindowManagerRows(); }
    void twoMonitors();
};

void TestE2eRangeRuler::startGeometryShapeAndPixels()
{
    QFETCH(bool, windowManager);
    Session s;
    START_SESSION(s, windowManager);
    QCOMPARE(s.server->geometry(s.window), QRect(kCentred, QSize(kWidth, kMinHeight)));
    // Middle line on the top line; columns 761 and 762 are never drawn.
    QCOMPARE(s.shape(), QRegion(0, 0, kLayout.image25.w, kMinHeight) | lineRow(0) | lineRow(kMinHeight - 1));

    for (int x : {56, 400, kLineEnd}) {
        QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({x, 0})), kBlue, kStateTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({x, kMinHeight - 1})), kBlue, kStateTimeoutMs);
    }
    // Stripes where no control covers the picture, down to the last row.
    for (QPoint p : {QPoint(0, 0), QPoint(3, 2), QPoint(3, 100), QPoint(1, 120), QPoint(53, 150), QPoint(55, 10),
                     QPoint(20, 186), QPoint(55, kMinHeight - 1), QPoint(0, kMinHeight - 1)})
        QVERIFY2(s.server->pixel(s.at(p)) == stripeColour(p), qPrintable(where(p)));
}

void TestE2eRangeRuler::heightBarGrowsWindowRowByRow()
{
    QFETCH(bool, windowManager);
    Session s;
    START_SESSION(s, windowManager);
    // With no window manager nothing can activate the window before a click:
    // the bars take their narrow form as it shows. A window manager
    // activates it.
    QVERIFY(waitForState([&] { return s.narrowBarsShown(); }));
    QVERIFY(s.activate());
    const QPoint top = s.origin();

    // Arrow and trough steps are one row each; the bottom line follows.
    for (int p = kMinHeight + 1; p <= 192; ++p) {
        s.clickHeightBar(kDownArrowY);
        VERIFY_OUTLINE(s, p, 0, p);
        QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({400, p - 1})), kBlue, kStateTimeoutMs);
    }
    s.clickHeightBar(kDownArrowY - 10); // trough below the thumb
    VERIFY_OUTLINE(s, 193, 0, 193);
    s.clickHeightBar(kUpArrowY);
    VERIFY_OUTLINE(s, 192, 0, 192);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({400, 191})), kBlue, kStateTimeoutMs);

    // Dragging the thumb resizes at each position on the way, not only at
    // the release.
    const QPoint thumb = s.at({kHeightBarX, kThumbAtMinimumY});
    s.server->movePointer(thumb);
    s.server->pressButton();
    for (int dy = 2; dy <= 10; dy += 2)
        s.server->movePointer(thumb + QPoint(0, dy));
    QVERIFY2(waitForState([&] {
                 const int h = s.height();
                 return h > 200 && h < 400 && s.shape() == outline(h, 0, h) && s.height() == h;
             }),
             qPrintable(QStringLiteral("height %1 mid-drag").arg(s.height())));
    for (int dy = 20; dy <= 120; dy += 20)
        s.server->movePointer(thumb + QPoint(0, dy));
    s.server->releaseButton();
    VERIFY_OUTLINE(s, kMaxHeight, 0, kMaxHeight);
    QCOMPARE(s.origin(), top); // grown at the bottom only
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({400, 0})), kBlue, kStateTimeoutMs);
    for (QPoint p : {QPoint(1, 400), QPoint(53, 470), QPoint(20, 300)})
        QTRY_VERIFY2_WITH_TIMEOUT(s.server->pixel(s.at(p)) == stripeColour(p),
                                  qPrintable(where(p) + QStringLiteral(" %1").arg(s.server->pixel(s.at(p)), 0, 16)),
                                  kStateTimeoutMs);

    // Back to the top: the window keeps the last height set above 189. The
    // program must see a position between the ends before the last one, so
    // the drag waits for the server to show it: under load, motion events
    // queued together reach the program as one.
    const QPoint maxThumb = s.at({kHeightBarX, kThumbAtMaximumY});
    s.server->movePointer(maxThumb);
    s.server->pressButton();
    s.server->movePointer(maxThumb - QPoint(0, 10));
    QTRY_VERIFY2_WITH_TIMEOUT(s.height() < kMaxHeight && s.height() > kMinHeight
                                  && s.shape() == outline(s.height(), 0, s.height()),
                              qPrintable(QStringLiteral("height %1 mid-drag").arg(s.height())), kStateTimeoutMs);
    s.server->movePointer(maxThumb - QPoint(0, 120));
    s.server->releaseButton();
    QTRY_VERIFY_WITH_TIMEOUT(s.shape() == outline(kMinHeight, 0, s.height()), kStateTimeoutMs);
    QVERIFY2(s.height() > kMinHeight && s.height() < kMaxHeight, qPrintable(QString::number(s.height())));
    QCOMPARE(s.origin(), top);
}

void TestE2eRangeRuler::heightBackTo189KeepsTallerWindow()
{
    Session s;
    START_SESSION(s, false);
    QVERIFY(s.activate());
    s.clickHeightBar(kDownArrowY);
    VERIFY_OUTLINE(s, kMinHeight + 1, 0, kMinHeight + 1);
    s.clickHeightBar(kUpArrowY);
    // Strip and bottom line are back on 189 rows; the window stays 190 tall.
    VERIFY_OUTLINE(s, kMinHeight, 0, kMinHeight + 1);
    QCOMPARE(s.server->geometry(s.window), QRect(kCentred, QSize(kWidth, kMinHeight + 1)));
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({400, kMinHeight - 1})), kBlue, kStateTimeoutMs);

    // The middle line at its last row, 189, now shows below the bottom line.
    s.server->drag(s.at({kMiddleBarX, kThumbAtMinimumY}), s.at({kMiddleBarX, kThumbAtMinimumY + 100}), 5);
    VERIFY_OUTLINE(s, kMinHeight, kMinHeight, kMinHeight + 1);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({400, kMinHeight})), kBlue, kStateTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({400, kMinHeight - 1})), kBlue, kStateTimeoutMs);
}

void TestE2eRangeRuler::middleBarMovesMiddleLine()
{
    QFETCH(bool, windowManager);
    Session s;
    START_SESSION(s, windowManager);
    QVERIFY(s.activate());

    for (int t = 1; t <= 3; ++t) {
        s.clickMiddleBar(kDownArrowY);
        VERIFY_OUTLINE(s, kMinHeight, t, kMinHeight);
        QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({400, t})), kBlue, kStateTimeoutMs);
    }

    // Each position reported while dragging moves the line.
    const QPoint thumb = s.at({kMiddleBarX, kThumbAtMinimumY});
    s.server->movePointer(thumb);
    s.server->pressButton();
    for (int dy = 2; dy <= 10; dy += 2)
        s.server->movePointer(thumb + QPoint(0, dy));
    QVERIFY2(waitForState([&] {
                 const int t = s.shownMiddleRow(kMinHeight);
                 return t > 10 && t < 150 && s.shape() == outline(kMinHeight, t, kMinHeight);
             }),
             qPrintable(QStringLiteral("middle row %1 mid-drag").arg(s.shownMiddleRow(kMinHeight))));
    for (int dy = 30; dy <= 110; dy += 40)
        s.server->movePointer(thumb + QPoint(0, dy));
    s.server->releaseButton();

    // At the end, row 189 = P lies below the window: not in the shape.
    VERIFY_OUTLINE(s, kMinHeight, kMinHeight, kMinHeight);
    s.clickMiddleBar(kUpArrowY); // onto the bottom line
    VERIFY_OUTLINE(s, kMinHeight, kMinHeight - 1, kMinHeight);
    s.clickMiddleBar(kUpArrowY);
    VERIFY_OUTLINE(s, kMinHeight, kMinHeight - 2, kMinHeight);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({600, 187})), kBlue, kStateTimeoutMs);
    QCOMPARE(s.server->geometry(s.window).size(), QSize(kWidth, kMinHeight));
}

void TestE2eRangeRuler::typedValuesDriveMiddleBox()
{
    QFETCH(bool, windowManager);
    Session s;
    START_SESSION(s, windowManager);
    QVERIFY(s.activate());
    const QImage zeroShown = s.grab(kMiddleBoxRect);
    const QImage zeroText = inkMap(zeroShown);
    QVERIFY(showsValueRightAligned(zeroText));
    QVERIFY(sameText(s.textOf(kUpperBoxRect), zeroText)); // all three start at 0

    // Real key events into the boxes; the pointer stays on the box typed into.
    // Keys reach a box once it has the focus and shows its editable text
    // (nothing, for 0); with no window manager that comes a little after
    // the click.
    s.clickAt(kUpperBox);
    QVERIFY(waitForState([&] { return !showsCrispValue(s.grab(kUpperBoxRect)); }));
    s.server->typeText(QStringLiteral("120"));
    // Being edited, the box shows the typed text from its left edge.
    QVERIFY(waitForState([&] {
        const QImage upper = s.textOf(kUpperBoxRect);
        return inkedColumns(upper) >= 8 && !showsValueRightAligned(upper);
    }));
    s.clickAt(kLowerBox);
    QVERIFY(waitForState([&] { return !showsCrispValue(s.grab(kLowerBoxRect)); }));
    s.server->typeText(QStringLiteral("100"));
    s.server->tapKey(XK_Tab); // on to the blue swatch: both boxes show their values
    QVERIFY(waitForState([&] {
        const QImage upper = s.textOf(kUpperBoxRect);
        const QImage lower = s.textOf(kLowerBoxRect);
        return showsValueRightAligned(upper) && showsValueRightAligned(lower) && !sameText(upper, zeroText)
            && !sameText(lower, zeroText) && !sameText(upper, lower);
    }));
    const QImage upperText = s.textOf(kUpperBoxRect);
    const QImage lowerText = s.textOf(kLowerBoxRect);
    QCOMPARE(s.grab(kMiddleBoxRect), zeroShown); // typing reset it, nothing computed

    // One row down: neither the Upper nor the Lower value nor 0.
    s.clickMiddleBar(kDownArrowY);
    QVERIFY(waitForState([&] {
        const QImage middle = s.textOf(kMiddleBoxRect);
        return !sameText(middle, zeroText) && !sameText(middle, upperText) && !sameText(middle, lowerText);
    }));
    // On the top line the Middle box shows the Upper value.
    s.clickMiddleBar(kUpArrowY);
    QTRY_VERIFY_WITH_TIMEOUT(sameText(s.textOf(kMiddleBoxRect), upperText), kStateTimeoutMs);
    // One row below the bottom line, T = P, it shows the Lower value.
    s.server->drag(s.at({kMiddleBarX, kThumbAtMinimumY}), s.at({kMiddleBarX, kThumbAtMinimumY + 100}), 5);
    VERIFY_OUTLINE(s, kMinHeight, kMinHeight, kMinHeight);
    QTRY_VERIFY_WITH_TIMEOUT(sameText(s.textOf(kMiddleBoxRect), lowerText), kStateTimeoutMs);

    // A change of the ruler height resets the Middle box...
    s.clickHeightBar(kDownArrowY);
    VERIFY_OUTLINE(s, kMinHeight + 1, kMinHeight, kMinHeight + 1);
    QTRY_VERIFY_WITH_TIMEOUT(s.grab(kMiddleBoxRect) == zeroShown, kStateTimeoutMs);
    s.clickMiddleBar(kDownArrowY);
    VERIFY_OUTLINE(s, kMinHeight + 1, kMinHeight + 1, kMinHeight + 1);
    QTRY_VERIFY_WITH_TIMEOUT(sameText(s.textOf(kMiddleBoxRect), lowerText), kStateTimeoutMs);
    // ...except when lowering it pulls the middle line up with it: then the
    // value is computed again, and the line at row 189 shows in the window
    // that stays 190 tall.
    s.clickHeightBar(kUpArrowY);
    VERIFY_OUTLINE(s, kMinHeight, kMinHeight, kMinHeight + 1);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({400, kMinHeight})), kBlue, kStateTimeoutMs);
    QVERIFY(holdsFor([&] { return sameText(s.textOf(kMiddleBoxRect), lowerText); }));

    // One more digit in the Upper box sets the Middle box to 0 at once.
    s.clickAt(kUpperBox);
    QVERIFY(waitForState([&] { return !showsCrispValue(s.grab(kUpperBoxRect)); })); // being edited
    s.server->tapKey(XK_End);
    s.server->typeText(QStringLiteral("5"));
    QTRY_VERIFY_WITH_TIMEOUT(s.grab(kMiddleBoxRect) == zeroShown, kStateTimeoutMs);
    QVERIFY(s.app->isRunning());
}

void TestE2eRangeRuler::readingsThatDifferShowDifferently_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Each pair once read alike: a box too narrow lost the front digit or
    // the minus without a sign of it.
    QTest::newRow("de_DE 180 / 80") << "de_DE.UTF-8"
                                    << "180"
                                    << "80";
    QTest::newRow("en_US 1234.5 / 234.5") << "en_US.UTF-8"
                                          << "1234.5"
                                          << "234.5";
    QTest::newRow("C 1234.5 / 234.5") << "C.UTF-8"
                                      << "1234.5"
                                      << "234.5";
    QTest::newRow("de_DE -3 / 3") << "de_DE.UTF-8"
                                  << "-3"
                                  << "3";
    QTest::newRow("C -3 / 3") << "C.UTF-8"
                              << "-3"
                              << "3";
    QTest::newRow("C long negative / positive") << "C.UTF-8"
                                                << "-1234567.5"
                                                << "1234567.5";
}

void TestE2eRangeRuler::readingsThatDifferShowDifferently()
{
    QFETCH(QString, locale);
    QFETCH(QString, first);
    QFETCH(QString, second);
    Session s;
    START_SESSION(s, false, {}, locale);
    const QImage a = s.enter(kUpperBox, kUpperBoxRect, first);
    const QImage b = s.enter(kUpperBox, kUpperBoxRect, second);
    QVERIFY(!a.isNull() && !b.isNull());
    QVERIFY2(!sameText(inkMap(a), inkMap(b)),
             qPrintable(first + QStringLiteral(" and ") + second + QStringLiteral(" show alike")));
    // Typed again, the first shows as before: the difference is the value's.
    const QImage again = s.enter(kUpperBox, kUpperBoxRect, first);
    QVERIFY(!again.isNull());
    QVERIFY(sameText(inkMap(again), inkMap(a)));
    QVERIFY(s.app->isRunning());
}

void TestE2eRangeRuler::hoverShowsWholeValue()
{
    QFETCH(bool, windowManager);
    Session s;
    START_SESSION(s, windowManager, {}, QStringLiteral("en_US.UTF-8"));
    QVERIFY(!s.enter(kUpperBox, kUpperBoxRect, QStringLiteral("1234567.5")).isNull());
    QVERIFY(!s.enter(kLowerBox, kLowerBoxRect, QStringLiteral("5")).isNull());
    s.clickAt(kPanel7Face);
    // Each box, the disabled Middle box too, brings up a tooltip as the
    // pointer rests on it; the whole of "$1,234,567.50" takes a wider one
    // than "$0.00" and "$5.00".
    QList<int> widths;
    for (QPoint box : {kMiddleBox, kLowerBox, kUpperBox}) {
        s.server->movePointer(s.at(kPanel7Face));
        QVERIFY(waitForState([&] { return s.otherWindows().isEmpty(); }));
        s.server->movePointer(s.at(box));
        s.server->movePointer(s.at(box + QPoint(1, 0)));
        QVERIFY2(waitForState([&] { return !s.otherWindows().isEmpty(); }), qPrintable(where(box)));
        const QRect tip = s.server->geometry(s.otherWindows().first());
        QVERIFY2(qAbs(tip.top() - s.at(box).y()) < 60, qPrintable(where(tip.topLeft())));
        widths << tip.width();
    }
    const int shortTips = std::max(widths[0], widths[1]);
    QVERIFY2(waitForState([&] {
                 const QList<XWindow> tips = s.otherWindows();
                 return !tips.isEmpty() && s.server->geometry(tips.first()).width() > shortTips + 20;
             }),
             qPrintable(QStringLiteral("tooltip widths %1 %2 %3").arg(widths[0]).arg(widths[1]).arg(widths[2])));
}

void TestE2eRangeRuler::overflowArrowClickGivesOneBox()
{
    Session s;
    START_SESSION(s, false);
    // "1e" does not read, so the key filter takes the "e" only between digits.
    const QImage shown1400 = s.enter(kUpperBox, kUpperBoxRect, QStringLiteral("1400"));
    QVERIFY(!shown1400.isNull());
    s.clickAt(kUpperBox);
    QVERIFY(waitForState([&] { return !showsCrispValue(s.grab(kUpperBoxRect)); })); // being edited
    const QImage editing1400 = s.grab(kUpperBoxRect);
    s.server->tapKey(XK_Home);
    s.server->tapKey(XK_Right);
    s.server->typeText(QStringLiteral("e"));
    QVERIFY(waitForState([&] { return inkedColumns(s.textOf(kUpperBoxRect)) > inkedColumns(inkMap(editing1400)); }));
    s.server->tapKey(XK_Tab);
    QVERIFY(waitForState([&] {
        const QImage now = s.grab(kUpperBoxRect);
        return now != shown1400 && showsCrispValue(now) && showsValueRightAligned(inkMap(now));
    }));
    QVERIFY(!s.enter(kLowerBox, kLowerBoxRect, QStringLiteral("100")).isNull());
    VERIFY_OUTLINE(s, 189, 0, 189);
    // The arrow held as a person holds it: past the scroll bar's first
    // repeat and several after it. Unless the program stops the repeat when
    // it reports the overflow, each repeat steps the middle line on while the
    // box waits.
    s.server->movePointer(s.at({kMiddleBarX, kDownArrowY}));
    s.server->pressButton();
    QTest::qWait(kArrowHoldMs);
    s.server->releaseButton();
    QVERIFY(waitForState([&] { return s.otherWindows().size() == 1; }));
    const XWindow box = s.otherWindows().first();
    // Kept open a second: nothing more opens, the line stays one row down.
    QTest::qWait(1000);
    QCOMPARE(s.otherWindows().size(), 1);
    VERIFY_OUTLINE(s, 189, 1, 189);
    s.server->tapKey(XK_Return);
    QVERIFY(waitForState([&] { return !s.otherWindows().contains(box); }));
    QTest::qWait(800);
    QVERIFY(s.otherWindows().isEmpty());
    VERIFY_OUTLINE(s, 189, 1, 189);
}

void TestE2eRangeRuler::swatchesColourAllThreeLines()
{
    Session s;
    START_SESSION(s, false);
    QVERIFY(s.activate());
    s.clickMiddleBar(kDownArrowY);
    s.clickMiddleBar(kDownArrowY);
    VERIFY_OUTLINE(s, kMinHeight, 2, kMinHeight);

    s.clickAt(kRedSwatch);
    for (int row : {0, 2, kMinHeight - 1})
        for (int x : {56, 400, kLineEnd})
            QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({x, row})), kRed, kStateTimeoutMs);
    QCOMPARE(s.shape(), outline(kMinHeight, 2, kMinHeight));

    s.clickAt(kBlueSwatch);
    for (int row : {0, 2, kMinHeight - 1})
        QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({300, row})), kBlue, kStateTimeoutMs);

    // Coloured while hidden below the window, red once moved into sight.
    s.server->drag(s.at({kMiddleBarX, kThumbAtMinimumY}), s.at({kMiddleBarX, kThumbAtMinimumY + 100}), 5);
    VERIFY_OUTLINE(s, kMinHeight, kMinHeight, kMinHeight);
    s.clickAt(kRedSwatch);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({300, kMinHeight - 1})), kRed, kStateTimeoutMs);
    s.clickMiddleBar(kUpArrowY);
    s.clickMiddleBar(kUpArrowY);
    VERIFY_OUTLINE(s, kMinHeight, kMinHeight - 2, kMinHeight);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({300, 187})), kRed, kStateTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({300, 0})), kRed, kStateTimeoutMs);
}

void TestE2eRangeRuler::valuePanelDragMovesByPointerTravel_data()
{
    QTest::addColumn<bool>("windowManager");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<int>("button");
    QTest::newRow("panel face, right button") << false << kPanel7Face << 3;
    QTest::newRow("panel face, right button, openbox") << true << kPanel7Face << 3;
    QTest::newRow("label, left button") << false << kLabel2 << 1;
    QTest::newRow("label, middle button, openbox") << true << kLabel2 << 2;
}

void TestE2eRangeRuler::valuePanelDragMovesByPointerTravel()
{
    QFETCH(bool, windowManager);
    QFETCH(QPoint, from);
    QFETCH(int, button);
    Session s;
    START_SESSION(s, windowManager);
    const QPoint start = s.origin();
    const QPoint travel(-70, 55);
    s.server->drag(s.at(from), s.at(from) + travel, 12, button);
    QTRY_VERIFY2_WITH_TIMEOUT(s.origin() == start + travel, qPrintable(where(s.origin())), kStateTimeoutMs);
    // The drag ended with the release.
    s.server->movePointer(s.server->pointerPosition() + QPoint(30, 30));
    QVERIFY(holdsFor([&] { return s.origin() == start + travel; }));
    QCOMPARE(s.shape(), outline(kMinHeight, 0, kMinHeight));
}

void TestE2eRangeRuler::stripeDragMovesByPointerTravel_data()
{
    QTest::addColumn<bool>("windowManager");
    QTest::addColumn<QPoint>("from");
    QTest::newRow("left border") << false << QPoint(1, 120);
    QTest::newRow("right border, openbox") << true << QPoint(53, 150);
    QTest::newRow("below the value panel") << false << QPoint(30, 187);
}

void TestE2eRangeRuler::stripeDragMovesByPointerTravel()
{
    QFETCH(bool, windowManager);
    QFETCH(QPoint, from);
    Session s;
    START_SESSION(s, windowManager);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at(from)), stripeColour(from), kStateTimeoutMs);
    const QPoint start = s.origin();
    const QPoint travel(85, -60);
    s.server->drag(s.at(from), s.at(from) + travel, 12);
    QTRY_VERIFY2_WITH_TIMEOUT(s.origin() == start + travel, qPrintable(where(s.origin())), kStateTimeoutMs);
    s.server->movePointer(s.server->pointerPosition() + QPoint(-30, 30));
    QVERIFY(holdsFor([&] { return s.origin() == start + travel; }));
}

void TestE2eRangeRuler::pressOnLineOrValueBoxMovesNothing()
{
    Session s;
    START_SESSION(s, false);
    QVERIFY(s.activate());
    const QPoint start = s.origin();
    // Only the left button on the boxes: the right one opens their menu.
    const QList<QPair<QPoint, int>> presses{{{400, 0}, 1},
                                            {{400, 0}, 3},
                                            {{700, kMinHeight - 1}, 1},
                                            {{700, kMinHeight - 1}, 3},
                                            {kPanel1Face, 1},
                                            {kPanel1Face, 3},
                                            {kUpperBox, 1},
                                            {kLowerBox, 1},
                                            {kMiddleBox, 1},
                                            {kMiddleBox, 3}};
    for (const auto &[p, button] : presses) {
        s.server->drag(s.at(p), s.at(p) + QPoint(40, 40), 6, button);
        QVERIFY2(holdsFor([&] { return s.origin() == start; }, 50),
                 qPrintable(where(p) + QStringLiteral(" button %1").arg(button)));
    }
    QVERIFY(s.app->isRunning());
}

void TestE2eRangeRuler::nudgesMoveOnePixelWithPointerOnButton()
{
    QFETCH(bool, windowManager);
    Session s;
    START_SESSION(s, windowManager);
    const QPoint start = s.origin();

    // Each click where the last one left the pointer.
    s.server->movePointer(s.at(kUpButton));
    for (int i = 1; i <= 3; ++i) {
        s.server->click(s.server->pointerPosition());
        QTRY_VERIFY_WITH_TIMEOUT(s.origin() == start - QPoint(0, i), kStateTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(s.server->pointerPosition() == s.at(kUpButton), kStateTimeoutMs);
    }
    s.server->movePointer(s.at(kDownButton));
    for (int i = 2; i >= -1; --i) {
        s.server->click(s.server->pointerPosition());
        QTRY_VERIFY_WITH_TIMEOUT(s.origin() == start - QPoint(0, i), kStateTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(s.server->pointerPosition() == s.at(kDownButton), kStateTimeoutMs);
    }
    QCOMPARE(s.origin().x(), start.x());
    QCOMPARE(s.shape(), outline(kMinHeight, 0, kMinHeight));
}

void TestE2eRangeRuler::seeThroughPixelsPassClicks()
{
    QFETCH(bool, windowManager);
    const QRect beneathRect(100, 250, 850, 300); // overhangs the ruler on every side
    Session s;
    START_SESSION(s, windowManager, beneathRect);

    const auto clickThrough = [&](QPoint p) {
        const qsizetype before = s.beneath->presses().size();
        s.clickAt(p);
        const bool arrived = waitForState([&] { return s.beneath->presses().size() == before + 1; });
        // A window manager raises the window clicked; put it back beneath.
        const bool restacked = s.beneath->stackBelow(s.window);
        return arrived && restacked;
    };
    for (QPoint p :
         {QPoint(300, 40), QPoint(kLineEnd + 1, 0), QPoint(kLineEnd + 2, 0), QPoint(kLineEnd + 2, kMinHeight - 1),
          QPoint(400, 1), QPoint(kLayout.panel4.x, kMinHeight - 2), QPoint(500, 50)}) {
        QVERIFY2(clickThrough(p), qPrintable(where(p)));
        QCOMPARE(s.beneath->presses().last().rootPos, s.at(p));
        QCOMPARE(s.beneath->presses().last().windowPos, s.at(p) - beneathRect.topLeft());
    }

    // The lines take their clicks, the middle one where it has moved to.
    QVERIFY(s.activate());
    for (int i = 0; i < 3; ++i)
        s.clickMiddleBar(kDownArrowY);
    VERIFY_OUTLINE(s, kMinHeight, 3, kMinHeight);
    const qsizetype before = s.beneath->presses().size();
    for (QPoint p : {QPoint(400, 0), QPoint(kLayout.panel4.x, kMinHeight - 1), QPoint(kLineEnd, kMinHeight - 1),
                     QPoint(500, 3), QPoint(kLineEnd, 3)})
        s.clickAt(p);
    // The line is one row: the rows beside it let clicks through.
    QVERIFY(clickThrough({500, 2}));
    QVERIFY(clickThrough({500, 4}));
    // The server delivers presses in order: had the clicks on the lines
    // passed through, they would be counted ahead of these two.
    QCOMPARE(s.beneath->presses().size(), before + 2);
}

void TestE2eRangeRuler::stayOnTopKeepsOutlineAndNarrowBars()
{
    Session s;
    START_SESSION(s, true);
    QVERIFY(s.activate());
    s.clickHeightBar(kDownArrowY);
    s.clickHeightBar(kDownArrowY);
    s.clickMiddleBar(kDownArrowY);
    s.clickMiddleBar(kDownArrowY);
    VERIFY_OUTLINE(s, 191, 2, 191);
    const QPoint start = s.origin();
    const QString above = QStringLiteral("_NET_WM_STATE_ABOVE");

    s.clickAt(kStayOnTopButton);
    QTRY_VERIFY_WITH_TIMEOUT(s.server->netWmState(s.window).contains(above), kStateTimeoutMs);
    VERIFY_OUTLINE(s, 191, 2, 191);
    QCOMPARE(s.origin(), start);
    QTRY_VERIFY_WITH_TIMEOUT(s.narrowBarsShown(), kStateTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({300, 2})), kBlue, kStateTimeoutMs);

    s.clickAt(kStayOnTopButton);
    QTRY_VERIFY_WITH_TIMEOUT(!s.server->netWmState(s.window).contains(above), kStateTimeoutMs);
    VERIFY_OUTLINE(s, 191, 2, 191);
    QCOMPARE(s.origin(), start);
    QVERIFY(s.narrowBarsShown());
}

void TestE2eRangeRuler::closeButtonExitsWithZero()
{
    QFETCH(bool, windowManager);
    Session s;
    START_SESSION(s, windowManager);
    s.clickAt(kCloseButton);
    QCOMPARE(s.app->waitForExit(kStateTimeoutMs), 0);
    QVERIFY(!s.app->crashed());
}

void TestE2eRangeRuler::sharedBehavioursUnderEachManager()
{
    runSharedRows(sharedFacts());
}

void TestE2eRangeRuler::sameAtAnyDesktopDpi()
{
    runDesktopDpiRow(sharedFacts());
}

void TestE2eRangeRuler::doubledAtTwiceTheDpi()
{
    runDoubledRow(sharedFacts(), doubledFacts(), toQRect(kLayout.image25));
}

void TestE2eRangeRuler::barsStepDeviceRowsAtTwiceTheDpi()
{
    // At scale 2 the bars are drawn and hit twice as large, but each step
    // is one device row: the height over 378..1000 rows, the middle line
    // over the rows of the ruler, and the Middle value is that row's.
    constexpr int k = 2;
    constexpr int p0 = kMinHeight * k;
    Session s;
    s.k = k;
    SessionOptions options = doubledSession();
    START_SESSION(s, options);
    QVERIFY(waitForState([&] { return s.narrowBarsShown(); }));
    QVERIFY(s.activate());
    VERIFY_OUTLINE(s, p0, 0, p0);

    for (int p = p0 + 1; p <= p0 + 3; ++p) {
        s.clickHeightBar(kDownArrowY);
        VERIFY_OUTLINE(s, p, 0, p);
        QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at({800, p - 1})), kBlue, kStateTimeoutMs);
    }
    for (int p = p0 + 2; p >= p0; --p) {
        s.clickHeightBar(kUpArrowY);
        // Back at the smallest height the window keeps the row it had.
        VERIFY_OUTLINE(s, p, 0, std::max(p, p0 + 1));
    }

    // With Upper 379 and Lower 1 over 378 rows, row t reads 379 - t: the
    // Middle box shows what the Upper box shows for that number.
    QImage shows[2];
    for (int t : {1, 2}) {
        const QImage shown = s.enter(kUpperBox, kUpperBoxRect, QString::number(379 - t));
        QVERIFY(!shown.isNull());
        shows[t - 1] = inkMap(shown);
    }
    QVERIFY(!sameText(shows[0], shows[1]));
    QVERIFY(!s.enter(kUpperBox, kUpperBoxRect, QStringLiteral("379")).isNull());
    QVERIFY(!s.enter(kLowerBox, kLowerBoxRect, QStringLiteral("1")).isNull());
    for (int t : {1, 2}) {
        s.clickMiddleBar(kDownArrowY);
        VERIFY_OUTLINE(s, p0, t, p0 + 1);
        QTRY_VERIFY2_WITH_TIMEOUT(sameText(s.textOf(kMiddleBoxRect), shows[t - 1]),
                                  qPrintable(QStringLiteral("row %1").arg(t)), kStateTimeoutMs);
    }
}

void TestE2eRangeRuler::worksWithoutSessionBus()
{
    runWithoutSessionBus(sharedFacts());
}

void TestE2eRangeRuler::twoMonitors()
{
    runTwoMonitorRows(sharedFacts());
}

QTEST_GUILESS_MAIN(TestE2eRangeRuler)
#include "tst_e2e_rangeruler.moc"
