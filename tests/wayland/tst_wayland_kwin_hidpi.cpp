// The tools in a KDE Plasma Wayland session at 200 % (a headless KWin whose
// output has scale 2), started as a user starts them, above a Wayland-native
// window that reports the presses it gets. KWin places windows and takes
// clicks in logical pixels, two device pixels each; a line must still be
// exactly one device row thick and lie on any device row. Input goes through
// KWin's own input path; everything checked is what KWin composes (in device
// pixels) or delivers.

#include <QTest>

#include "guidelinepoints.h"
#include "kwinsession.h"
#include "rangerulerlayout.h"
#include "slopelinelayout.h"

#include <memory>
#include <optional>

using namespace e2e;

namespace {

constexpr QRgb kUnderlay = 0xff2a6f97; // the underlay's own colour
constexpr int kScale = 2;
// The output: 1024 x 768 logical pixels, 2048 x 1536 device pixels.
constexpr QSize kLogicalScreen{1024, 768};

bool drawn(const QImage &shot, QPoint device)
{
    return shot.rect().contains(device) && (shot.pixel(device) | 0xff000000) != kUnderlay;
}

// The device rows from `top` to `top + span` in column `x` that show the
// tool rather than the underlay.
QList<int> drawnRows(const QImage &shot, int x, int top, int span)
{
    QList<int> rows;
    for (int y = top; y < top + span; ++y)
        if (drawn(shot, {x, y}))
            rows << y;
    return rows;
}

QList<int> rowRange(int first, int count)
{
    QList<int> rows;
    for (int i = 0; i < count; ++i)
        rows << first + i;
    return rows;
}

} // namespace

class TestWaylandKWinHiDpi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void guidelineSeeThroughAtFirstShow();
    void guidelineWeightsInDeviceRows();
    void rangerulerMiddleLineStepsOneDeviceRow();
    void slopelineLineIsOneDeviceRow();

private:
    // Starts a tool as the session starts programs and waits until KWin has
    // it where it shows it; m_origin is then its corner in logical pixels.
    bool startTool(const QString &program);
    QString failure(const QString &what);
    // A click with the pointer at rest on `screen` first: KWin may drop a
    // click that comes with the motion onto a window.
    void click(QPoint screen);
    // Clicks the stay-on-top button at `screen` and waits until KWin keeps
    // the window above: clicks that reach the window beneath then do not
    // bring it up over the tool.
    bool keepAbove(QPoint screen);
    // The rows drawn in a column of the window, `x` and the rows from `top`
    // in the window's device pixels, on a fresh screenshot.
    QList<int> windowRows(int x, int top, int span);
    QPoint deviceOrigin() const { return m_origin * kScale; }

    std::unique_ptr<KWinSession> m_session;
    std::unique_ptr<SessionProgram> m_tool;
    QPoint m_origin;
};

QString TestWaylandKWinHiDpi::failure(const QString &what)
{
    return describeFailure(what, m_tool.get(), m_session.get());
}

void TestWaylandKWinHiDpi::click(QPoint screen)
{
    m_session->movePointer(screen);
    QTest::qWait(200);
    m_session->pressButton();
    m_session->releaseButton();
}

bool TestWaylandKWinHiDpi::keepAbove(QPoint screen)
{
    click(screen);
    return waitForState([&] {
        const auto now = m_session->windowOf(m_tool->pid());
        return now && now->keepAbove;
    });
}

void TestWaylandKWinHiDpi::initTestCase()
{
    m_session = std::make_unique<KWinSession>(kLogicalScreen, kScale);
    START_SESSION(*m_session, QStringLiteral(UNDERLAY_PATH));
}

void TestWaylandKWinHiDpi::cleanupTestCase()
{
    m_tool.reset();
    m_session.reset();
}

void TestWaylandKWinHiDpi::cleanup()
{
    m_tool.reset();
    if (m_session)
        m_session->unloadOwnScripts();
}

bool TestWaylandKWinHiDpi::startTool(const QString &program)
{
    m_tool = std::make_unique<SessionProgram>(*m_session, program);
    // Shown once KWin has placed it (the tool asks for its first place as
    // it shows) and its corner, the strip's, is drawn there.
    std::optional<QPoint> placed;
    return waitForState([&] {
        const auto state = m_session->windowOf(m_tool->pid());
        if (!state)
            return false;
        const QImage shot = m_session->screenshot();
        if (shot.isNull() || !drawn(shot, state->frame.topLeft() * kScale))
            return false;
        // Settled: the same place twice in a row.
        const bool settled = placed == state->frame.topLeft();
        placed = state->frame.topLeft();
        m_origin = *placed;
        return settled;
    });
}

QList<int> TestWaylandKWinHiDpi::windowRows(int x, int top, int span)
{
    const QImage shot = m_session->screenshot();
    QList<int> rows;
    for (int y : drawnRows(shot, deviceOrigin().x() + x, deviceOrigin().y() + top, span))
        rows << y - deviceOrigin().y();
    return rows;
}

// guideline at 200 %: its window is twice the layout's size on the device, so
// its controls are where the layout puts them in logical pixels; its line is
// 1, 2 and 3 device rows thick at its weights, on the layout's row doubled.
// The input region covers the logical rows that hold the line and no more:
// a click on the logical row below the line reaches the window beneath at
// weights 1 and 2 (two device rows), not at weight 3.
// The first click after the window shows, before anything repaints it: the
// input region the compositor took at show is already the outline's, in
// logical pixels. (The click raises the window beneath over the tool, which
// is not kept above yet: nothing follows it.)
void TestWaylandKWinHiDpi::guidelineSeeThroughAtFirstShow()
{
    using namespace e2e::guidelinepoints;
    QVERIFY2(startTool(QStringLiteral(GUIDELINE_PATH)), qPrintable(failure(QStringLiteral("guideline did not show"))));
    const QPoint belowLine{kOnLine.x(), kLayout.panel13.y + 1}; // the next logical row
    const qsizetype before = m_session->underlayPresses().size();
    m_session->click(m_origin + belowLine);
    QVERIFY2(waitForState([&] { return m_session->underlayPresses().size() > before; }),
             qPrintable(failure(QStringLiteral("the click below the line did not reach beneath"))));
    QCOMPARE(m_session->underlayPresses().mid(before), QList<QPoint>{m_origin + belowLine});
}

void TestWaylandKWinHiDpi::guidelineWeightsInDeviceRows()
{
    using namespace e2e::guidelinepoints;
    QVERIFY2(startTool(QStringLiteral(GUIDELINE_PATH)), qPrintable(failure(QStringLiteral("guideline did not show"))));
    const auto state = m_session->windowOf(m_tool->pid());
    QVERIFY(state);
    QCOMPARE(state->frame.size(), kWindowSize);
    QCOMPARE(state->frame.topLeft(),
             toQPoint(guideline::startPosition({kLogicalScreen.width(), kLogicalScreen.height()})));

    const int lineRow = kLayout.panel13.y * kScale;
    const int column = kOnLine.x() * kScale;
    const QPoint belowLine{kOnLine.x(), kLayout.panel13.y + 1}; // the next logical row

    QVERIFY2(keepAbove(m_origin + onPanel1(kLayout.strip.stayOnTop)),
             qPrintable(failure(QStringLiteral("not kept above"))));
    const struct {
        int rows;
        bool belowTakesClicks;
    } weights[] = {{1, false}, {2, false}, {3, true}};
    for (const auto &w : weights) {
        const QList<int> expected = rowRange(lineRow, w.rows);
        QVERIFY2(waitForState([&] { return windowRows(column, lineRow - 4, 12) == expected; }),
                 qPrintable(failure(QStringLiteral("weight %1: rows %2 drawn")
                                        .arg(w.rows)
                                        .arg(QDebug::toString(windowRows(column, lineRow - 4, 12))))));
        const qsizetype before = m_session->underlayPresses().size();
        const auto nothingBeneath = [&] { return m_session->underlayPresses().size() == before; };
        m_session->click(m_origin + kOnLine);
        QVERIFY2(holdsFor(nothingBeneath, 500),
                 qPrintable(failure(QStringLiteral("weight %1: a click on the line reached beneath").arg(w.rows))));
        m_session->click(m_origin + belowLine);
        if (w.belowTakesClicks) {
            QVERIFY2(holdsFor(nothingBeneath, 500),
                     qPrintable(failure(QStringLiteral("weight 3: a click on its third row reached beneath"))));
        } else {
            QVERIFY2(waitForState([&] { return m_session->underlayPresses().size() == before + 1; }),
                     qPrintable(failure(
                         QStringLiteral("weight %1: the click below the line did not reach beneath").arg(w.rows))));
            QCOMPARE(m_session->underlayPresses().last(), m_origin + belowLine);
        }
        m_session->click(m_origin + kWeightButton);
    }
    // Back at weight 1 after the cycle.
    QVERIFY2(waitForState([&] { return windowRows(column, lineRow - 4, 12) == rowRange(lineRow, 1); }),
             qPrintable(failure(QStringLiteral("not back at one row"))));

    // KWin shows windows on whole logical pixels only: a nudge moves the
    // window by one, two device rows, and the line with it.
    const QPoint before = m_origin;
    m_session->click(m_origin + onPanel1(kLayout.strip.nudgeDown));
    QVERIFY2(waitForState([&] {
                 const auto now = m_session->windowOf(m_tool->pid());
                 return now && now->frame.topLeft() == before + QPoint(0, 1);
             }),
             qPrintable(failure(QStringLiteral("the nudge did not move the window by one logical pixel"))));
    m_origin = before + QPoint(0, 1);
    QVERIFY2(waitForState([&] { return windowRows(column, lineRow - 4, 12) == rowRange(lineRow, 1); }),
             qPrintable(failure(QStringLiteral("the line did not move with the window"))));
}

// rangeruler at 200 %: each click on the middle line's down arrow moves the
// line one device row, odd rows included, and the row it left is cleared.
void TestWaylandKWinHiDpi::rangerulerMiddleLineStepsOneDeviceRow()
{
    using rangeruler::kLayout;
    QVERIFY2(startTool(QStringLiteral(RANGERULER_PATH)),
             qPrintable(failure(QStringLiteral("rangeruler did not show"))));
    // In the scroll bar's wide and narrow forms alike: its down arrow.
    const QPoint downArrow{kLayout.scrollBar2NarrowLeft + kLayout.narrowWidth / 2,
                           kLayout.scrollBar2.y + kLayout.scrollBar2.h - 4};
    const int column = (kLayout.panel4.x + kLayout.panel4.w / 2) * kScale;
    // The top line lies on row 0, where the middle line starts.
    QVERIFY2(waitForState([&] { return windowRows(column, 0, 8) == QList<int>{0}; }),
             qPrintable(failure(QStringLiteral("lines at start: %1").arg(QDebug::toString(windowRows(column, 0, 8))))));
    for (int row = 1; row <= 3; ++row) {
        m_session->click(m_origin + downArrow);
        const QList<int> expected{0, row};
        QVERIFY2(waitForState([&] { return windowRows(column, 0, 8) == expected; }),
                 qPrintable(failure(QStringLiteral("after %1 steps: rows %2 drawn")
                                        .arg(row)
                                        .arg(QDebug::toString(windowRows(column, 0, 8))))));
    }
}

// slopeline at 200 %: at its first slope the line runs level along the
// strip's anchor row, one device row thick.
void TestWaylandKWinHiDpi::slopelineLineIsOneDeviceRow()
{
    using slopeline::kLayout;
    QVERIFY2(startTool(QStringLiteral(SLOPELINE_PATH)), qPrintable(failure(QStringLiteral("slopeline did not show"))));
    QCOMPARE(m_origin, toQPoint(slopeline::startPosition()));
    QVERIFY2(
        keepAbove(m_origin + centre(overlay::inside(kLayout.panel5, slopeline::onStripPanel(kLayout.strip.stayOnTop)))),
        qPrintable(failure(QStringLiteral("not kept above"))));
    const int anchor = (kLayout.panel5.y + kLayout.anchorRow) * kScale;
    const int column = (kLayout.panel5.x + kLayout.panel5.w + kLayout.clientSize.width) / 2 * kScale;
    QVERIFY2(
        waitForState([&] { return windowRows(column, anchor - 4, 9) == QList<int>{anchor}; }),
        qPrintable(failure(QStringLiteral("rows %1 drawn").arg(QDebug::toString(windowRows(column, anchor - 4, 9))))));

    // "Up" shows the window again at its up-mode top, the strip lower in it
    // by the layout's offset: KWin has it at that top in logical pixels, and
    // the line is still one device row.
    click(m_origin + centre(overlay::inside(kLayout.panel5, slopeline::onModePanel(kLayout.speedButton1))));
    QVERIFY2(waitForState([&] {
                 const auto now = m_session->windowOf(m_tool->pid());
                 return now && now->frame.top() == kLayout.upWindowTop;
             }),
             qPrintable(failure(QStringLiteral("not moved to the up-mode top, or another window of the tool is "
                                               "open (an error box)"))));
    m_origin.setY(kLayout.upWindowTop);
    // In up mode the band lies just above the anchor row.
    const int upAnchor = anchor + kLayout.upStripOffset * kScale - 1;
    QVERIFY2(waitForState([&] { return windowRows(column, upAnchor - 4, 9) == QList<int>{upAnchor}; }),
             qPrintable(failure(
                 QStringLiteral("up mode: rows %1 drawn").arg(QDebug::toString(windowRows(column, upAnchor - 4, 9))))));
}

QTEST_GUILESS_MAIN(TestWaylandKWinHiDpi)
#include "tst_wayland_kwin_hidpi.moc"
