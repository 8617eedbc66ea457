// bench_latency: from an input on the X server to the window's new shape on
// the server, for rangeruler (a click on the middle-line scroll bar's arrows),
// slopeline (Down and Up keys on its track bar) and the bare reference window
// (its keys, and its clicks with --reshape-on-click), all on one Xvfb with no
// window manager, measured in interleaved rounds. Then a fast drag of
// rangeruler's height thumb from 189 to 500, checking that every position
// the scroll bar reported reached the server with its outline.
//
//     bench_latency [rounds]

#include "benchcommon.h"
#include "benchstart.h"
#include "rangerulerlayout.h"
#include "xharness.h"
#include "xprobe.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

using bench::WindowEvent;
using bench::XProbe;
using std::chrono::milliseconds;

constexpr int kDefaultRounds = 15;
constexpr int kSamplesPerRound = 10;
constexpr int kWarmUpSamples = 6;
// Quiet time around each input, so every sample starts from an idle program.
constexpr milliseconds kGap(15);
constexpr milliseconds kShapeTimeout(2000);

constexpr double kTargetRatio = 1.3;

// Window-relative points. rangeruler's middle-line scroll bar: the middle
// of its narrow form, which its wide form covers too; its arrows are its
// top and bottom ends.
constexpr int kMiddleBarX = rangeruler::kLayout.scrollBar2NarrowLeft + rangeruler::kLayout.narrowWidth / 2;
constexpr int kMiddleBarTop = rangeruler::kLayout.scrollBar2.y;
constexpr int kMiddleBarBottom = rangeruler::kLayout.scrollBar2.y + rangeruler::kLayout.scrollBar2.h - 1;
constexpr QPoint kRangeDownArrow{kMiddleBarX, kMiddleBarBottom - 4};
constexpr QPoint kRangeUpArrow{kMiddleBarX, kMiddleBarTop + 4};
// On the bare window's strip.
constexpr QPoint kBareStripA{20, 30};
constexpr QPoint kBareStripB{20, 50};
// rangeruler's height scroll bar, where its wide and narrow forms overlap,
// with its thumb at the top of the trough at 189, just below the up arrow.
constexpr int kHeightBarX = rangeruler::kLayout.scrollBar1NarrowLeft + 3;
constexpr int kHeightThumbY = 24;
constexpr int kDragTravel = 90; // well past the trough's end
constexpr milliseconds kDragStepPause(6);
constexpr int kMaxHeight = rangeruler::kLayout.maxHeight;
// Where the pointer rests while keys are timed: over no window.
constexpr QPoint kNeutralPointer{1000, 750};

enum class Input { Key, Click };

struct Subject {
    QString name;
    Input input = Input::Key;
    std::unique_ptr<e2e::App> app;
    e2e::XWindow window = 0;
    QPoint origin;
    // Two inputs used in turn, so that every one changes the shape.
    unsigned long keys[2] = {0, 0};
    QPoint points[2];
    std::vector<double> samplesMs;
    int extraShapes = 0; // shape changes beyond the one each input causes
    int timeouts = 0;
};

Subject keySubject(const QString &name, unsigned long first, unsigned long second)
{
    Subject s;
    s.name = name;
    s.input = Input::Key;
    s.keys[0] = first;
    s.keys[1] = second;
    return s;
}

Subject clickSubject(const QString &name, QPoint first, QPoint second)
{
    Subject s;
    s.name = name;
    s.input = Input::Click;
    s.points[0] = first;
    s.points[1] = second;
    return s;
}

void pause(milliseconds ms)
{
    std::this_thread::sleep_for(ms);
}

// One input and the time until the window's next shape change; negative on
// timeout.
double sample(XProbe &probe, Subject &s, int k)
{
    const int which = k % 2;
    if (s.input == Input::Click) {
        const QPoint at = s.origin + s.points[which];
        probe.movePointer(at.x(), at.y());
        probe.sync();
        pause(kGap);
    }
    probe.sync();
    probe.discardEvents();

    const auto start = bench::Clock::now();
    if (s.input == Input::Key)
        probe.keyDown(s.keys[which]);
    else
        probe.buttonDown();
    const auto shape = probe.waitFor(s.window, WindowEvent::Kind::Shape, kShapeTimeout);
    const double ms = shape ? std::chrono::duration<double, std::milli>(shape->at - start).count() : -1.0;

    if (s.input == Input::Key)
        probe.keyUp(s.keys[which]);
    else
        probe.buttonUp();
    pause(kGap);
    probe.sync();
    for (const WindowEvent &e : probe.takeEvents())
        s.extraShapes += e.window == s.window && e.kind == WindowEvent::Kind::Shape ? 1 : 0;
    return ms;
}

// Gives the subject the keyboard focus (and so activation) before its
// samples, so that no activation work falls into a timed input.
void prepare(XProbe &probe, Subject &s)
{
    probe.focus(s.window);
    const QPoint rest = s.input == Input::Click ? s.origin + s.points[0] : kNeutralPointer;
    probe.movePointer(rest.x(), rest.y());
    probe.sync();
    pause(milliseconds(60));
    probe.discardEvents();
}

bool launch(e2e::XServer &server, Subject &s, const QString &program, const QStringList &args)
{
    s.app = std::make_unique<e2e::App>(server, program, args);
    if (!s.app->start()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(s.name), qPrintable(s.app->errorString()));
        return false;
    }
    s.window = s.app->waitForWindow();
    if (s.window == 0) {
        std::fprintf(stderr, "%s: no shaped window appeared\n", qPrintable(s.name));
        return false;
    }
    s.origin = server.rootPosition(s.window);
    return true;
}

struct DragResult {
    int reported = 0; // distinct heights the window took
    int shapes = 0;   // shape changes seen
    int unshaped = 0; // heights taken with no outline of that height
    int finalHeight = 0;
    int finalShapeHeight = 0;
};

DragResult dragHeightThumb(e2e::XServer &server, XProbe &probe, Subject &ruler)
{
    prepare(probe, ruler);
    const QPoint from = ruler.origin + QPoint(kHeightBarX, kHeightThumbY);
    probe.movePointer(from.x(), from.y());
    probe.sync();
    pause(kGap);
    probe.discardEvents();
    probe.buttonDown();
    for (int dy = 1; dy <= kDragTravel; ++dy) {
        probe.movePointer(from.x(), from.y() + dy);
        pause(kDragStepPause);
    }
    probe.buttonUp();
    // Until the program has worked off every motion.
    std::deque<WindowEvent> events;
    for (int quiet = 0; quiet < 10;) {
        pause(milliseconds(50));
        probe.sync();
        std::deque<WindowEvent> more = probe.takeEvents();
        quiet = more.empty() ? quiet + 1 : 0;
        events.insert(events.end(), more.begin(), more.end());
    }

    DragResult r;
    std::set<int> heights;
    std::set<int> shapeHeights;
    for (const WindowEvent &e : events) {
        if (e.window != ruler.window)
            continue;
        if (e.kind == WindowEvent::Kind::Configure) {
            heights.insert(e.height);
        } else {
            ++r.shapes;
            shapeHeights.insert(e.y + e.height);
            r.finalShapeHeight = e.y + e.height;
        }
    }
    r.reported = static_cast<int>(heights.size());
    for (int h : heights)
        r.unshaped += shapeHeights.count(h) == 0 ? 1 : 0;
    r.finalHeight = server.geometry(ruler.window).height();
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    bench::DriverStart start("bench_latency", argc, argv, kDefaultRounds);
    if (!start.start())
        return 1;
    const int rounds = start.rounds();
    e2e::XServer &server = start.server();
    XProbe &probe = start.probe();

    Subject bareKey = keySubject(QStringLiteral("barewindow, Up/Down key"), XK_Up, XK_Down);
    Subject sloped = keySubject(QStringLiteral("slopeline, Down/Up key on TrackBar1"), XK_Down, XK_Up);
    Subject bareClick = clickSubject(QStringLiteral("barewindow, click on the strip"), kBareStripA, kBareStripB);
    Subject ruler
        = clickSubject(QStringLiteral("rangeruler, click on ScrollBar2 arrows"), kRangeDownArrow, kRangeUpArrow);

    // Started bottom to top: none of the points used lies on a window above.
    if (!launch(server, sloped, QStringLiteral(SLOPELINE_PATH), {})
        || !launch(server, bareKey, QStringLiteral(BAREWINDOW_PATH), {QStringLiteral("--reshape-on-click")})
        || !launch(server, ruler, QStringLiteral(RANGERULER_PATH), {}))
        return 1;
    // One bare window serves both inputs; its keys move it up and down by
    // one pixel in turn, so it is back in place after every round.
    bareClick.window = bareKey.window;
    bareClick.origin = bareKey.origin;
    for (const Subject *s : {&bareKey, &sloped, &ruler})
        probe.watch(s->window);

    const std::vector<Subject *> subjects = {&bareKey, &sloped, &bareClick, &ruler};
    std::printf("\n== bench_latency: input to new shape on the server (%d rounds of %d) ==\n", rounds,
                kSamplesPerRound);
    for (Subject *s : subjects) {
        prepare(probe, *s);
        for (int k = 0; k < kWarmUpSamples; ++k) {
            if (sample(probe, *s, k) < 0) {
                std::fprintf(stderr, "bench_latency: %s: no shape change after the input\n", qPrintable(s->name));
                return 1;
            }
        }
        s->extraShapes = 0;
    }
    for (int r = 0; r < rounds; ++r) {
        for (Subject *s : subjects) {
            prepare(probe, *s);
            for (int k = 0; k < kSamplesPerRound; ++k) {
                const double ms = sample(probe, *s, k);
                if (ms < 0)
                    ++s->timeouts;
                else
                    s->samplesMs.push_back(ms);
            }
        }
    }

    for (Subject *s : subjects) {
        std::printf("  %-40s median %.3f ms  p10 %.3f  p90 %.3f  (%zu samples, %d timeouts, %d extra shapes)\n",
                    qPrintable(s->name), bench::median(s->samplesMs), bench::percentile(s->samplesMs, 0.1),
                    bench::percentile(s->samplesMs, 0.9), s->samplesMs.size(), s->timeouts, s->extraShapes);
    }
    const double bareKeyMs = bench::median(bareKey.samplesMs);
    const double bareClickMs = bench::median(bareClick.samplesMs);
    const double slopeMs = bench::median(sloped.samplesMs);
    const double rulerMs = bench::median(ruler.samplesMs);
    const std::string name = "latency";
    const std::string target = "<= " + bench::fixed(kTargetRatio, 2) + "x";
    bench::info(name, "barewindow key -> shape (reference)", bench::fixed(bareKeyMs, 3) + " ms");
    bench::info(name, "barewindow click -> shape (reference)", bench::fixed(bareClickMs, 3) + " ms");
    bench::info(name, "slopeline key -> shape", bench::fixed(slopeMs, 3) + " ms");
    bench::info(name, "rangeruler click -> shape", bench::fixed(rulerMs, 3) + " ms");
    bench::summary(name, "slopeline key / barewindow key", bench::fixed(slopeMs / bareKeyMs, 2) + "x", target,
                   slopeMs / bareKeyMs <= kTargetRatio && sloped.timeouts == 0);
    bench::summary(name, "rangeruler click / barewindow click", bench::fixed(rulerMs / bareClickMs, 2) + "x", target,
                   rulerMs / bareClickMs <= kTargetRatio && ruler.timeouts == 0);
    bench::info(name, "rangeruler click / barewindow key", bench::fixed(rulerMs / bareKeyMs, 2) + "x");
    bench::summary(
        name, "one shape change per input (all four)",
        std::to_string(bareKey.extraShapes + sloped.extraShapes + bareClick.extraShapes + ruler.extraShapes) + " extra",
        "0 extra", bareKey.extraShapes + sloped.extraShapes + bareClick.extraShapes + ruler.extraShapes == 0);

    // The drag runs last: it changes rangeruler's height for good.
    std::printf("\n== bench_latency: rangeruler height thumb dragged from 189 to %d ==\n", kMaxHeight);
    const DragResult d = dragHeightThumb(server, probe, ruler);
    std::printf("  heights reported: %d, shape changes: %d, heights with no outline of theirs: %d\n", d.reported,
                d.shapes, d.unshaped);
    std::printf("  final window height %d, final outline height %d\n", d.finalHeight, d.finalShapeHeight);
    const bool dragOk = d.finalHeight == kMaxHeight && d.finalShapeHeight == kMaxHeight && d.unshaped == 0
        && d.shapes >= d.reported && d.reported > 1;
    bench::summary(name, "drag 189 -> 500: every reported height got its outline",
                   std::to_string(d.reported) + " heights, " + std::to_string(d.shapes) + " shapes, end "
                       + std::to_string(d.finalHeight) + "/" + std::to_string(d.finalShapeHeight),
                   "end 500/500, none missing", dragOk);
    return 0;
}
