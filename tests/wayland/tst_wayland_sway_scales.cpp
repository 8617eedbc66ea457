// guideline in a sway session at the scales laptops ship with (125 %, 150 %,
// 175 %), started as a user starts it: a native Wayland client floating above
// a Wayland-native window that reports the presses it gets. sway offers
// clients the output's fractional scale; everything checked is what sway
// composes (grim's picture, in device pixels) or delivers. At every scale the
// line is its own colour on exactly its device rows, the strip shows no
// colour that it does not show at 100 % (nothing resampled), and the input
// region holds the line to the smallest unit sway can be told.

#include <QTest>

#include "guidelinepoints.h"
#include "swaysession.h"

#include <QLibraryInfo>

#include <cmath>
#include <memory>
#include <optional>
#include <set>

using namespace e2e;
using namespace e2e::guidelinepoints;

namespace {

constexpr QRgb kUnderlay = 0xff2a6f97; // the underlay's own colour
// Whole logical pixels at every scale tested: 1344 x 840 at 125 %, 1120 x
// 700 at 150 %, 960 x 600 at 175 %.
constexpr QSize kDeviceScreen{1680, 1050};

QRgb pixelAt(const QImage &shot, QPoint p)
{
    return shot.rect().contains(p) ? shot.pixel(p) | 0xff000000 : 0;
}

bool drawn(const QImage &shot, QPoint p)
{
    return shot.rect().contains(p) && pixelAt(shot, p) != kUnderlay;
}

// A scale's smallest square of device pixels that is whole logical ones:
// `device` device pixels are `logical` logical ones.
struct Block {
    int device;
    int logical;
};
Block blockFor(int per120)
{
    const int g = std::gcd(per120, 120);
    return {per120 / g, 120 / g};
}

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

class TestWaylandSwayScales : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void guidelineExactAtScale_data();
    void guidelineExactAtScale();

private:
    QString failure(const QString &what) const;
    // Starts sway at `scale` and guideline in it: empty once it shows, a
    // text starting with kSkipPrefix when a program needed is missing, else
    // what went wrong (the session kept for the failure message).
    // (Named as a session's start, for START_SESSION.)
    QString start(double scale, QSize logicalWindow);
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

QString TestWaylandSwayScales::start(double scale, QSize logicalWindow)
{
    m_tool.reset();
    m_session = std::make_unique<SwaySession>(kDeviceScreen, scale);
    if (QString error = m_session->start(QStringLiteral(UNDERLAY_PATH)); !error.isEmpty())
        return error;
    m_tool = std::make_unique<SessionProgram>(*m_session, QStringLiteral(GUIDELINE_PATH));
    std::optional<SwaySession::Window> window;
    if (!waitForState([&] {
            window = m_session->windowOf(m_tool->pid());
            return window && window->floating && window->frame.size() == logicalWindow;
        }))
        return failure(QStringLiteral("guideline did not show at %1 logical pixels; sway has it at %2")
                           .arg(QDebug::toString(logicalWindow),
                                window ? QDebug::toString(window->frame) : QStringLiteral("nothing")));
    m_logicalOrigin = window->frame.topLeft();
    const bool shown = waitForState([&] {
        const QImage shot = m_session->screenshot();
        return !shot.isNull() && deviceCorner(shot).has_value();
    });
    return shown ? QString() : failure(QStringLiteral("guideline's corner is not drawn where sway has it"));
}

std::optional<QPoint> TestWaylandSwayScales::deviceCorner(const QImage &shot) const
{
    const QPoint near = (QPointF(m_logicalOrigin) * m_session->scale()).toPoint();
    for (int y = near.y() - 2; y <= near.y() + 2; ++y)
        for (int x = near.x() - 2; x <= near.x() + 2; ++x)
            if (drawn(shot, {x, y}) && !drawn(shot, {x - 1, y}) && !drawn(shot, {x, y - 1}))
                return QPoint(x, y);
    return std::nullopt;
}

void TestWaylandSwayScales::initTestCase()
{
    // The strip's colours at 100 %: every picture at a larger scale shows
    // these and no others.
    START_SESSION(*this, 1, kWindowSize);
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
    QFETCH(int, per120);
    QFETCH(int, k);
    // Qt's Wayland client takes fractional scales from 6.5 on; before, Qt
    // draws at the whole scale above and the compositor shrinks it.
    if (QLibraryInfo::version() < QVersionNumber(6, 5))
        QSKIP("Qt before 6.5 takes no fractional scale");
    const double scale = per120 / 120.0;
    const Block block = blockFor(per120);
    // The window's buffer: the layout at k, rounded up to whole blocks; its
    // logical size exactly that in logical pixels.
    const QSize device(roundUp(kWindowSize.width() * k, block.device), roundUp(kWindowSize.height() * k, block.device));
    const QSize logical = device / block.device * block.logical;
    START_SESSION(*this, scale, logical);
    if (m_session->version() < QVersionNumber(1, 8))
        QSKIP("sway before 1.8 offers no fractional scale");

    const auto lineRows = [&](int column) {
        const QImage shot = m_session->screenshot();
        const auto corner = deviceCorner(shot);
        QList<int> rows;
        if (!corner)
            return rows;
        for (int y = corner->y() - 3; y < corner->y() + 12; ++y)
            if (drawn(shot, {corner->x() + column, y}))
                rows << y - corner->y();
        return rows;
    };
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

QTEST_GUILESS_MAIN(TestWaylandSwayScales)
#include "tst_wayland_sway_scales.moc"
