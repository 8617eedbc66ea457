// guideline in a KDE Plasma Wayland session at 125 %, 150 % and 175 % (a
// headless KWin whose output has that fractional scale), started as a user
// starts it, above a Wayland-native window that reports the presses it
// gets. KWin places windows in logical pixels of 1.25, 1.5 or 1.75 device
// pixels; the line must still be exactly one device row of its own colour,
// and a nudge must move it by one device row. Input goes through KWin's own
// input path; everything checked is what KWin composes (in device pixels).

#include <QTest>

#include "guidelinepoints.h"
#include "kwinsession.h"

#include <QLibraryInfo>

#include <memory>
#include <optional>

using namespace e2e;
using namespace e2e::guidelinepoints;

namespace {

constexpr QRgb kUnderlay = 0xff2a6f97; // the underlay's own colour
// 1680 x 1050 device pixels at each scale.
constexpr QSize kDeviceScreen{1680, 1050};

QRgb pixelAt(const QImage &shot, QPoint p)
{
    return shot.rect().contains(p) ? shot.pixel(p) | 0xff000000 : 0;
}

bool drawn(const QImage &shot, QPoint p)
{
    return shot.rect().contains(p) && pixelAt(shot, p) != kUnderlay;
}

} // namespace

class TestWaylandKWinScales : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void guidelineLineAndNudgeInDeviceRows_data();
    void guidelineLineAndNudgeInDeviceRows();

private:
    QString failure(const QString &what) const;
    // The device pixel the window's corner is drawn on, near where KWin's
    // logical position for it puts it; none on a failed screenshot.
    std::optional<QPoint> deviceCorner(const QImage &shot);
    // The line's row, relative to the corner, and whether every pixel along
    // it is the line's colour over the window beneath's.
    QString lineFault(const QImage &shot, QPoint corner, int k) const;
    void click(QPoint screen);

    std::unique_ptr<KWinSession> m_session;
    std::unique_ptr<SessionProgram> m_tool;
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
    const QPoint near = (state->exactFrame.topLeft() * m_session->scale()).toPoint();
    for (int y = near.y() - 2; y <= near.y() + 2; ++y)
        for (int x = near.x() - 2; x <= near.x() + 2; ++x)
            if (drawn(shot, {x, y}) && !drawn(shot, {x - 1, y}) && !drawn(shot, {x, y - 1}))
                return QPoint(x, y);
    return std::nullopt;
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
    if (QLibraryInfo::version() < QVersionNumber(6, 5))
        QSKIP("Qt before 6.5 takes no fractional scale");
    m_session = std::make_unique<KWinSession>((QSizeF(kDeviceScreen) / scale).toSize(), scale);
    START_SESSION(*m_session, QStringLiteral(UNDERLAY_PATH));
    if (m_session->kwinMajor() < 6)
        QSKIP("KWin before 6 offers no fractional scale to Wayland clients");

    m_tool = std::make_unique<SessionProgram>(*m_session, QStringLiteral(GUIDELINE_PATH));
    // Shown once KWin has placed it and it is drawn there, the same place
    // twice in a row.
    std::optional<QPoint> corner;
    std::optional<QPoint> last;
    QVERIFY2(waitForState([&] {
                 corner = deviceCorner(m_session->screenshot());
                 const bool settled = corner && corner == last;
                 last = corner;
                 return settled;
             }),
             qPrintable(failure(QStringLiteral("guideline did not show"))));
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
}

QTEST_GUILESS_MAIN(TestWaylandKWinScales)
#include "tst_wayland_kwin_scales.moc"
