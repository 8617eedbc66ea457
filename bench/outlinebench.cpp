#include "outlinebench.h"

#include "benchcommon.h"
#include "xharness.h"
#include "xprobe.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace bench {

namespace {

constexpr int kRepeats = 9;
constexpr auto kPureBatch = std::chrono::milliseconds(40);
constexpr int kOpsPerRepeat = 200;
constexpr int kBackToBack = 20;
constexpr int kCounted = 200;
constexpr int kWarmUp = 50;
constexpr int kUnderGrab = 20;
constexpr int kControls = 3;
// How long the probe holds the server: far longer than any rebuild takes.
constexpr auto kGrabHold = std::chrono::milliseconds(500);

xcb_connection_t *qtConnection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

void roundTrip(xcb_connection_t *c)
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// Lets the program and the server catch up between timed calls: pending
// paints and events are handled, and every request sent has been processed.
void settle(xcb_connection_t *c)
{
    QCoreApplication::processEvents();
    roundTrip(c);
    QCoreApplication::processEvents();
}

// The sequence number of a request that does nothing, sent now: the requests
// sent between two of them are the difference less one.
unsigned int marker(xcb_connection_t *c)
{
    return xcb_no_operation(c).sequence;
}

// Times calls one by one, `prepare` untimed between them: the median over
// `kOpsPerRepeat` calls, and the median of that over the repeats. With
// `settleEvery` 1 each call starts on a settled program and server, as when
// reports come one at a time from the user (a thread woken from sleep, cold
// caches); with a larger value calls come back to back, as in a fast drag,
// and the server is let catch up only every so many calls.
template <typename Prepare, typename Op>
Timing timeCalls(xcb_connection_t *c, int settleEvery, Prepare &&prepare, Op &&op)
{
    std::vector<double> medians;
    int i = 0;
    for (int r = 0; r < kRepeats; ++r) {
        std::vector<double> ns;
        ns.reserve(kOpsPerRepeat);
        for (int k = 0; k < kOpsPerRepeat; ++k, ++i) {
            prepare(i);
            if (k % settleEvery == 0)
                settle(c);
            const auto start = Clock::now();
            op(i);
            ns.push_back(nsSince(start));
        }
        medians.push_back(median(ns));
    }
    settle(c);
    return {median(medians), *std::min_element(medians.begin(), medians.end()),
            *std::max_element(medians.begin(), medians.end())};
}

struct RequestCount {
    double requestsPerCall = 0;
    double shapesPerCall = 0;      // bounding shape
    double inputShapesPerCall = 0; // input shape
};

// Requests per call from the connection's sequence numbers, and the server's
// own account of how often each of the window's two shapes changed.
template <typename Prepare, typename Op>
RequestCount countRequests(xcb_connection_t *c, XProbe &probe, XWindow window, Prepare &&prepare, Op &&op)
{
    settle(c);
    // After Qt's round trip the server has queued every event of ours; our
    // own round trip then brings them in ahead of its reply.
    probe.sync();
    probe.discardEvents();
    long requests = 0;
    for (int i = 0; i < kCounted; ++i) {
        prepare(i);
        const unsigned int before = marker(c);
        op(i);
        requests += static_cast<long>(marker(c) - before - 1);
    }
    settle(c);
    probe.sync();
    int shapes = 0;
    int inputShapes = 0;
    for (const WindowEvent &e : probe.takeEvents()) {
        if (e.window != window)
            continue;
        shapes += e.kind == WindowEvent::Kind::Shape ? 1 : 0;
        inputShapes += e.kind == WindowEvent::Kind::InputShape ? 1 : 0;
    }
    return {static_cast<double>(requests) / kCounted, static_cast<double>(shapes) / kCounted,
            static_cast<double>(inputShapes) / kCounted};
}

// Calls that finish while another client holds the server: a call that
// waited for any reply would only return once the grab ends, which happens
// either when the call has returned or after kGrabHold.
template <typename Prepare, typename Op>
int callsDoneUnderGrab(xcb_connection_t *c, XProbe &probe, int calls, Prepare &&prepare, Op &&op)
{
    settle(c);
    int done = 0;
    for (int i = 0; i < calls; ++i) {
        prepare(i);
        settle(c);
        std::mutex mutex;
        std::condition_variable returned;
        bool finished = false;
        probe.grabServer();
        const auto grabbed = Clock::now();
        std::thread release([&] {
            std::unique_lock lock(mutex);
            returned.wait_for(lock, kGrabHold, [&] { return finished; });
            probe.ungrabServer();
        });
        op(i);
        const bool quick = Clock::now() - grabbed < kGrabHold;
        {
            const std::lock_guard lock(mutex);
            finished = true;
        }
        returned.notify_one();
        release.join();
        done += quick ? 1 : 0;
    }
    settle(c);
    return done;
}

} // namespace

int runOutlineBench(e2e::XServer &server, const OutlineCase &oc)
{
    std::printf("\n== bench_outline: %s ==\n", oc.tool.c_str());
    oc.window->show();
    if (!QTest::qWaitForWindowExposed(oc.window)) {
        std::fprintf(stderr, "%s: the window was never exposed\n", oc.tool.c_str());
        return 1;
    }
    xcb_connection_t *c = qtConnection();
    if (c == nullptr) {
        std::fprintf(stderr, "%s: not on the xcb platform\n", oc.tool.c_str());
        return 1;
    }
    const XWindow window = oc.window->windowHandle()->winId();
    XProbe probe(server.displayName().toStdString());
    if (!probe.ok()) {
        std::fprintf(stderr, "%s: cannot open the probe connection\n", oc.tool.c_str());
        return 1;
    }
    probe.watch(window);

    const auto build = [&oc](int) { oc.build(); };
    const auto noPrepare = [](int) {};
    for (int i = 0; i < kWarmUp; ++i) {
        oc.pure(i);
        oc.prepare(i);
        oc.build();
        oc.report(i);
    }
    settle(c);

    const Timing pure = timeOpsFor(kRepeats, kPureBatch, oc.pure);
    printTiming(oc.pureLabel, pure);
    const Timing builtHot = timeCalls(c, kBackToBack, oc.prepare, build);
    printTiming(oc.buildLabel + ", back to back", builtHot);
    const Timing built = timeCalls(c, 1, oc.prepare, build);
    printTiming(oc.buildLabel + ", one at a time", built);
    const Timing reportedHot = timeCalls(c, kBackToBack, noPrepare, oc.report);
    printTiming(oc.reportLabel + ", back to back", reportedHot);
    const Timing reported = timeCalls(c, 1, noPrepare, oc.report);
    printTiming(oc.reportLabel + ", one at a time", reported);
    const Timing trip = timeOps(kRepeats, 1000, [c](int) { roundTrip(c); });
    printTiming("one X round trip (GetInputFocus and its reply)", trip);

    const RequestCount buildCount = countRequests(c, probe, window, oc.prepare, build);
    const RequestCount reportCount = countRequests(c, probe, window, noPrepare, oc.report);
    const int buildsUnderGrab = callsDoneUnderGrab(c, probe, kUnderGrab, oc.prepare, build);
    const int reportsUnderGrab = callsDoneUnderGrab(c, probe, kUnderGrab, noPrepare, oc.report);
    // The control: a call with one round trip must be caught by the grab.
    const int controlsUnderGrab = callsDoneUnderGrab(c, probe, kControls, noPrepare, [c](int) { roundTrip(c); });
    std::printf("  outline build: %.3f X requests, %.3f bounding and %.3f input shape changes per call; %d of "
                "%d done during a server grab\n",
                buildCount.requestsPerCall, buildCount.shapesPerCall, buildCount.inputShapesPerCall, buildsUnderGrab,
                kUnderGrab);
    std::printf("  whole report:  %.3f X requests, %.3f bounding and %.3f input shape changes per call; %d of "
                "%d done during a server grab\n",
                reportCount.requestsPerCall, reportCount.shapesPerCall, reportCount.inputShapesPerCall,
                reportsUnderGrab, kUnderGrab);
    std::printf("  control, one round trip: %d of %d done during a server grab (must be 0)\n", controlsUnderGrab,
                kControls);
    std::printf("  build / round trip %.2f, report / round trip %.2f\n", built.medianNs / trip.medianNs,
                reported.medianNs / trip.medianNs);
    oc.prepare(0);
    oc.build();
    const int rects = oc.window->mask().rectCount();
    std::printf("  the outline built holds %d rectangles\n", rects);

    const std::string name = "outline";
    const std::string t = oc.tool + ": ";
    info(name, t + oc.pureLabel, formatNs(pure.medianNs));
    info(name, t + oc.buildLabel + ", back to back", formatNs(builtHot.medianNs));
    info(name, t + oc.buildLabel + ", one at a time", formatNs(built.medianNs));
    info(name, t + oc.reportLabel + ", back to back", formatNs(reportedHot.medianNs));
    info(name, t + oc.reportLabel + ", one at a time", formatNs(reported.medianNs));
    info(name, t + "time of build / one round trip",
         fixed(built.medianNs / trip.medianNs, 2) + "x (round trip " + formatNs(trip.medianNs) + ")");
    info(name, t + "time of report / one round trip", fixed(reported.medianNs / trip.medianNs, 2) + "x");
    // Two SHAPE requests: the bounding shape and the input shape.
    summary(name, t + "X requests per outline build", fixed(buildCount.requestsPerCall, 3), "= 2",
            buildCount.requestsPerCall == 2.0);
    summary(name, t + "bounding shape changes per outline build (ShapeNotify)", fixed(buildCount.shapesPerCall, 3),
            "= 1", buildCount.shapesPerCall == 1.0);
    summary(name, t + "input shape changes per outline build (ShapeNotify)", fixed(buildCount.inputShapesPerCall, 3),
            "= 1", buildCount.inputShapesPerCall == 1.0);
    summary(name, t + "bounding shape changes per report (ShapeNotify)", fixed(reportCount.shapesPerCall, 3), "= 1",
            reportCount.shapesPerCall == 1.0);
    summary(name, t + "input shape changes per report (ShapeNotify)", fixed(reportCount.inputShapesPerCall, 3), "= 1",
            reportCount.inputShapesPerCall == 1.0);
    info(name, t + "X requests per report", fixed(reportCount.requestsPerCall, 3));
    info(name, t + "rectangles in the outline built", std::to_string(rects));
    summary(name, t + "builds and reports done while the server is grabbed",
            std::to_string(buildsUnderGrab + reportsUnderGrab) + " of " + std::to_string(2 * kUnderGrab),
            "all (no round trip)", buildsUnderGrab + reportsUnderGrab == 2 * kUnderGrab && controlsUnderGrab == 0);
    oc.window->hide();
    return 0;
}

} // namespace bench
