// The tools in a sway session at the scales laptops ship with (125 %, 150 %,
// 175 %), started as a user starts them: native Wayland clients floating
// above a Wayland-native window that reports the presses it gets. sway
// offers clients the output's fractional scale; everything checked is what
// sway composes (grim's picture, in device pixels) or delivers. At every
// scale guideline's line is its own colour on exactly its device rows, its
// strip shows no colour that it does not show at 100 % (nothing resampled),
// and the input region holds the line to the smallest unit sway can be told;
// rangeruler's middle line steps one device row; slopeline's level line is
// one device row.

#include <QTest>

#include "guidelinepoints.h"
#include "rangerulerlayout.h"
#include "scaledscreen.h"
#include "slopelinelayout.h"
#include "swaysession.h"

#include <QLibraryInfo>

#include <cmath>
#include <memory>
#include <optional>
#include <set>

using namespace e2e;
using namespace e2e::guidelinepoints;
using namespace e2e::scaledscreen;

namespace {

int roundUp(int v, int to)
{
    return (v + to - 1) / to * to;
}

std::set<QRgb> coloursIn(const QImage &shot, const QRect &rect)
{
    std::set<QRgb> colours;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            colours.insert(pixelAt(shot, {x, y}));
    return colours;
}

} // namespace

// Starts sway at the row's scale and `program` in it at the size its layout
// `clientSize` takes there; skips where the scale cannot be fractional.
// Leaves `scale` and `logical` (the window's logical size) defined.
#define START_AT_ROW_SCALE(program, clientSize)                                                                        \
    QFETCH(int, per120);                                                                                               \
    QFETCH(int, k);                                                                                                    \
    const QSize logical = logicalWindowAt(per120, k, {(clientSize).width, (clientSize).height});                       \
    if (logical.isEmpty())                                                                                             \
        QSKIP("Qt before 6.5 takes no fractional scale");                                                              \
    const double scale = per120 / 120.0;                                                                               \
    START_SESSION(*this, scale, QStringLiteral(program), logical);                                                     \
    if (m_session->version() < QVersionNumber(1, 8))                                                                   \
    QSKIP("sway before 1.8 offers no fractional scale")

class TestWaylandSwayScales : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void guidelineExactAtScale_data();
    void guidelineExactAtScale();
    void rangerulerMiddleLineStepsOneDeviceRow_data();
    void rangerulerMiddleLineStepsOneDeviceRow();
    void slopelineLineIsOneDeviceRow_data();
    void slopelineLineIsOneDeviceRow();

private:
    QString failure(const QString &what) const;
    // Starts sway at `scale` and `program` in it: empty once its window
    // shows at `logicalWindow`, a text starting with kSkipPrefix when a
    // program needed is missing, else what went wrong (the session kept for
    // the failure message). (Named as a session's start, for START_SESSION.)
    QString start(double scale, const QString &program, QSize logicalWindow);
    // Skips where the tools cannot take a fractional scale; else the window
    // size at that scale, as start() expects it, for a layout of `size`.
    QSize logicalWindowAt(int per120, int k, QSize size);
    // The rows drawn in the window's column `x`, from `top` for `span`
    // rows, relative to its drawn corner, on a fresh picture.
    QList<int> windowRows(int x, int top, int span);
    // The device pixel the window's corner is drawn on, near where its
    // logical position puts it.
    std::optional<QPoint> deviceCorner(const QImage &shot) const;

    std::unique_ptr<SwaySession> m_session;
    std::unique_ptr<SessionProgram> m_tool;
    QPoint m_logicalOrigin;
    std::set<QRgb> m_stripAt100;
};

QString TestWaylandSwayScales::failure(const QString &what) const
{
    return describeFailure(what, m_tool.get(), m_session.get());
}

QString TestWaylandSwayScales::start(double scale, const QString &program, QSize logicalWindow)
{
    m_tool.reset();
    m_session = std::make_unique<SwaySession>(kDeviceScreen, scale);
    if (QString error = m_session->start(QStringLiteral(UNDERLAY_PATH)); !error.isEmpty())
        return error;
    m_tool = std::make_unique<SessionProgram>(*m_session, program);
    std::optional<SwaySession::Window> window;
    if (!waitForState([&] {
            window = m_session->windowOf(m_tool->pid());
            return window && window->floating && window->frame.size() == logicalWindow;
        }))
        return failure(QStringLiteral("%1 did not show at %2 logical pixels; sway has it at %3")
                           .arg(program, QDebug::toString(logicalWindow),
                                window ? QDebug::toString(window->frame) : QStringLiteral("nothing")));
    m_logicalOrigin = window->frame.topLeft();
    const bool shown = waitForState([&] {
        const QImage shot = m_session->screenshot();
        return !shot.isNull() && deviceCorner(shot).has_value();
    });
    return shown ? QString() : failure(program + QStringLiteral(": the corner is not drawn where sway has it"));
}

QSize TestWaylandSwayScales::logicalWindowAt(int per120, int k, QSize size)
{
    // Qt's Wayland client takes fractional scales from 6.5 on; before, Qt
    // draws at the whole scale above and the compositor shrinks it.
    if (QLibraryInfo::version() < QVersionNumber(6, 5))
        return {};
    // The window's buffer: the layout at k, rounded up to whole blocks; its
    // logical size exactly that in logical pixels.
    const Block block = blockFor(per120);
    const QSize device(roundUp(size.width() * k, block.device), roundUp(size.height() * k, block.device));
    return device / block.device * block.logical;
}

QList<int> TestWaylandSwayScales::windowRows(int x, int top, int span)
{
    const QImage shot = m_session->screenshot();
    return drawnRows(shot, deviceCorner(shot), x, top, span);
}

std::optional<QPoint> TestWaylandSwayScales::deviceCorner(const QImage &shot) const
{
    return cornerNear(shot, (QPointF(m_logicalOrigin) * m_session->scale()).toPoint());
}

void TestWaylandSwayScales::initTestCase()
{
    // The strip's colours at 100 %: every picture at a larger scale shows
    // these and no others.
    START_SESSION(*this, 1, QStringLiteral(GUIDELINE_PATH), kWindowSize);
    const QImage shot = m_session->screenshot();
    const auto corner = deviceCorner(shot);
    QVERIFY(corner);
    m_stripAt100 = coloursIn(shot, toQRect(kLayout.image25).translated(*corner));
    QVERIFY2(m_stripAt100.size() > 3, "the strip at 100 % shows too few colours to be the strip");
}

void TestWaylandSwayScales::cleanup()
{
    m_tool.reset();
    m_session.reset();
}

void TestWaylandSwayScales::guidelineExactAtScale_data()
{
    QTest::addColumn<int>("per120");
    QTest::addColumn<int>("k"); // the controls' whole scale: halves up
    QTest::newRow("125 %") << 150 << 1;
    QTest::newRow("150 %") << 180 << 2;
    QTest::newRow("175 %") << 210 << 2;
}

void TestWaylandSwayScales::guidelineExactAtScale()
{
    START_AT_ROW_SCALE(GUIDELINE_PATH, kLayout.clientSize);
    const Block block = blockFor(per120);

    const auto lineRows = [&](int column) { return windowRows(column, -3, 15); };
    QImage shot = m_session->screenshot();
    auto corner = deviceCorner(shot);
    QVERIFY(corner);

    // The line: one device row, its own colour along its whole length, the
    // row below it the window beneath.
    const int lineLeft = corner->x() + kLineStart * k;
    const int lineRight = corner->x() + kLineEnd * k; // first column past it
    for (int x = lineLeft; x < lineRight; ++x) {
        if (pixelAt(shot, {x, corner->y()}) != kLayout.lineColour || pixelAt(shot, {x, corner->y() + 1}) != kUnderlay)
            QFAIL(qPrintable(failure(QStringLiteral("column %1 of the line shows %2 over %3")
                                         .arg(x - corner->x())
                                         .arg(pixelAt(shot, {x, corner->y()}), 8, 16)
                                         .arg(pixelAt(shot, {x, corner->y() + 1}), 8, 16))));
    }

    // The strip: only colours the strip has at 100 %.
    const std::set<QRgb> strip = coloursIn(shot, QRect(*corner, QSize(kLayout.image25.w, kLayout.image25.h) * k));
    QStringList extra;
    for (const QRgb c : strip)
        if (!m_stripAt100.contains(c))
            extra << QString::number(c, 16);
    QVERIFY2(extra.isEmpty(),
             qPrintable(failure(QStringLiteral("%1 colours the 100 % strip does not have: %2")
                                    .arg(extra.size())
                                    .arg(extra.mid(0, 12).join(QLatin1Char(' '))))));

    // The weights: 1, 2 and 3 device rows. A click on the line's top row
    // goes to the tool; one on the first logical row past the block of
    // device rows that holds the line reaches the window beneath.
    const int column = kOnLine.x() * k;
    const auto toLogical
        = [&](QPoint deviceInWindow) { return m_logicalOrigin + (QPointF(deviceInWindow) / scale).toPoint(); };
    for (const int rows : {1, 2, 3}) {
        QList<int> expected;
        for (int r = 0; r < rows; ++r)
            expected << r;
        QVERIFY2(waitForState([&] { return lineRows(column) == expected; }),
                 qPrintable(failure(
                     QStringLiteral("weight %1: rows %2 drawn").arg(rows).arg(QDebug::toString(lineRows(column))))));
        const qsizetype before = m_session->underlayPresses().size();
        const auto nothingBeneath = [&] { return m_session->underlayPresses().size() == before; };
        const QPoint onLine(toLogical({column, 0}).x(), m_logicalOrigin.y());
        QVERIFY(m_session->click(onLine));
        QVERIFY2(holdsFor(nothingBeneath, 500),
                 qPrintable(failure(QStringLiteral("weight %1: a click on the line at %2 (the window's corner at %3) "
                                                   "reached beneath at %4")
                                        .arg(rows)
                                        .arg(QDebug::toString(onLine), QDebug::toString(m_logicalOrigin),
                                             QDebug::toString(m_session->underlayPresses().mid(before))))));
        const int past = roundUp(rows, block.device) / block.device * block.logical;
        const QPoint beneath(toLogical({column, 0}).x(), m_logicalOrigin.y() + past);
        QVERIFY(m_session->click(beneath));
        QVERIFY2(waitForState([&] { return m_session->underlayPresses().size() == before + 1; }),
                 qPrintable(failure(QStringLiteral("weight %1: the click %2 logical rows below the line's top did "
                                                   "not reach beneath")
                                        .arg(rows)
                                        .arg(past))));
        QCOMPARE(m_session->underlayPresses().last(), beneath);
        QVERIFY(m_session->click(toLogical(kWeightButton * k)));
    }
    QVERIFY2(waitForState([&] { return lineRows(column) == QList<int>{0}; }),
             qPrintable(failure(QStringLiteral("not back at one row"))));
}

void TestWaylandSwayScales::rangerulerMiddleLineStepsOneDeviceRow_data()
{
    guidelineExactAtScale_data();
}

// Each click on the middle line's down arrow moves the line one device row,
// whatever the scale, and the row it left is cleared.
void TestWaylandSwayScales::rangerulerMiddleLineStepsOneDeviceRow()
{
    using rangeruler::kLayout;
    START_AT_ROW_SCALE(RANGERULER_PATH, kLayout.clientSize);

    const QPoint downArrow{kLayout.scrollBar2NarrowLeft + kLayout.narrowWidth / 2,
                           kLayout.scrollBar2.y + kLayout.scrollBar2.h - 4};
    const int column = (kLayout.panel4.x + kLayout.panel4.w / 2) * k;
    // The top line lies on row 0, where the middle line starts.
    QVERIFY2(
        waitForState([&] { return windowRows(column, -2, 10) == QList<int>{0}; }),
        qPrintable(failure(QStringLiteral("lines at start: %1").arg(QDebug::toString(windowRows(column, -2, 10))))));
    for (int row = 1; row <= 4; ++row) {
        QVERIFY(m_session->click(m_logicalOrigin + (QPointF(downArrow * k) / scale).toPoint()));
        const QList<int> expected{0, row};
        QVERIFY2(waitForState([&] { return windowRows(column, -2, 10) == expected; }),
                 qPrintable(failure(QStringLiteral("after %1 steps: rows %2 drawn")
                                        .arg(row)
                                        .arg(QDebug::toString(windowRows(column, -2, 10))))));
    }
}

void TestWaylandSwayScales::slopelineLineIsOneDeviceRow_data()
{
    guidelineExactAtScale_data();
}

// At its first slope slopeline's line runs level along the strip's anchor
// row: one device row of its own colour.
void TestWaylandSwayScales::slopelineLineIsOneDeviceRow()
{
    using slopeline::kLayout;
    START_AT_ROW_SCALE(SLOPELINE_PATH, kLayout.clientSize);

    const int anchor = (kLayout.panel5.y + kLayout.anchorRow) * k;
    const int column = (kLayout.panel5.x + kLayout.panel5.w + kLayout.clientSize.width) / 2 * k;
    QVERIFY2(
        waitForState([&] { return windowRows(column, anchor - 4, 9) == QList<int>{anchor}; }),
        qPrintable(failure(QStringLiteral("rows %1 drawn").arg(QDebug::toString(windowRows(column, anchor - 4, 9))))));
    const QImage shot = m_session->screenshot();
    const auto corner = deviceCorner(shot);
    QVERIFY(corner);
    QCOMPARE(QString::number(pixelAt(shot, *corner + QPoint(column, anchor)), 16),
             QString::number(kLayout.lineColour | 0xff000000, 16));
}

QTEST_GUILESS_MAIN(TestWaylandSwayScales)
#include "tst_wayland_sway_scales.moc"
