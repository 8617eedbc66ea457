// The tools in a KDE Plasma Wayland session at 125 %, 150 % and 175 % (a
// headless KWin whose output has that fractional scale), started as a user
// starts them, above a Wayland-native window that reports the presses it
// gets. KWin places windows in logical pixels of 1.25, 1.5 or 1.75 device
// pixels; guideline's line must still be exactly one device row of its own
// colour, a nudge must move it by one device row, and a click past the
// line's rows must reach the window beneath; slopeline's line must stay one
// device row where KWin shows its window again in up mode. Input goes
// through KWin's own input path; everything checked is what KWin composes
// (in device pixels) or delivers.

#include <QTest>

#include "guidelinepoints.h"
#include "kwinsession.h"
#include "scaledscreen.h"
#include "slopelinelayout.h"

#include <QLibraryInfo>

#include <cmath>
#include <memory>
#include <optional>

using namespace e2e;
using namespace e2e::guidelinepoints;
using namespace e2e::scaledscreen;

class TestWaylandKWinScales : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void guidelineLineAndNudgeInDeviceRows_data();
    void guidelineLineAndNudgeInDeviceRows();
    void slopelineUpModeLineIsOneDeviceRow_data();
    void slopelineUpModeLineIsOneDeviceRow();

private:
    QString failure(const QString &what) const;
    // The device pixel the window's corner is drawn on, near where KWin's
    // logical position for it puts it; none on a failed screenshot.
    std::optional<QPoint> deviceCorner(const QImage &shot);
    // The line's row, relative to the corner, and whether every pixel along
    // it is the line's colour over the window beneath's.
    QString lineFault(const QImage &shot, QPoint corner, int k) const;
    void click(QPoint screen);
    // Starts KWin at `scale` and `program` in it, and waits until its
    // corner (m_corner) is drawn at the same place twice in a row: empty
    // then, a text starting with kSkipPrefix where the tools take no
    // fractional scale, else what went wrong. (Named as a session's start,
    // for START_SESSION.)
    QString start(double scale, const QString &program);
    // The rows drawn in the window's column `x` from `top`, relative to its
    // drawn corner, on a fresh picture.
    QList<int> windowRows(int x, int top, int span);

    std::unique_ptr<KWinSession> m_session;
    std::unique_ptr<SessionProgram> m_tool;
    std::optional<QPoint> m_corner;
};

QString TestWaylandKWinScales::failure(const QString &what) const
{
    return describeFailure(what, m_tool.get(), m_session.get());
}

void TestWaylandKWinScales::cleanup()
{
    m_tool.reset();
    m_session.reset();
}

void TestWaylandKWinScales::click(QPoint screen)
{
    // At rest first: KWin may drop a click that comes with the motion onto a
    // window.
    m_session->movePointer(screen);
    QTest::qWait(200);
    m_session->pressButton();
    m_session->releaseButton();
}

std::optional<QPoint> TestWaylandKWinScales::deviceCorner(const QImage &shot)
{
    const auto state = m_session->windowOf(m_tool->pid());
    if (!state || shot.isNull())
        return std::nullopt;
    return cornerNear(shot, (state->exactFrame.topLeft() * m_session->scale()).toPoint());
}

QString TestWaylandKWinScales::lineFault(const QImage &shot, QPoint corner, int k) const
{
    for (int x = corner.x() + kLineStart * k; x < corner.x() + kLineEnd * k; ++x) {
        const QRgb on = pixelAt(shot, {x, corner.y()});
        const QRgb below = pixelAt(shot, {x, corner.y() + 1});
        if (on != kLayout.lineColour || below != kUnderlay)
            return QStringLiteral("column %1 of the line shows %2 over %3")
                .arg(x - corner.x())
                .arg(on, 8, 16)
                .arg(below, 8, 16);
    }
    return {};
}

QString TestWaylandKWinScales::start(double scale, const QString &program)
{
    if (QLibraryInfo::version() < QVersionNumber(6, 5))
        return QLatin1String(kSkipPrefix) + QStringLiteral("Qt before 6.5 takes no fractional scale");
    m_session = std::make_unique<KWinSession>((QSizeF(kDeviceScreen) / scale).toSize(), scale);
    if (QString error = m_session->start(QStringLiteral(UNDERLAY_PATH)); !error.isEmpty())
        return error;
    if (m_session->kwinMajor() < 6)
        return QLatin1String(kSkipPrefix)
            + QStringLiteral("KWin before 6 offers no fractional scale to Wayland clients");
    m_tool = std::make_unique<SessionProgram>(*m_session, program);
    std::optional<QPoint> last;
    const bool shown = waitForState([&] {
        m_corner = deviceCorner(m_session->screenshot());
        const bool settled = m_corner && m_corner == last;
        last = m_corner;
        return settled;
    });
    return shown ? QString() : failure(program + QStringLiteral(" did not show"));
}

QList<int> TestWaylandKWinScales::windowRows(int x, int top, int span)
{
    const QImage shot = m_session->screenshot();
    return drawnRows(shot, deviceCorner(shot), x, top, span);
}

void TestWaylandKWinScales::guidelineLineAndNudgeInDeviceRows_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("k"); // the controls' whole scale: halves up
    QTest::newRow("125 %") << 1.25 << 1;
    QTest::newRow("150 %") << 1.5 << 2;
    QTest::newRow("175 %") << 1.75 << 2;
}

void TestWaylandKWinScales::guidelineLineAndNudgeInDeviceRows()
{
    QFETCH(double, scale);
    QFETCH(int, k);
    START_SESSION(*this, scale, QStringLiteral(GUIDELINE_PATH));
    std::optional<QPoint> corner = m_corner;
    QString fault = lineFault(m_session->screenshot(), *corner, k);
    QVERIFY2(fault.isEmpty(), qPrintable(failure(fault)));

    // Nudged down: the window, and the line with it, one device row lower.
    const QPoint before = *corner;
    const QPoint down = (QPointF(before + kDownButtonRect.center() * k) / scale).toPoint();
    click(down);
    QVERIFY2(waitForState([&] {
                 corner = deviceCorner(m_session->screenshot());
                 return corner && *corner != before;
             }),
             qPrintable(failure(QStringLiteral("the nudge did not move the window"))));
    QCOMPARE(*corner, before + QPoint(0, 1));
    fault = lineFault(m_session->screenshot(), *corner, k);
    QVERIFY2(fault.isEmpty(), qPrintable(failure(QStringLiteral("after the nudge: ") + fault)));

    // And up again, one device row.
    const QPoint up = (QPointF(*corner + kUpButtonRect.center() * k) / scale).toPoint();
    click(up);
    QVERIFY2(waitForState([&] {
                 corner = deviceCorner(m_session->screenshot());
                 return corner && *corner != before + QPoint(0, 1);
             }),
             qPrintable(failure(QStringLiteral("the nudge up did not move the window"))));
    QCOMPARE(*corner, before);

    // The input region holds the line's rows rounded out to whole blocks of
    // device pixels that are whole logical ones (3 rows, 2 logical, at
    // 150 %): a click on the line goes to the tool, one on the first
    // logical row past that block reaches the window beneath. KWin keeps the
    // window's top in fractions of a logical pixel. (Last: the click beneath
    // raises the window beneath over the tool.)
    const auto state = m_session->windowOf(m_tool->pid());
    QVERIFY(state);
    const QPointF top = state->exactFrame.topLeft();
    const int blockLogical = blockFor(int(std::lround(scale * 120))).logical;
    const int x = int(std::ceil(top.x() + kOnLine.x() * k / scale));
    const QPoint onLine(x, int(std::ceil(top.y())));
    const QPoint past(x, int(std::ceil(top.y() + blockLogical)));
    const qsizetype pressed = m_session->underlayPresses().size();
    click(onLine);
    QVERIFY2(holdsFor([&] { return m_session->underlayPresses().size() == pressed; }, 500),
             qPrintable(failure(QStringLiteral("a click on the line at %1 (the window's top at %2) reached beneath")
                                    .arg(QDebug::toString(onLine))
                                    .arg(top.y()))));
    click(past);
    QVERIFY2(waitForState([&] { return m_session->underlayPresses().size() == pressed + 1; }),
             qPrintable(failure(QStringLiteral("a click past the line's block at %1 (the window's top at %2) did not "
                                               "reach beneath")
                                    .arg(QDebug::toString(past))
                                    .arg(top.y()))));
    QCOMPARE(m_session->underlayPresses().last(), past);
}

void TestWaylandKWinScales::slopelineUpModeLineIsOneDeviceRow_data()
{
    guidelineLineAndNudgeInDeviceRows_data();
}

// slopeline's level line is one device row; "Up" shows the window again at
// its up-mode top (KWin asked in device pixels), and the line is still one
// device row, at the up-mode anchor.
void TestWaylandKWinScales::slopelineUpModeLineIsOneDeviceRow()
{
    using slopeline::kLayout;
    QFETCH(double, scale);
    QFETCH(int, k);
    START_SESSION(*this, scale, QStringLiteral(SLOPELINE_PATH));
    const std::optional<QPoint> corner = m_corner;
    const int anchor = (kLayout.panel5.y + kLayout.anchorRow) * k;
    const int column = (kLayout.panel5.x + kLayout.panel5.w + kLayout.clientSize.width) / 2 * k;
    QVERIFY2(
        waitForState([&] { return windowRows(column, anchor - 4, 9) == QList<int>{anchor}; }),
        qPrintable(failure(QStringLiteral("rows %1 drawn").arg(QDebug::toString(windowRows(column, anchor - 4, 9))))));

    const QPoint up = centre(overlay::inside(kLayout.panel5, slopeline::onModePanel(kLayout.speedButton1)));
    click((QPointF(*corner + up * k) / scale).toPoint());
    // In up mode the window's corner is see-through (the strip lies lower
    // in it): where it is comes from KWin, its top in device rows.
    std::optional<QPoint> origin;
    QVERIFY2(waitForState([&] {
                 const auto now = m_session->windowOf(m_tool->pid());
                 if (!now)
                     return false;
                 origin = (now->exactFrame.topLeft() * scale).toPoint();
                 return std::abs(now->exactFrame.top() * scale - kLayout.upWindowTop * k) < 0.01;
             }),
             qPrintable(failure(QStringLiteral("not shown again at the up-mode top"))));
    const int upAnchor = anchor + kLayout.upStripOffset * k - 1;
    const auto rows = [&] { return drawnRows(m_session->screenshot(), origin, column, upAnchor - 4, 9); };
    QVERIFY2(waitForState([&] { return rows() == QList<int>{upAnchor}; }),
             qPrintable(failure(QStringLiteral("up mode: rows %1 drawn").arg(QDebug::toString(rows())))));
}

QTEST_GUILESS_MAIN(TestWaylandKWinScales)
#include "tst_wayland_kwin_scales.moc"
