// guideline and rangeruler on Xwayland inside a headless mutter, above a
// Wayland-native window that fills the output, driven only through mutter's
// own input path. mutter decides per commit of the window's surface whether
// the X shape still limits where it takes clicks, so one window proves
// little: many fresh windows are tried, each at show and after each kind of
// repaint.

#include "guidelinepoints.h"
#include "muttersession.h"
#include "rangerulerlayout.h"

#include <QProcess>
#include <QTest>

#include <memory>

using namespace e2e;
using namespace e2e::guidelinepoints;

namespace {

constexpr int kWindows = 20;

// A second row of the line, in the outline once the line is two rows high.
constexpr QPoint kSecondLineRow = kOnLine + QPoint(0, 1);
constexpr QPoint kDragBy{40, 30};
// On the screen, off every tool window: a press here always reaches the
// underlay.
constexpr QPoint kProbe{10, 10};

constexpr QRgb kRed = 0xffff0000;
// A wait inside a wait that retries: short, as its caller tries again.
constexpr int kRetryWaitMs = 200;
// How long a window left alone after a tap must stay where it is.
constexpr int kTapSettleMs = 500;

constexpr int kRulerWindows = 8;
// rangeruler's middle-line scroll-bar thumb at value 0, where the bar's wide
// and narrow forms overlap, and a see-through pixel away from every line
// wherever the middle one goes in a short drag.
constexpr QPoint kRulerThumb{rangeruler::kLayout.scrollBar2NarrowLeft + rangeruler::kLayout.narrowWidth / 2, 24};
constexpr QPoint kRulerSeeThrough{400, 140};
constexpr int kThumbDrag = 6;
// A repaint waits until mutter has handled a shape change, and from then
// until its commit the clickable area is wrong; a click is made only once the
// tool has not repainted for this long.
constexpr int kQuietMs = 300;

struct WindowResult {
    bool atShow = false;
    bool stripClick = false; // the swatch and weight buttons took effect
    bool afterColour = false;
    bool afterWeight = false;
    bool afterExpose = false;
    bool drag = false;
    bool tapStays = false; // a press and release on the strip leave the window where it is
    bool closed = false;
    bool repaintedBeforeShowCheck = false;
    QString note; // what stopped the run of this window early
};

QString yesNo(bool b)
{
    return b ? QStringLiteral("pass") : QStringLiteral("FAIL");
}

} // namespace

class TestMutterXwayland : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void backendChosenFromTheServer();
    void seeThroughAtShowAndAfterRepaints();
    void seeThroughAfterFocusLossAndDrag();

private:
    // Moves the pointer onto the tool's strip until Xwayland reports it
    // there: mutter now shows the window and routes the pointer to it.
    bool waitUntilPointerReaches(XWindow window, QPoint windowPos);
    std::optional<bool> seeThroughPasses(XWindow window);
    WindowResult runOneWindow();
    // rangeruler: a click through it, which gives the window beneath the
    // focus, then a drag of the middle-line thumb, then a click through it
    // again. Empty when both clicks passed, otherwise what failed.
    QString runOneRuler();

    std::unique_ptr<MutterSession> m_session;
};

void TestMutterXwayland::initTestCase()
{
    m_session = std::make_unique<MutterSession>();
    START_SESSION(*m_session, QStringLiteral(UNDERLAY_PATH));
}

void TestMutterXwayland::cleanupTestCase()
{
    m_session.reset();
}

bool TestMutterXwayland::waitUntilPointerReaches(XWindow window, QPoint windowPos)
{
    // Xwayland keeps the last place it saw the pointer; only a place it did
    // not hold before proves that mutter routed this motion to it.
    int step = 0;
    return waitForState([&] {
        const QPoint before = m_session->pointerPosition();
        QPoint target;
        do
            target = m_session->geometry(window).topLeft() + windowPos + QPoint(step++ % 4, 0);
        while (target == before);
        if (!m_session->movePointer(target))
            return false;
        return waitForState([&] { return m_session->pointerPosition() == target; }, kRetryWaitMs);
    });
}

std::optional<bool> TestMutterXwayland::seeThroughPasses(XWindow window)
{
    const QRect rect = m_session->geometry(window);
    if (rect.contains(kProbe))
        return std::nullopt;
    return m_session->clickReachesUnderlay(rect.topLeft() + kBelowLine, kProbe);
}

WindowResult TestMutterXwayland::runOneWindow()
{
    WindowResult r;
    QProcess tool;
    // Under GNOME the tool chooses Xwayland itself; chosen here as well, so
    // that this test measures Xwayland whatever that choice becomes.
    QProcessEnvironment environment = m_session->programEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    tool.setProcessEnvironment(environment);
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(GUIDELINE_PATH), {});
    if (!tool.waitForStarted(10000)) {
        r.note = QStringLiteral("did not start");
        return r;
    }
    const auto stopEarly = [&](const QString &why) {
        r.note = why;
        tool.kill();
        tool.waitForFinished(5000);
        return r;
    };

    XWindow window = 0;
    if (!waitForState([&] {
            window = m_session->clientWindowsOfPid(tool.processId()).value(0);
            return window && m_session->isBoundingShaped(window) && m_session->isManaged(window);
        }))
        return stopEarly(QStringLiteral("no managed shaped window"));
    m_session->watchDamage(window);
    // A click that reaches the underlay raises it; keep the tool above it,
    // as a user would from the desktop's window menu.
    m_session->setKeepAbove(window);
    if (!waitForState([&] { return m_session->netWmState(window).contains(QLatin1String("_NET_WM_STATE_ABOVE")); }))
        return stopEarly(QStringLiteral("mutter did not keep the window above"));
    if (!waitUntilPointerReaches(window, kStripSurface))
        return stopEarly(QStringLiteral("mutter never routed the pointer to the window"));

    const std::optional<bool> atShow = seeThroughPasses(window);
    if (!atShow)
        return stopEarly(QStringLiteral("the probe click did not reach the underlay"));
    r.atShow = *atShow;
    r.repaintedBeforeShowCheck = m_session->damaged();

    const QPoint origin = m_session->geometry(window).topLeft();
    struct Repaint {
        const char *name;
        std::function<void()> act;
        std::function<bool()> done;
        bool *result;
    };
    const Repaint repaints[] = {
        {"colour change", [&] { m_session->click(origin + kRedSwatch); },
         [&] { return m_session->windowPixel(window, kOnLine) == kRed; }, &r.afterColour},
        {"weight step", [&] { m_session->click(origin + kWeightButton); },
         [&] { return m_session->boundingShape(window).contains(kSecondLineRow); }, &r.afterWeight},
        {"expose", [&] { m_session->expose(window); }, [] { return true; }, &r.afterExpose},
    };
    for (const Repaint &repaint : repaints) {
        m_session->clearDamage();
        repaint.act();
        if (!m_session->waitForDamage() || !waitForState(repaint.done))
            return stopEarly(QStringLiteral("no repaint after the %1").arg(QLatin1String(repaint.name)));
        const std::optional<bool> passes = seeThroughPasses(window);
        if (!passes)
            return stopEarly(QStringLiteral("the probe click did not reach the underlay"));
        *repaint.result = *passes;
    }
    // Both buttons sit on the strip: their effects prove strip clicks reach
    // the tool.
    r.stripClick = true;

    // The drag: press on the bare strip, move, release; the window follows.
    m_session->drag(origin + kStripSurface, origin + kStripSurface + kDragBy, 5);
    r.drag = waitForState([&] { return m_session->geometry(window).topLeft() == origin + kDragBy; });
    if (!r.drag) {
        const QPoint at = m_session->geometry(window).topLeft() - origin;
        r.note = QStringLiteral("the drag moved the window by (%1, %2)").arg(at.x()).arg(at.y());
    }

    // A tap on the strip: the drag it begins ends with the release, and the
    // pointer moving on afterwards leaves the window alone.
    const QPoint dragged = m_session->geometry(window).topLeft();
    m_session->movePointer(dragged + kStripSurface);
    m_session->pressButton();
    m_session->releaseButton();
    m_session->movePointer(dragged + kStripSurface + kDragBy);
    r.tapStays = holdsFor([&] { return m_session->geometry(window).topLeft() == dragged; }, kTapSettleMs);
    if (!r.tapStays)
        return stopEarly(QStringLiteral("the window followed the pointer after a tap on the strip"));

    if (!waitUntilPointerReaches(window, kCloseButton))
        return stopEarly(QStringLiteral("the pointer did not reach the moved window"));
    m_session->pressButton();
    m_session->releaseButton();
    r.closed = tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    if (!r.closed)
        return stopEarly(QStringLiteral("the close button did not end the program"));
    return r;
}

void TestMutterXwayland::backendChosenFromTheServer()
{
    // The tool knows it is under mutter on Xwayland by what the server is,
    // whatever its outputs are called (mutter 48 names them after the
    // monitors), and holds each repaint for a new input shape only where
    // Xwayland does not pass the shape on itself (before 23.1, which has no
    // XWAYLAND extension).
    QProcess tool;
    QProcessEnvironment environment = m_session->programEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("overlay.windowsystem.debug=true;overlay.compositor.debug=true"));
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(GUIDELINE_PATH), {});
    QVERIFY(tool.waitForStarted(10000));
    QByteArray err;
    const bool reported = waitForState([&] {
        err += tool.readAllStandardError();
        return err.contains("shape kept across repaints") || tool.state() == QProcess::NotRunning;
    });
    tool.kill();
    tool.waitForFinished(5000);
    err += tool.readAllStandardError();
    const QString text = QString::fromLocal8Bit(err);
    QVERIFY2(reported && text.contains(QLatin1String("backend: X11 under mutter (Xwayland)")), qPrintable(text));
    const QString hold = m_session->xwaylandHasExtension() ? QStringLiteral("shape kept across repaints: false")
                                                           : QStringLiteral("shape kept across repaints: true");
    QVERIFY2(text.contains(hold), qPrintable(text));
}

void TestMutterXwayland::seeThroughAtShowAndAfterRepaints()
{
    QList<WindowResult> results;
    for (int i = 0; i < kWindows; ++i)
        results.append(runOneWindow());

    const auto count = [&](bool WindowResult::*field) {
        return std::count_if(results.cbegin(), results.cend(), [&](const WindowResult &r) { return r.*field; });
    };
    const QString summary
        = QStringLiteral("windows %1: see-through click reaches the underlay at show %2, after a colour change %3, "
                         "after a weight step %4, after an expose %5; strip clicks %6, drags %7, taps that left the "
                         "window in place %8, closes %9; "
                         "windows that repainted before the check at show %10")
              .arg(kWindows)
              .arg(count(&WindowResult::atShow))
              .arg(count(&WindowResult::afterColour))
              .arg(count(&WindowResult::afterWeight))
              .arg(count(&WindowResult::afterExpose))
              .arg(count(&WindowResult::stripClick))
              .arg(count(&WindowResult::drag))
              .arg(count(&WindowResult::tapStays))
              .arg(count(&WindowResult::closed))
              .arg(count(&WindowResult::repaintedBeforeShowCheck));
    qInfo("%s", qPrintable(summary));

    QStringList failures;
    for (qsizetype i = 0; i < results.size(); ++i) {
        const WindowResult &r = results[i];
        if (r.atShow && r.stripClick && r.afterColour && r.afterWeight && r.afterExpose && r.drag && r.tapStays
            && r.closed)
            continue;
        failures.append(QStringLiteral("window %1: at show %2, strip click %3, after colour %4, after weight %5, "
                                       "after expose %6, drag %7, tap %8, close %9%10")
                            .arg(i + 1)
                            .arg(yesNo(r.atShow), yesNo(r.stripClick), yesNo(r.afterColour), yesNo(r.afterWeight),
                                 yesNo(r.afterExpose), yesNo(r.drag), yesNo(r.tapStays), yesNo(r.closed),
                                 r.note.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(r.note)));
    }
    QVERIFY2(failures.isEmpty(), qPrintable(summary + QLatin1Char('\n') + failures.join(QLatin1Char('\n'))));
}

QString TestMutterXwayland::runOneRuler()
{
    QProcess tool;
    QProcessEnvironment environment = m_session->programEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    tool.setProcessEnvironment(environment);
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(RANGERULER_PATH), {});
    const auto end = [&](const QString &outcome) {
        tool.kill();
        tool.waitForFinished(5000);
        return outcome;
    };
    if (!tool.waitForStarted(10000))
        return QStringLiteral("did not start");
    XWindow window = 0;
    if (!waitForState([&] {
            window = m_session->clientWindowsOfPid(tool.processId()).value(0);
            return window && m_session->isBoundingShaped(window) && m_session->isManaged(window);
        }))
        return end(QStringLiteral("no managed shaped window"));
    m_session->watchDamage(window);
    const auto quiet = [&] {
        return waitForState([&] {
            m_session->clearDamage();
            return holdsFor([&] { return !m_session->damaged(); }, kQuietMs);
        });
    };
    m_session->setKeepAbove(window);
    if (!waitForState([&] { return m_session->netWmState(window).contains(QLatin1String("_NET_WM_STATE_ABOVE")); }))
        return end(QStringLiteral("mutter did not keep the window above"));
    const QPoint origin = m_session->geometry(window).topLeft();
    if (!quiet())
        return end(QStringLiteral("the tool never stopped repainting"));
    if (m_session->geometry(window).contains(kProbe) || m_session->boundingShape(window).contains(kRulerSeeThrough))
        return end(QStringLiteral("no room for the see-through check"));

    const std::optional<bool> first = m_session->clickReachesUnderlay(origin + kRulerSeeThrough, kProbe);
    if (!first)
        return end(QStringLiteral("the probe click did not reach the underlay"));

    // The drag: it must move the middle line, so the tool repaints.
    if (!waitUntilPointerReaches(window, kRulerThumb))
        return end(QStringLiteral("mutter never routed the pointer to the window"));
    const QRegion before = m_session->boundingShape(window);
    m_session->pressButton();
    for (int dy = 1; dy <= kThumbDrag; ++dy)
        m_session->movePointer(origin + kRulerThumb + QPoint(0, dy));
    m_session->releaseButton();
    if (!waitForState([&] { return m_session->boundingShape(window) != before; }))
        return end(QStringLiteral("the drag did not move the middle line"));
    if (m_session->boundingShape(window).contains(kRulerSeeThrough))
        return end(QStringLiteral("the middle line went onto the see-through check"));
    if (!quiet())
        return end(QStringLiteral("the tool never stopped repainting"));

    const std::optional<bool> second = m_session->clickReachesUnderlay(origin + kRulerSeeThrough, kProbe);
    if (!second)
        return end(QStringLiteral("the probe click did not reach the underlay"));
    if (*first && *second)
        return end({});
    return end(QStringLiteral("see-through click before the drag %1, after it %2").arg(yesNo(*first), yesNo(*second)));
}

// After a click through the tool the focus is on the window beneath, and
// mutter can leave the tool's questions unanswered for seconds; the
// repaints that follow must still keep the shape in force.
void TestMutterXwayland::seeThroughAfterFocusLossAndDrag()
{
    QStringList failures;
    for (int i = 0; i < kRulerWindows; ++i) {
        const QString outcome = runOneRuler();
        if (!outcome.isEmpty())
            failures.append(QStringLiteral("window %1: %2").arg(i + 1).arg(outcome));
    }
    qInfo("rangeruler windows %d: both see-through clicks passed in %lld", kRulerWindows,
          static_cast<long long>(kRulerWindows - failures.size()));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestMutterXwayland)
#include "tst_mutter_xwayland.moc"
