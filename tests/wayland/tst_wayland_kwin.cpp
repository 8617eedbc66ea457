// The tools in a KDE Plasma Wayland session (a headless KWin with its
// Xwayland), started as a user starts it, above a Wayland-native window that
// reports the presses it gets. Input goes through KWin's own input path;
// everything checked is what KWin composes or delivers.

#include <QFileInfo>
#include <QTest>

#include "artwork.h"
#include "guidelineart.h"
#include "guidelinepoints.h"
#include "kwinsession.h"
#include "rangerulerlayout.h"
#include "slopelinelayout.h"

#include <memory>
#include <optional>

using namespace e2e;
using namespace e2e::guidelinepoints;

namespace {

constexpr QRgb kUnderlay = 0xff2a6f97; // the underlay's own colour
constexpr QRgb kBlue = 0xff0000ff;
constexpr QRgb kRed = 0xffff0000;
constexpr const char *kMoveStarted = "tool window: interactive move started";

// The other tools' points for the checks every tool passes: on the top line
// halfway along, on the red swatch, and see-through below the line.
namespace rr {
using rangeruler::kLayout;
constexpr QPoint kOnLine{kLayout.panel6.x + kLayout.panel6.w / 2, kLayout.panel6.y};
constexpr QPoint kRedSwatch = centre(rangeruler::onStripPanel(kLayout.strip.redSwatch));
constexpr QPoint kBelowLine
    = centre({kLayout.panel6.x, kLayout.panel6.y + kLayout.panel6.h, kLayout.panel6.w, kLayout.minHeight / 2});
} // namespace rr
namespace sl {
using slopeline::kLayout;
// At its first slope the line runs level along the strip's anchor row.
constexpr int kLineStart = kLayout.panel5.x + kLayout.panel5.w;
constexpr QPoint kOnLine{(kLineStart + kLayout.clientSize.width) / 2, kLayout.panel5.y + kLayout.anchorRow};
constexpr QPoint kRedSwatch = centre(overlay::inside(kLayout.panel5, slopeline::onStripPanel(kLayout.strip.redSwatch)));
constexpr QPoint kBelowLine = kOnLine + QPoint(0, 1);
} // namespace sl

// What the user's steps need of each tool, window-relative, from the
// programs' own layout tables.
struct ToolPoints {
    QString program;
    QPoint onLine; // on the top line
    QPoint redSwatch;
    QPoint seeThrough;
    QPoint stayOnTop; // the buttons' middles
    QPoint nudgeUp;
    QPoint nudgeDown;
    QPoint start; // where it opens on a 1024 x 768 screen, as on X11
};

constexpr overlay::Size kScreen{1024, 768};

ToolPoints toolPoints(const QString &tool)
{
    if (tool == QLatin1String("rangeruler")) {
        using rangeruler::kLayout;
        const auto onStrip = [](const overlay::Box &b) { return centre(rangeruler::onStripPanel(b)); };
        const overlay::Point at = rangeruler::startPosition(kScreen);
        return {QStringLiteral(RANGERULER_PATH),
                rr::kOnLine,
                rr::kRedSwatch,
                rr::kBelowLine,
                onStrip(kLayout.strip.stayOnTop),
                onStrip(kLayout.strip.nudgeUp),
                onStrip(kLayout.strip.nudgeDown),
                {at.x, at.y}};
    }
    if (tool == QLatin1String("slopeline")) {
        using slopeline::kLayout;
        const auto onStrip
            = [](const overlay::Box &b) { return centre(overlay::inside(kLayout.panel5, slopeline::onStripPanel(b))); };
        const overlay::Point at = slopeline::startPosition();
        return {QStringLiteral(SLOPELINE_PATH),
                sl::kOnLine,
                sl::kRedSwatch,
                sl::kBelowLine,
                onStrip(kLayout.strip.stayOnTop),
                onStrip(kLayout.strip.nudgeUp),
                onStrip(kLayout.strip.nudgeDown),
                {at.x, at.y}};
    }
    const overlay::Point at = guideline::startPosition(kScreen);
    return {QStringLiteral(GUIDELINE_PATH),
            kOnLine,
            kRedSwatch,
            kBelowLine,
            onPanel1(kLayout.strip.stayOnTop),
            kUpButton,
            onPanel1(kLayout.strip.nudgeDown),
            {at.x, at.y}};
}

QRgb stripeColour(QPoint p)
{
    const auto &style = guideline::kStripStyle;
    return (overlay::art::stripeIsYellow(p.x(), p.y(), style.phase) ? style.yellow : style.navy) | 0xff000000;
}

// The top-left corner of whatever covers the underlay: the tool window,
// whose corner pixel belongs to its strip.
std::optional<QPoint> toolOrigin(const QImage &shot)
{
    for (int y = 0; y < shot.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            if ((line[x] | 0xff000000) != kUnderlay)
                return QPoint(x, y);
    }
    return std::nullopt;
}

// Pixels of the window's rectangle that show (true) or do not show the
// window, as opposed to the underlay, compared with the expected outline.
// Returns an empty string when they agree, else the first few mismatches.
QString compareOutline(const QImage &shot, QPoint origin, const QRegion &outline)
{
    QStringList wrong;
    for (int y = 0; y < kWindowSize.height() && wrong.size() < 5; ++y) {
        for (int x = 0; x < kWindowSize.width() && wrong.size() < 5; ++x) {
            const QPoint at = origin + QPoint(x, y);
            if (!shot.rect().contains(at))
                continue;
            const bool shown = (shot.pixel(at) | 0xff000000) != kUnderlay;
            if (shown != outline.contains(QPoint(x, y)))
                wrong
                    << QStringLiteral("(%1, %2) %3").arg(x).arg(y).arg(QLatin1String(shown ? "drawn" : "see-through"));
        }
    }
    return wrong.join(QStringLiteral(", "));
}

// Whether a glyph button shows its disabled cell (or its normal one): every
// opaque pixel of that cell is on screen where the button draws it, and the
// cells differ in at least one of those pixels, so the check can tell them
// apart.
bool showsGlyphCell(const QImage &shot, QPoint windowOrigin, const QRect &button, overlay::art::Glyph glyph,
                    bool disabled)
{
    const QImage picture = overlay::art::glyphPicture(glyph);
    const QRgb transparent = picture.pixel(0, picture.height() - 1);
    const QPoint buttonOnScreen = windowOrigin + button.topLeft();
    const QPoint origin = overlay::art::glyphOrigin(button.size(), false);
    const int shownLeft = disabled ? overlay::art::kGlyphCell : 0;
    const int otherLeft = disabled ? 0 : overlay::art::kGlyphCell;
    bool differs = false;
    for (int y = 0; y < overlay::art::kGlyphCell; ++y) {
        for (int x = 0; x < overlay::art::kGlyphCell; ++x) {
            const QPoint inButton = origin + QPoint(x, y);
            if (!QRect(QPoint(), button.size()).contains(inButton))
                continue;
            const QRgb shown = picture.pixel(shownLeft + x, y);
            const QRgb other = picture.pixel(otherLeft + x, y);
            const QRgb on = shot.pixel(buttonOnScreen + inButton) | 0xff000000;
            // Where the shown cell has ink, that ink is on screen; where
            // only the other one has, its ink is not.
            if (shown != transparent && on != (shown | 0xff000000))
                return false;
            if (shown == transparent && other != transparent && on == (other | 0xff000000))
                return false;
            differs = differs || shown != other;
        }
    }
    return differs;
}

} // namespace

class TestWaylandKWin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void outlineAsComposed();
    void seeThroughClicksReachWindowBeneath();
    void stripDragMovesWindow();
    void placementButtonsFollowMode_data();
    void placementButtonsFollowMode();
    void everyToolPassesSeeThroughClicks_data();
    void everyToolPassesSeeThroughClicks();
    void userStepsOnEveryTool_data();
    void userStepsOnEveryTool();
    void tooltipsAfterStripDrag();
    void refusedScriptsLeaveButtonsToDesktop();

private:
    // Starts a tool (guideline unless told) as the session starts programs
    // (plus `extra`) and waits until KWin shows it with its line drawn at
    // `linePoint`.
    bool startTool(const QProcessEnvironment &extra = {}, const QString &program = QStringLiteral(GUIDELINE_PATH),
                   QPoint linePoint = {kLineEnd - 1, 0});
    // Clicks the tool's stay-on-top button at `button` (window-relative), as
    // the user does, and waits until KWin reports the window kept above or
    // not, as `expected`.
    bool clickStayOnTop(QPoint button, bool expected);
    // Where KWin has the tool's window.
    std::optional<QPoint> windowPosition();
    // The tool's window origin on the next screenshot that shows it.
    std::optional<QPoint> waitForOrigin(const std::function<bool(QPoint, const QImage &)> &accept);
    QString failure(const QString &what);
    // Presses at `grab`, waits until KWin has begun its move, moves the
    // pointer by `travel` in twelve steps and releases; false if KWin began
    // no move.
    bool dragStrip(QPoint grab, QPoint travel);

    std::unique_ptr<KWinSession> m_session;
    std::unique_ptr<SessionProgram> m_tool;
    QPoint m_origin;
    QImage m_shot;
};

QString TestWaylandKWin::failure(const QString &what)
{
    return describeFailure(what, m_tool.get(), m_session.get());
}

void TestWaylandKWin::initTestCase()
{
    m_session = std::make_unique<KWinSession>();
    START_SESSION(*m_session, QStringLiteral(UNDERLAY_PATH));
}

void TestWaylandKWin::cleanupTestCase()
{
    m_tool.reset();
    m_session.reset();
}

void TestWaylandKWin::cleanup()
{
    m_tool.reset();
    if (m_session)
        m_session->unloadOwnScripts();
    // The next test starts from an empty screen over the underlay.
    if (m_session)
        QVERIFY(waitForState([&] {
            const QImage shot = m_session->screenshot();
            return !shot.isNull() && !toolOrigin(shot);
        }));
}

bool TestWaylandKWin::dragStrip(QPoint grab, QPoint travel)
{
    const QLatin1String moveStarted(kMoveStarted);
    const qsizetype movesBefore = m_session->log().count(moveStarted);
    m_session->movePointer(grab);
    m_session->pressButton();
    // The tool asks KWin for the move when it gets the press; the pointer
    // may travel once KWin runs it.
    if (!waitForState([&] { return m_session->log().count(moveStarted) > movesBefore; }))
        return false;
    for (int step = 1; step <= 12; ++step)
        m_session->movePointer(grab + travel * step / 12);
    m_session->releaseButton();
    return true;
}

std::optional<QPoint> TestWaylandKWin::waitForOrigin(const std::function<bool(QPoint, const QImage &)> &accept)
{
    std::optional<QPoint> found;
    QImage previous;
    const bool shown = waitForState([&] {
        m_shot = m_session->screenshot();
        if (m_shot.isNull())
            return false;
        // Only a frame that holds: a frame of a window animating in (the
        // session turns KWin's animations off, see KWinSession) would show
        // the window scaled.
        const bool settled = m_shot == previous;
        previous = m_shot;
        const std::optional<QPoint> origin = toolOrigin(m_shot);
        if (settled && origin && accept(*origin, m_shot))
            found = origin;
        return found.has_value();
    });
    return shown ? found : std::nullopt;
}

bool TestWaylandKWin::startTool(const QProcessEnvironment &extra, const QString &program, QPoint linePoint)
{
    m_tool = std::make_unique<SessionProgram>(*m_session, program, QStringList{}, extra);
    // Shown once the line is drawn where the corner says.
    const auto origin = waitForOrigin([linePoint](QPoint o, const QImage &shot) {
        const QPoint onLine = o + linePoint;
        return shot.rect().contains(onLine) && (shot.pixel(onLine) | 0xff000000) != kUnderlay;
    });
    if (!origin)
        return false;
    m_origin = *origin;
    // KWin reports each interactive move it starts for the tool in its log.
    // KWin 6 names the signal interactiveMoveResizeStarted.
    return m_session->runScript(QLatin1String(kKWinWindowsJs)
                                + QStringLiteral(".forEach(function (c) {"
                                                 "  if (c.caption !== '%2') return;"
                                                 "  (c.interactiveMoveResizeStarted || c.clientStartUserMovedResized)"
                                                 "      .connect(function () { print('%1'); });"
                                                 "});")
                                      .arg(QLatin1String(kMoveStarted), QFileInfo(program).fileName()));
}

bool TestWaylandKWin::clickStayOnTop(QPoint button, bool expected)
{
    m_session->click(m_origin + button);
    return waitForState([&] {
        const auto state = m_session->windowOf(m_tool->pid());
        return state && state->keepAbove == expected;
    });
}

std::optional<QPoint> TestWaylandKWin::windowPosition()
{
    const auto state = m_session->windowOf(m_tool->pid());
    return state ? std::optional<QPoint>(state->frame.topLeft()) : std::nullopt;
}

void TestWaylandKWin::outlineAsComposed()
{
    QVERIFY2(startTool(), qPrintable(failure(QStringLiteral("guideline did not show"))));
    QCOMPARE(compareOutline(m_shot, m_origin, outlineForWeight(1)), QString());
    // Stripes in the strip's corners and edges that no control covers.
    const QPoint stripeSamples[] = {{0, 0},
                                    {0, 5},
                                    {1, 5},
                                    {kLayout.image25.x, kStripSurface.y()},
                                    {kLayout.image25.w - 1, kLayout.image25.h - 1},
                                    {kLayout.panel1.x + kLayout.panel1.w, kPanelFace.y()}};
    for (QPoint p : stripeSamples)
        QCOMPARE(m_shot.pixel(m_origin + p) | 0xff000000, stripeColour(p));

    // Strip clicks reach the tool: the weight steps, growing and shrinking
    // the outline; what leaves it shows the underlay again.
    for (int rows : {2, 3, 1, 2, 3, 1}) {
        m_session->click(m_origin + kWeightButton);
        QString mismatch;
        const bool ok = waitForState([&] {
            m_shot = m_session->screenshot();
            mismatch = m_shot.isNull() ? QStringLiteral("no screenshot")
                                       : compareOutline(m_shot, m_origin, outlineForWeight(rows));
            return mismatch.isEmpty();
        });
        QVERIFY2(ok, qPrintable(failure(QStringLiteral("weight %1: %2").arg(rows).arg(mismatch))));
        QCOMPARE(m_shot.pixel(m_origin + kOnLine + QPoint(0, rows - 1)) | 0xff000000, kBlue);
    }
}

void TestWaylandKWin::seeThroughClicksReachWindowBeneath()
{
    QVERIFY2(startTool(), qPrintable(failure(QStringLiteral("guideline did not show"))));
    // Kept above as the user keeps it: by its own button.
    QVERIFY2(clickStayOnTop(onPanel1(kLayout.strip.stayOnTop), true),
             qPrintable(failure(QStringLiteral("KWin does not keep the window above"))));
    const auto presses = [&] { return m_session->underlayPresses(); };
    const qsizetype before = presses().size();

    // The line and the strip keep their clicks.
    m_session->click(m_origin + kOnLine);
    m_session->click(m_origin + kPanelFace);

    // See-through points, among them the pixels right of and below the line.
    const QList<QPoint> seeThrough{kBelowLine,
                                   {kLineEnd, 0},
                                   {kWindowSize.width() - 1, 0},
                                   kOnLine + QPoint(0, 1),
                                   {kLineStart, 1},
                                   {kLineStart + kLayout.panel13.w / 8, kWindowSize.height() - 1}};
    for (QPoint p : seeThrough) {
        const qsizetype count = presses().size();
        m_session->click(m_origin + p);
        QVERIFY2(waitForState([&] { return presses().size() == count + 1; }),
                 qPrintable(QStringLiteral("no press at (%1, %2)").arg(p.x()).arg(p.y())));
        // The underlay fills the output from its corner: its positions are
        // the screen's.
        QCOMPARE(presses().last(), m_origin + p);
    }
    // Only the see-through clicks arrived, so the line and strip clicks did not.
    QCOMPARE(presses().size(), before + seeThrough.size());

    // The tool stays above the window beneath that got the clicks.
    m_shot = m_session->screenshot();
    QCOMPARE(compareOutline(m_shot, m_origin, outlineForWeight(1)), QString());

    // A thicker line takes the clicks of its rows; back at weight 1 they pass.
    m_session->click(m_origin + kWeightButton);
    m_session->click(m_origin + kWeightButton); // weight 3
    QVERIFY(
        waitForState([&] { return compareOutline(m_session->screenshot(), m_origin, outlineForWeight(3)).isEmpty(); }));
    const qsizetype atWeight3 = presses().size();
    const QPoint thirdRow = kOnLine + QPoint(0, 2);
    m_session->click(m_origin + thirdRow);
    m_session->click(m_origin + kWeightButton); // weight 1
    QVERIFY(
        waitForState([&] { return compareOutline(m_session->screenshot(), m_origin, outlineForWeight(1)).isEmpty(); }));
    QCOMPARE(presses().size(), atWeight3);
    m_session->click(m_origin + thirdRow);
    QVERIFY(waitForState([&] { return presses().size() == atWeight3 + 1; }));
    QCOMPARE(presses().last(), m_origin + thirdRow);
}

void TestWaylandKWin::stripDragMovesWindow()
{
    QVERIFY2(startTool(), qPrintable(failure(QStringLiteral("guideline did not show"))));
    const QPoint start = m_origin;
    const QPoint travel(60, -40);
    const QPoint grab = start + kStripSurface;
    QVERIFY2(dragStrip(grab, travel), qPrintable(failure(QStringLiteral("KWin started no move"))));
    const auto moved = waitForOrigin([&](QPoint o, const QImage &) { return o == start + travel; });
    QVERIFY2(moved,
             qPrintable(failure(QStringLiteral("window at %1, %2 after the drag")
                                    .arg(toolOrigin(m_shot).value_or(QPoint(-1, -1)).x())
                                    .arg(toolOrigin(m_shot).value_or(QPoint(-1, -1)).y()))));
    QCOMPARE(compareOutline(m_shot, *moved, outlineForWeight(1)), QString());

    // The drag is over: the pointer moves alone, and a later click on the
    // strip does not pick the window up again.
    m_session->movePointer(grab + travel + QPoint(30, 30));
    m_session->click(*moved + kPanelFace);
    m_shot = m_session->screenshot();
    QCOMPARE(toolOrigin(m_shot), std::optional<QPoint>(start + travel));
}

void TestWaylandKWin::placementButtonsFollowMode_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("leftToDesktop");
    QTest::addColumn<QString>("sessionBus");
    // Started as the session starts it, the tool is a Wayland client that
    // asks KWin to place and raise it; with no session bus to reach KWin
    // through, it leaves both to the desktop. Asked for X11, it runs on
    // Xwayland, where it places and raises itself.
    QTest::newRow("session default") << QString() << false << QString();
    QTest::newRow("no session bus") << QString() << true << QStringLiteral("unix:path=/nonexistent/bus");
    QTest::newRow("QT_QPA_PLATFORM=xcb") << QStringLiteral("xcb") << false << QString();
}

void TestWaylandKWin::placementButtonsFollowMode()
{
    QFETCH(QString, platform);
    QFETCH(bool, leftToDesktop);
    QFETCH(QString, sessionBus);
    QProcessEnvironment extra;
    if (!platform.isEmpty())
        extra.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (!sessionBus.isEmpty())
        extra.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBus);
    QVERIFY2(startTool(extra), qPrintable(failure(QStringLiteral("guideline did not show"))));

    // On Xwayland KWin may show the window at a passing place or before its
    // buttons are painted: wait for the composed picture to settle.
    using overlay::art::Glyph;
    const auto buttonsAsExpected = [&] {
        m_shot = m_session->screenshot();
        const std::optional<QPoint> origin = toolOrigin(m_shot);
        if (!origin)
            return false;
        m_origin = *origin;
        return showsGlyphCell(m_shot, m_origin, kUpButtonRect, Glyph::Up, leftToDesktop)
            && showsGlyphCell(m_shot, m_origin, kDownButtonRect, Glyph::Down, leftToDesktop)
            && showsGlyphCell(m_shot, m_origin, kStayOnTopButtonRect, Glyph::StayOnTop, leftToDesktop)
            && showsGlyphCell(m_shot, m_origin, kCloseButtonRect, Glyph::Close, false);
    };
    QVERIFY2(waitForState(buttonsAsExpected),
             qPrintable(failure(QStringLiteral("strip buttons not drawn as the mode wants"))));

    if (leftToDesktop) {
        // A disabled nudge does nothing: the window stays where it is, and
        // the close button still works.
        m_session->click(m_origin + kUpButton);
        m_session->click(m_origin + kWeightButton);
        QVERIFY(waitForState(
            [&] { return compareOutline(m_session->screenshot(), m_origin, outlineForWeight(2)).isEmpty(); }));
    }
}

// KWin may stop taking the tool's scripts while it runs (here: every name the
// tool would load its next scripts under is already held, which KWin
// refuses): the nudge the user clicked cannot happen, and the buttons go
// back to the desktop's look and behaviour, as where KWin never answered.
void TestWaylandKWin::refusedScriptsLeaveButtonsToDesktop()
{
    QVERIFY2(startTool(), qPrintable(failure(QStringLiteral("guideline did not show"))));
    using overlay::art::Glyph;
    const auto buttonsLeftToDesktop = [&](bool leftToDesktop) {
        m_shot = m_session->screenshot();
        const std::optional<QPoint> origin = toolOrigin(m_shot);
        return origin && *origin == m_origin
            && showsGlyphCell(m_shot, m_origin, kUpButtonRect, Glyph::Up, leftToDesktop)
            && showsGlyphCell(m_shot, m_origin, kDownButtonRect, Glyph::Down, leftToDesktop)
            && showsGlyphCell(m_shot, m_origin, kStayOnTopButtonRect, Glyph::StayOnTop, leftToDesktop);
    };
    QVERIFY2(waitForState([&] { return buttonsLeftToDesktop(false); }),
             qPrintable(failure(QStringLiteral("the placement buttons are not drawn enabled"))));

    // The tool names its scripts by its process and a count; a name in use
    // (the tool's own, while one runs) cannot be held and needs none.
    for (int serial = 1; serial <= 64; ++serial)
        m_session->runScript(QStringLiteral("// holds the name\n"),
                             QStringLiteral("overlayframe_%1_%2").arg(m_tool->pid()).arg(serial));

    const std::optional<QPoint> placed = windowPosition();
    QVERIFY(placed);
    m_session->click(m_origin + kUpButton);
    QVERIFY2(waitForState([&] { return buttonsLeftToDesktop(true); }),
             qPrintable(failure(QStringLiteral("the placement buttons are still drawn enabled after KWin refused"))));
    QCOMPARE(windowPosition(), placed);
}

void TestWaylandKWin::everyToolPassesSeeThroughClicks_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QPoint>("linePoint"); // window-relative, on the top line
    QTest::addColumn<QPoint>("redSwatch");
    QTest::addColumn<QPoint>("seeThrough");
    QTest::addColumn<QPoint>("stayOnTop");
    for (const char *tool : {"guideline", "rangeruler", "slopeline"}) {
        const ToolPoints t = toolPoints(QLatin1String(tool));
        QTest::newRow(tool) << t.program << t.onLine << t.redSwatch << t.seeThrough << t.stayOnTop;
    }
}

void TestWaylandKWin::everyToolPassesSeeThroughClicks()
{
    QFETCH(QString, program);
    QFETCH(QPoint, linePoint);
    QFETCH(QPoint, redSwatch);
    QFETCH(QPoint, seeThrough);
    QFETCH(QPoint, stayOnTop);
    QVERIFY2(startTool({}, program, linePoint), qPrintable(failure(program + QStringLiteral(" did not show"))));
    QVERIFY2(clickStayOnTop(stayOnTop, true),
             qPrintable(failure(QStringLiteral("KWin does not keep the window above"))));
    // The see-through point shows the window beneath.
    QCOMPARE(m_shot.pixel(m_origin + seeThrough) | 0xff000000, kUnderlay);
    const auto presses = [&] { return m_session->underlayPresses(); };
    const qsizetype before = presses().size();

    m_session->click(m_origin + linePoint);
    m_session->click(m_origin + seeThrough);
    QVERIFY2(waitForState([&] { return presses().size() > before; }),
             qPrintable(failure(QStringLiteral("the see-through click did not arrive"))));
    QCOMPARE(presses().size(), before + 1);
    QCOMPARE(presses().last(), m_origin + seeThrough);

    // A strip click reaches the tool.
    m_session->click(m_origin + redSwatch);
    QVERIFY2(waitForState([&] {
                 m_shot = m_session->screenshot();
                 return !m_shot.isNull() && (m_shot.pixel(m_origin + linePoint) | 0xff000000) == kRed;
             }),
             qPrintable(failure(QStringLiteral("the line did not turn red"))));
    QCOMPARE(presses().size(), before + 1);
}

void TestWaylandKWin::userStepsOnEveryTool_data()
{
    QTest::addColumn<QString>("tool");
    for (const char *tool : {"guideline", "rangeruler", "slopeline"})
        QTest::newRow(tool) << QString::fromLatin1(tool);
}

// Only the user's steps, each through KWin's input path, on several fresh
// windows of each tool; what is checked is what KWin shows and reports.
void TestWaylandKWin::userStepsOnEveryTool()
{
    QFETCH(QString, tool);
    const ToolPoints t = toolPoints(tool);
    const auto presses = [&] { return m_session->underlayPresses(); };
    const auto drawnAt = [&](QPoint p) {
        m_shot = m_session->screenshot();
        return !m_shot.isNull() && (m_shot.pixel(p) | 0xff000000) != kUnderlay;
    };
    constexpr int kWindows = 3;
    for (int round = 1; round <= kWindows; ++round) {
        const QString which = QStringLiteral("%1, window %2: ").arg(tool).arg(round);
        QVERIFY2(startTool({}, t.program, t.onLine), qPrintable(failure(which + QStringLiteral("did not show"))));
        const qint64 pid = m_tool->pid();

        // It opens where it opens on X11.
        QVERIFY2(waitForState([&] { return windowPosition() == t.start; }),
                 qPrintable(failure(which
                                    + QStringLiteral("opened at %1, %2, not %3, %4")
                                          .arg(windowPosition().value_or(QPoint(-1, -1)).x())
                                          .arg(windowPosition().value_or(QPoint(-1, -1)).y())
                                          .arg(t.start.x())
                                          .arg(t.start.y()))));
        m_origin = t.start;
        QVERIFY2(waitForState([&] { return drawnAt(m_origin + t.onLine); }),
                 qPrintable(failure(which + QStringLiteral("not drawn where KWin has it"))));

        // Kept above: a click through the tool reaches the window beneath,
        // and the tool is still drawn above it.
        QVERIFY2(clickStayOnTop(t.stayOnTop, true), qPrintable(failure(which + QStringLiteral("not kept above"))));
        qsizetype count = presses().size();
        m_session->click(m_origin + t.seeThrough);
        QVERIFY2(waitForState([&] { return presses().size() == count + 1; }),
                 qPrintable(failure(which + QStringLiteral("the click-through did not arrive"))));
        QCOMPARE(presses().last(), m_origin + t.seeThrough);
        QVERIFY2(drawnAt(m_origin + t.onLine) && drawnAt(m_origin + t.stayOnTop),
                 qPrintable(failure(which + QStringLiteral("hidden by the window beneath while kept above"))));

        // Each up click moves the window by exactly one pixel. The pointer
        // stays where it was, still on the button: clicked again without
        // moving, it nudges again. The down button brings it back by one.
        m_session->movePointer(m_origin + t.nudgeUp);
        const struct {
            bool up;
            int dy;
        } nudges[] = {{true, -1}, {true, -1}, {false, +1}};
        for (const auto &n : nudges) {
            if (!n.up)
                m_session->movePointer(m_origin + t.nudgeDown);
            const QPoint before = m_origin;
            m_session->pressButton();
            m_session->releaseButton();
            QVERIFY2(waitForState([&] { return windowPosition() != before; }),
                     qPrintable(failure(which
                                        + QStringLiteral("a nudge (%1) did not move the window from %2, %3")
                                              .arg(n.dy)
                                              .arg(before.x())
                                              .arg(before.y()))));
            m_origin = windowPosition().value_or(QPoint(-1, -1));
            QCOMPARE(m_origin, before + QPoint(0, n.dy));
            QVERIFY2(waitForState([&] { return drawnAt(m_origin + t.onLine); }),
                     qPrintable(failure(which + QStringLiteral("the line is not drawn where KWin moved it"))));
        }

        // No longer kept above: a click through the tool brings the window
        // beneath up, over the tool.
        QVERIFY2(clickStayOnTop(t.stayOnTop, false), qPrintable(failure(which + QStringLiteral("still kept above"))));
        count = presses().size();
        m_session->click(m_origin + t.seeThrough);
        QVERIFY2(waitForState([&] { return presses().size() == count + 1; }),
                 qPrintable(failure(which + QStringLiteral("the click-through did not arrive"))));
        QVERIFY2(waitForState([&] { return !drawnAt(m_origin + t.onLine) && !drawnAt(m_origin + t.stayOnTop); }),
                 qPrintable(failure(which + QStringLiteral("still drawn above the window beneath"))));

        // Nothing of the tool's stays loaded in KWin once it has ended (the
        // session ends it as at logout).
        m_tool->stop();
        m_session->unloadOwnScripts();
        QVERIFY2(
            waitForState([&] { return m_session->loadedScripts() == 0; }),
            qPrintable(failure(
                which
                + QStringLiteral("%1 scripts left loaded in KWin (pid %2)").arg(m_session->loadedScripts()).arg(pid))));
        m_tool.reset();
    }
}

// A tooltip comes up on a value box when the pointer rests there, after a
// strip drag (which KWin runs, keeping the release) as before one.
void TestWaylandKWin::tooltipsAfterStripDrag()
{
    using rangeruler::kLayout;
    const ToolPoints t = toolPoints(QStringLiteral("rangeruler"));
    const QPoint box = centre(rangeruler::onValuePanel(kLayout.currencyEdit2));
    const QPoint valuePanelFace = toQRect(kLayout.panel7).bottomRight() + QPoint(-1, -1);
    const QPoint stripSurface{kLayout.panel1.x + kLayout.panel1.w + 1, kLayout.panel7.y + kLayout.panel7.h / 2};
    QVERIFY2(startTool({}, t.program, t.onLine), qPrintable(failure(QStringLiteral("rangeruler did not show"))));
    const qint64 pid = m_tool->pid();
    // The tool's windows besides its main one, as KWin lists them: a
    // tooltip while one shows.
    const auto otherWindows = [&] {
        const auto answers
            = m_session->query(QLatin1String(kKWinWindowsJs)
                               + QStringLiteral(".forEach(function (w) {"
                                                "  if (w.pid === %1 && !w.normalWindow) out(w.frameGeometry.y);"
                                                "});")
                                     .arg(pid));
        return answers ? answers->size() : -1;
    };
    const auto tooltipOnRest = [&](const QString &when) {
        m_session->movePointer(m_origin + valuePanelFace);
        QVERIFY2(waitForState([&] { return otherWindows() == 0; }),
                 qPrintable(failure(when + QStringLiteral(": a tooltip stays up off the boxes"))));
        m_session->movePointer(m_origin + box);
        m_session->movePointer(m_origin + box + QPoint(1, 0));
        QVERIFY2(waitForState([&] { return otherWindows() == 1; }),
                 qPrintable(failure(when + QStringLiteral(": no tooltip on the value box"))));
    };
    tooltipOnRest(QStringLiteral("before a drag"));

    const QPoint travel(-40, 30);
    QVERIFY2(dragStrip(m_origin + stripSurface, travel), qPrintable(failure(QStringLiteral("KWin started no move"))));
    QVERIFY2(waitForState([&] { return windowPosition() == m_origin + travel; }),
             qPrintable(failure(QStringLiteral("the drag did not move the window"))));
    m_origin += travel;
    tooltipOnRest(QStringLiteral("after a drag"));
}

QTEST_GUILESS_MAIN(TestWaylandKWin)
#include "tst_wayland_kwin.moc"
