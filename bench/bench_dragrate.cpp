// bench_dragrate: how often rangeruler repaints while its middle-line
// scroll-bar thumb is dragged with steady pointer motion, under a headless
// mutter (the tool on its Xwayland, input through mutter's RemoteDesktop
// interface) against the same drag on a plain Xvfb with no compositor, in
// interleaved rounds. Under mutter every repaint waits for a change of the
// input shape that mutter has handled, and for the last repaint's commit;
// this shows what that leaves of the display's rate. Repaints are counted
// with the DAMAGE extension on the tool's window; after each drag under
// mutter a click on a see-through pixel must still reach the window beneath.
//
//     bench_dragrate [rounds]

#include "benchcommon.h"
#include "benchstart.h"
#include "muttersession.h"
#include "rangerulerlayout.h"
#include "xharness.h"
#include "xprobe.h"

#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/shape.h>

namespace {

using std::chrono::milliseconds;

constexpr int kDefaultRounds = 3;

// The drag: one pixel per motion event at a common mouse report rate, the
// thumb going down and back up the trough for about two seconds.
constexpr milliseconds kStep(8);
constexpr int kTravel = 25;
constexpr int kLegs = 10; // down and up five times: 250 motions
// The middle-line scroll bar's thumb at value 0 (the line at the top), where
// its wide and narrow forms overlap; every pixel of travel changes its value.
constexpr QPoint kThumb{rangeruler::kLayout.scrollBar2NarrowLeft + rangeruler::kLayout.narrowWidth / 2, 24};
// On the striped strip picture and on no control: a press and release there
// activates the window and leaves it where it is.
constexpr QPoint kStripPicture{2, 150};
// Off every tool window, for the see-through check's second click.
constexpr QPoint kProbe{10, 10};
// A see-through pixel of the ruler, well away from each line wherever the
// middle one ends.
constexpr QPoint kSeeThrough{400, 140};
constexpr int kClicksAfterDrag = 2;
// Damage reported this close together comes from one repaint: a repaint
// sends its rectangles in one go, and no display repaints every 2 ms.
constexpr unsigned long kSameRepaintMs = 2;

struct DragFigures {
    int repaints = 0;     // during the drag
    int outlines = 0;     // bounding-shape changes: positions the line took
    int inputShapes = 0;  // input-shape changes (the refreshes under mutter)
    double seconds = 0;   // the drag's length
    int clickThrough = 0; // see-through clicks that passed after the drag
    int clickTries = 0;
    std::string clicks; // each click's outcome, in turn

    double rate() const { return seconds > 0 ? repaints / seconds : 0; }
};

// The tool's window as the X server reports changes to it.
class WindowWatch
{
public:
    WindowWatch(const QString &displayName, e2e::XWindow window)
        : m_connection(displayName)
        , m_window(window)
    {
        Display *d = m_connection.display();
        int error = 0;
        if (!d || !XDamageQueryExtension(d, &m_damageBase, &error) || !XShapeQueryExtension(d, &m_shapeBase, &error))
            return;
        m_damage = XDamageCreate(d, window, XDamageReportRawRectangles);
        XShapeSelectInput(d, window, ShapeNotifyMask);
        XSync(d, False);
        m_ok = true;
    }
    ~WindowWatch()
    {
        if (m_damage)
            XDamageDestroy(m_connection.display(), m_damage);
    }
    WindowWatch(const WindowWatch &) = delete;
    WindowWatch &operator=(const WindowWatch &) = delete;

    bool ok() const { return m_ok; }

    // Forgets everything reported so far.
    void reset()
    {
        XSync(m_connection.display(), False);
        read();
        m_figures = {};
        m_seenDamage = false;
    }
    void read()
    {
        Display *d = m_connection.display();
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == m_damageBase + XDamageNotify) {
                const auto *damage = reinterpret_cast<const XDamageNotifyEvent *>(&e);
                if (!m_seenDamage || damage->timestamp - m_lastDamage >= kSameRepaintMs)
                    ++m_figures.repaints;
                m_lastDamage = damage->timestamp;
                m_seenDamage = true;
            } else if (e.type == m_shapeBase + ShapeNotify) {
                const auto *shape = reinterpret_cast<const XShapeEvent *>(&e);
                if (shape->window != m_window)
                    continue;
                if (shape->kind == ShapeBounding)
                    ++m_figures.outlines;
                else if (shape->kind == ShapeInput)
                    ++m_figures.inputShapes;
            }
        }
    }
    const DragFigures &figures() const { return m_figures; }

private:
    e2e::XConnection m_connection;
    e2e::XWindow m_window;
    int m_damageBase = 0;
    int m_shapeBase = 0;
    Damage m_damage = 0;
    bool m_ok = false;
    DragFigures m_figures;
    bool m_seenDamage = false;
    Time m_lastDamage = 0;
};

// Pointer input in the server's own terms: root coordinates.
struct Pointer {
    std::function<void(QPoint)> move;
    std::function<void()> press;
    std::function<void()> release;
    std::function<void()> settle; // until the server has taken what was sent
    // Until the programs on the server see the pointer at `at`.
    std::function<bool(QPoint at)> reach;
};

void pause(milliseconds ms)
{
    std::this_thread::sleep_for(ms);
}

// Presses on the thumb, drags it down and up with steady motion, releases.
// The repaints counted are those reported before the release.
DragFigures drag(WindowWatch &watch, const Pointer &pointer, QPoint origin)
{
    const QPoint from = origin + kThumb;
    if (!pointer.reach(from))
        return {};
    pause(milliseconds(100));
    pointer.press();
    pointer.settle();
    pause(milliseconds(100));
    watch.reset();

    const auto start = bench::Clock::now();
    auto next = start;
    int dy = 0;
    for (int leg = 0; leg < kLegs; ++leg) {
        const int direction = leg % 2 == 0 ? 1 : -1;
        for (int i = 0; i < kTravel; ++i) {
            next += kStep;
            dy += direction;
            pointer.move(from + QPoint(0, dy));
            watch.read();
            std::this_thread::sleep_until(next);
        }
    }
    pointer.settle();
    watch.read();
    DragFigures figures = watch.figures();
    figures.seconds = bench::nsSince(start) / 1e9;
    pointer.release();
    pointer.settle();
    pause(milliseconds(300));
    return figures;
}

QString launchError(const char *where, const QString &what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(where), what);
}

void printDrag(const char *where, int round, const DragFigures &f)
{
    std::printf("  %-6s round %d: %4d repaints in %.2f s = %5.1f /s  (%d line positions, %d input-shape changes", where,
                round, f.repaints, f.seconds, f.rate(), f.outlines, f.inputShapes);
    if (f.clickTries)
        std::printf(", see-through clicks after the drag: %s", f.clicks.c_str());
    std::printf(")\n");
}

double medianRate(const std::vector<DragFigures> &drags)
{
    std::vector<double> rates;
    rates.reserve(drags.size());
    for (const DragFigures &f : drags)
        rates.push_back(f.rate());
    return bench::median(rates);
}

} // namespace

int main(int argc, char *argv[])
{
    bench::DriverStart start("bench_dragrate", argc, argv, kDefaultRounds);
    if (!start.start())
        return 1;
    const int rounds = start.rounds();

    // --- plain Xvfb -----------------------------------------------------------
    e2e::XServer &server = start.server();
    bench::XProbe &probe = start.probe();
    e2e::App plainTool(server, QStringLiteral(RANGERULER_PATH));
    if (!plainTool.start()) {
        std::fprintf(stderr, "bench_dragrate: %s\n", qPrintable(launchError("Xvfb", plainTool.errorString())));
        return 1;
    }
    const e2e::XWindow plainWindow = plainTool.waitForWindow();
    if (!plainWindow) {
        std::fprintf(stderr, "bench_dragrate: no rangeruler window on Xvfb\n");
        return 1;
    }
    const QPoint plainOrigin = server.rootPosition(plainWindow);
    probe.focus(plainWindow);
    WindowWatch plainWatch(server.displayName(), plainWindow);
    const Pointer plainPointer{[&](QPoint at) { probe.movePointer(at.x(), at.y()); }, [&] { probe.buttonDown(); },
                               [&] { probe.buttonUp(); }, [&] { probe.sync(); },
                               [&](QPoint at) {
                                   probe.movePointer(at.x(), at.y());
                                   probe.sync();
                                   return true;
                               }};

    // --- headless mutter --------------------------------------------------------
    e2e::MutterSession session;
    const QString sessionError = session.start(QStringLiteral(UNDERLAY_PATH));
    if (!sessionError.isEmpty()) {
        std::fprintf(stderr, "bench_dragrate: %s\n", qPrintable(sessionError));
        // Not installed here: nothing to measure, and nothing broken.
        return sessionError.startsWith(QLatin1String(e2e::kSkipPrefix)) ? 0 : 1;
    }
    QProcess mutterTool;
    QProcessEnvironment environment = session.programEnvironment();
    // The platform the tool chooses under GNOME itself; set so that this
    // measures Xwayland whatever that choice becomes.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    mutterTool.setProcessEnvironment(environment);
    mutterTool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mutterTool.start(QStringLiteral(RANGERULER_PATH), {});
    e2e::XWindow mutterWindow = 0;
    if (!mutterTool.waitForStarted(10000) || !e2e::waitForState([&] {
            mutterWindow = session.clientWindowsOfPid(mutterTool.processId()).value(0);
            return mutterWindow && session.isBoundingShaped(mutterWindow) && session.isManaged(mutterWindow);
        })) {
        std::fprintf(stderr, "bench_dragrate: no managed rangeruler window under mutter\n%s\n",
                     qPrintable(session.log()));
        return 1;
    }
    // A click that reaches the window beneath raises it; keep the tool above
    // it, as a user would from the window menu.
    session.setKeepAbove(mutterWindow);
    const QPoint mutterOrigin = session.geometry(mutterWindow).topLeft();
    // mutter routes the pointer to a window only once motion crosses it:
    // move about the place until Xwayland has seen the pointer there.
    const auto reach = [&](QPoint target) {
        return e2e::waitForState([&] {
            session.movePointer(target + QPoint(1, 0));
            session.movePointer(target);
            return e2e::waitForState([&] { return session.pointerPosition() == target; }, 200);
        });
    };
    if (!reach(mutterOrigin + kStripPicture)) {
        std::fprintf(stderr, "bench_dragrate: mutter never routed the pointer to the tool\n");
        return 1;
    }
    session.pressButton();
    session.releaseButton();
    WindowWatch mutterWatch(session.programEnvironment().value(QStringLiteral("DISPLAY")), mutterWindow);
    const Pointer mutterPointer{[&](QPoint at) { session.movePointer(at); }, [&] { session.pressButton(); },
                                [&] { session.releaseButton(); },
                                // Each call returns once mutter has taken it.
                                [] {}, reach};
    if (!plainWatch.ok() || !mutterWatch.ok()) {
        std::fprintf(stderr, "bench_dragrate: no DAMAGE or SHAPE extension\n");
        return 1;
    }

    std::printf("\n== bench_dragrate: rangeruler middle-line thumb, %d motions every %lld ms (%d rounds) ==\n",
                kLegs * kTravel, static_cast<long long>(kStep.count()), rounds);
    std::vector<DragFigures> plain;
    std::vector<DragFigures> mutter;
    for (int r = 1; r <= rounds; ++r) {
        plain.push_back(drag(plainWatch, plainPointer, plainOrigin));
        printDrag("Xvfb", r, plain.back());
        DragFigures m = drag(mutterWatch, mutterPointer, mutterOrigin);
        if (m.outlines == 0) {
            // Now and then a press under mutter misses the thumb (seen on
            // the first drag of a run): one more try.
            std::printf("  mutter round %d: the drag did not take, once more\n", r);
            m = drag(mutterWatch, mutterPointer, mutterOrigin);
        }
        const QPoint at = session.geometry(mutterWindow).topLeft() + kSeeThrough;
        // The first click gives the window beneath the focus, and the tool
        // repaints as it loses it; the second comes after that repaint.
        for (int k = 0; k < kClicksAfterDrag && !session.boundingShape(mutterWindow).contains(kSeeThrough); ++k) {
            const bool passed = session.clickReachesUnderlay(at, kProbe).value_or(false);
            ++m.clickTries;
            m.clickThrough += passed ? 1 : 0;
            m.clicks += std::string(m.clicks.empty() ? "" : ", ") + (passed ? "pass" : "FAIL");
            pause(milliseconds(500));
        }
        mutter.push_back(m);
        printDrag("mutter", r, mutter.back());
    }

    const auto all = [](const std::vector<DragFigures> &drags, int DragFigures::*field) {
        int n = 0;
        for (const DragFigures &f : drags)
            n += f.*field;
        return n;
    };
    const double plainRate = medianRate(plain);
    const double mutterRate = medianRate(mutter);
    const auto everyDragMoved = [](const std::vector<DragFigures> &drags) {
        return std::all_of(drags.cbegin(), drags.cend(), [](const DragFigures &f) { return f.outlines > 0; });
    };
    const bool moved = everyDragMoved(plain) && everyDragMoved(mutter);
    if (!moved)
        std::fprintf(stderr, "bench_dragrate: a drag did not move the line; the press missed the thumb\n");
    const std::string name = "dragrate";
    bench::info(name, "drag repaints/s, Xvfb (no compositor)", bench::fixed(plainRate, 1));
    bench::info(name, "drag repaints/s, mutter", bench::fixed(mutterRate, 1));
    const int tries = all(mutter, &DragFigures::clickTries);
    const int passed = all(mutter, &DragFigures::clickThrough);
    bench::summary(name, "see-through clicks after a drag under mutter",
                   std::to_string(passed) + " of " + std::to_string(tries), "all", passed == tries && tries > 0);
    mutterTool.kill();
    mutterTool.waitForFinished(5000);
    return moved ? 0 : 1;
}
