// The tools in a sway session (a headless sway without Xwayland), started as
// a user starts them there: native Wayland clients, floating above a
// Wayland-native window that reports the presses it gets. Input goes through
// sway's own seat; where the windows are comes from sway's tree.

#include <QTest>

#include "guidelinepoints.h"
#include "rangerulerlayout.h"
#include "swaysession.h"

#include <memory>
#include <optional>

using namespace e2e;

namespace {

constexpr QRgb kUnderlay = 0xff2a6f97; // the underlay's own colour
constexpr QRgb kRed = 0xffff0000;
// Off every tool window on the 1024 x 768 output, where it opens and where
// the drag takes it: a click there reaches the underlay.
constexpr QPoint kProbe{1014, 10};

// What the user's steps need of each tool, window-relative, from the
// programs' own layout tables.
struct ToolPoints {
    QString program;
    QSize size;
    QPoint stripSurface; // on the striped strip picture, off its controls
    QPoint onLine;       // on the top line, halfway along
    QPoint seeThrough;   // below the line, right of the strip
    QPoint redSwatch;
    QPoint close;
};

ToolPoints toolPoints(const QString &tool)
{
    if (tool == QLatin1String("rangeruler")) {
        using rangeruler::kLayout;
        const auto onStrip = [](const overlay::Box &b) { return centre(rangeruler::onStripPanel(b)); };
        return {
            QStringLiteral(RANGERULER_PATH),
            {kLayout.clientSize.width, kLayout.clientSize.height},
            // Right of the button and value panels, halfway down the latter.
            {kLayout.panel1.x + kLayout.panel1.w + 1, kLayout.panel7.y + kLayout.panel7.h / 2},
            {kLayout.panel6.x + kLayout.panel6.w / 2, kLayout.panel6.y},
            centre({kLayout.panel6.x, kLayout.panel6.y + kLayout.panel6.h, kLayout.panel6.w, kLayout.minHeight / 2}),
            onStrip(kLayout.strip.redSwatch),
            onStrip(kLayout.strip.close)};
    }
    using namespace guidelinepoints;
    return {QStringLiteral(GUIDELINE_PATH), kWindowSize, kStripSurface, kOnLine, kBelowLine, kRedSwatch, kCloseButton};
}

QRgb pixelAt(const QImage &shot, QPoint p)
{
    return shot.rect().contains(p) ? shot.pixel(p) | 0xff000000 : 0;
}

} // namespace

class TestWaylandSway : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void seeThroughClickReachesWindowBeneath_data();
    void seeThroughClickReachesWindowBeneath();
    void stripDragMovesWindow();
    void closeButtonEndsTool_data();
    void closeButtonEndsTool();

private:
    // Starts `t`'s program as the session starts programs and waits until
    // sway floats its window at the tool's size and shows it: its strip
    // drawn, the underlay showing through below the line. Sets m_origin.
    bool startTool(const ToolPoints &t);
    std::optional<QPoint> windowPosition();
    // Clicks at `at`, then at kProbe, and returns the presses the underlay
    // reported from the `since`th on, up to the probe's; nullopt if the
    // probe's never came. No timeout decides what arrived: the probe's press
    // reaches the underlay after any earlier press would have.
    std::optional<QList<QPoint>> clickThenProbe(QPoint at, qsizetype since);
    // Marks the next check, of a click on a see-through part, as failing
    // where the running sway is known to lose such clicks.
    void expectSeeThroughLost();
    QString failure(const QString &what);

    std::unique_ptr<SwaySession> m_session;
    std::unique_ptr<SessionProgram> m_tool;
    QPoint m_origin;
};

QString TestWaylandSway::failure(const QString &what)
{
    return describeFailure(what, m_tool.get(), m_session.get());
}

void TestWaylandSway::initTestCase()
{
    m_session = std::make_unique<SwaySession>();
    START_SESSION(*m_session, QStringLiteral(UNDERLAY_PATH));
}

void TestWaylandSway::cleanupTestCase()
{
    m_tool.reset();
    m_session.reset();
}

void TestWaylandSway::cleanup()
{
    if (!m_tool)
        return;
    const qint64 pid = m_tool->pid();
    m_tool.reset();
    // The next test starts with no tool window in sway's tree.
    QVERIFY2(waitForState([&] { return !m_session->windowOf(pid); }),
             qPrintable(failure(QStringLiteral("the tool's window outlived it"))));
}

std::optional<QPoint> TestWaylandSway::windowPosition()
{
    const auto window = m_session->windowOf(m_tool->pid());
    return window ? std::optional<QPoint>(window->frame.topLeft()) : std::nullopt;
}

std::optional<QList<QPoint>> TestWaylandSway::clickThenProbe(QPoint at, qsizetype since)
{
    if (!m_session->click(at) || !m_session->click(kProbe))
        return std::nullopt;
    std::optional<QList<QPoint>> arrived;
    waitForState([&] {
        const QList<QPoint> presses = m_session->underlayPresses();
        const qsizetype probe = presses.indexOf(kProbe, since);
        if (probe >= 0)
            arrived = presses.mid(since, probe + 1 - since);
        return arrived.has_value();
    });
    return arrived;
}

void TestWaylandSway::expectSeeThroughLost()
{
    // sway before 1.10 finds the window under the pointer by the windows'
    // rectangles: a click anywhere in a floating window's goes to that
    // window, whatever input region it set, and on its see-through part to
    // no client at all. From 1.10 on it asks the surfaces' input regions.
    if (m_session->version() < QVersionNumber(1, 10))
        QEXPECT_FAIL("", "sway before 1.10 ignores a floating window's input region", Abort);
}

bool TestWaylandSway::startTool(const ToolPoints &t)
{
    m_tool = std::make_unique<SessionProgram>(*m_session, t.program);
    // sway floats a window of a fixed size; tiled, it would fill the output.
    std::optional<SwaySession::Window> window;
    if (!waitForState([&] {
            window = m_session->windowOf(m_tool->pid());
            return window && window->floating && window->frame.size() == t.size;
        }))
        return false;
    m_origin = window->frame.topLeft();
    return waitForState([&] {
        const QImage shot = m_session->screenshot();
        const QRgb strip = pixelAt(shot, m_origin + t.stripSurface);
        return !shot.isNull() && strip != 0 && strip != kUnderlay
            && pixelAt(shot, m_origin + t.seeThrough) == kUnderlay;
    });
}

void TestWaylandSway::seeThroughClickReachesWindowBeneath_data()
{
    QTest::addColumn<QString>("tool");
    for (const char *tool : {"guideline", "rangeruler"})
        QTest::newRow(tool) << QString::fromLatin1(tool);
}

// A click on a see-through pixel of the tool's window reaches the window
// beneath; a click on the strip reaches the tool and not the window beneath.
void TestWaylandSway::seeThroughClickReachesWindowBeneath()
{
    QFETCH(QString, tool);
    const ToolPoints t = toolPoints(tool);
    QVERIFY2(startTool(t), qPrintable(failure(tool + QStringLiteral(" did not show"))));
    const qsizetype before = m_session->underlayPresses().size();

    QVERIFY2(m_session->click(m_origin + t.redSwatch), qPrintable(failure(QStringLiteral("sway refused the click"))));
    // The tool took it: its line turns red. sway centres a floating window
    // on half pixels where the sizes' difference is odd, so the line's row
    // on screen is the tree's row or the one below.
    const QPoint line = m_origin + t.onLine;
    QVERIFY2(waitForState([&] {
                 const QImage shot = m_session->screenshot();
                 return pixelAt(shot, line) == kRed || pixelAt(shot, line + QPoint(0, 1)) == kRed;
             }),
             qPrintable(failure(QStringLiteral("the red swatch click did not turn the line red"))));

    // Of the three presses (the swatch's, the see-through one, the probe's)
    // the window beneath gets the last two. The underlay fills the output
    // from its corner, so its positions are the screen's.
    const QPoint seeThrough = m_origin + t.seeThrough;
    const std::optional<QList<QPoint>> arrived = clickThenProbe(seeThrough, before);
    QVERIFY2(arrived, qPrintable(failure(QStringLiteral("the probe's click did not reach the window beneath"))));
    expectSeeThroughLost();
    QCOMPARE(*arrived, (QList<QPoint>{seeThrough, kProbe}));
}

// A press on the strip's striped surface, a drag and a release move the
// window by the pointer's travel, as the compositor runs the move.
void TestWaylandSway::stripDragMovesWindow()
{
    const ToolPoints t = toolPoints(QStringLiteral("guideline"));
    QVERIFY2(startTool(t), qPrintable(failure(QStringLiteral("guideline did not show"))));
    const QPoint start = m_origin;
    QVERIFY(m_session->movePointer(start + t.stripSurface));
    QVERIFY2(m_session->pressButton(), qPrintable(failure(QStringLiteral("sway refused the press"))));

    // The tool asks sway for the move when it gets the press, a moment
    // later; sway's move follows the pointer from where the pointer is then.
    // The pointer steps a pixel right and back until the window follows: the
    // move is running, the window a pixel off its start, the last step's way.
    int step = 1;
    std::optional<QPoint> following;
    const bool moving = waitForState([&] {
        if (!m_session->movePointerBy({step, 0}))
            return false;
        step = -step;
        const auto at = windowPosition();
        if (at && *at != start)
            following = at;
        return following.has_value();
    });
    QVERIFY2(moving, qPrintable(failure(QStringLiteral("the window does not follow the pointer held on the strip"))));
    QVERIFY2(*following == start + QPoint(1, 0) || *following == start + QPoint(-1, 0),
             qPrintable(failure(QStringLiteral("the window jumped from %1, %2 to %3, %4")
                                    .arg(start.x())
                                    .arg(start.y())
                                    .arg(following->x())
                                    .arg(following->y()))));

    const QPoint travel(60, -40);
    constexpr int kSteps = 12;
    for (int i = 1; i <= kSteps; ++i)
        QVERIFY(m_session->movePointerBy(travel * i / kSteps - travel * (i - 1) / kSteps));
    QVERIFY2(m_session->releaseButton(), qPrintable(failure(QStringLiteral("sway refused the release"))));
    const QPoint moved = *following + travel;
    QVERIFY2(waitForState([&] { return windowPosition() == moved; }),
             qPrintable(failure(QStringLiteral("window at %1, %2 after the drag, not %3, %4")
                                    .arg(windowPosition().value_or(QPoint(-1, -1)).x())
                                    .arg(windowPosition().value_or(QPoint(-1, -1)).y())
                                    .arg(moved.x())
                                    .arg(moved.y()))));

    // The move ended with the release: the pointer moves alone (sway has
    // handled the motion once movePointerBy returns).
    QVERIFY(m_session->movePointerBy({30, 30}));
    QCOMPARE(windowPosition(), std::optional<QPoint>(moved));

    // The window takes its see-through part along: a click there reaches
    // the window beneath at the new place.
    const std::optional<QList<QPoint>> arrived
        = clickThenProbe(moved + t.seeThrough, m_session->underlayPresses().size());
    QVERIFY2(arrived, qPrintable(failure(QStringLiteral("the probe's click did not reach the window beneath"))));
    expectSeeThroughLost();
    QCOMPARE(*arrived, (QList<QPoint>{moved + t.seeThrough, kProbe}));
}

void TestWaylandSway::closeButtonEndsTool_data()
{
    QTest::addColumn<QString>("tool");
    for (const char *tool : {"guideline", "rangeruler"})
        QTest::newRow(tool) << QString::fromLatin1(tool);
}

// The close button ends the tool, as a program ends that the user closed.
void TestWaylandSway::closeButtonEndsTool()
{
    QFETCH(QString, tool);
    const ToolPoints t = toolPoints(tool);
    QVERIFY2(startTool(t), qPrintable(failure(tool + QStringLiteral(" did not show"))));
    const qint64 pid = m_tool->pid();
    const qsizetype before = m_session->underlayPresses().size();

    QVERIFY2(m_session->click(m_origin + t.close), qPrintable(failure(QStringLiteral("sway refused the click"))));
    QVERIFY2(m_tool->waitForExit(), qPrintable(failure(tool + QStringLiteral(" did not end"))));
    QVERIFY2(m_tool->exitedNormally(), qPrintable(failure(tool + QStringLiteral(" crashed"))));
    QVERIFY2(m_tool->exitCode() == 0,
             qPrintable(failure(tool + QStringLiteral(" ended with exit code %1").arg(m_tool->exitCode()))));
    QVERIFY2(waitForState([&] { return !m_session->windowOf(pid); }),
             qPrintable(failure(QStringLiteral("sway still has the window"))));
    // With the window gone, a click on the same place reaches the window
    // beneath, after any press of the close click would have: that press
    // went to the tool, not through it.
    const std::optional<QList<QPoint>> arrived = clickThenProbe(m_origin + t.close, before);
    QVERIFY2(arrived, qPrintable(failure(QStringLiteral("the probe's click did not reach the window beneath"))));
    QCOMPARE(*arrived, (QList<QPoint>{m_origin + t.close, kProbe}));
}

QTEST_GUILESS_MAIN(TestWaylandSway)
#include "tst_wayland_sway.moc"
