// bench_shaperefresh: what the shape refresh before each repaint costs the
// program (refreshShapeForCompositor: one SHAPE request on the input shape),
// against a whole repaint, on guideline's mapped window. Measured on a
// private Xvfb: the requests are the same there, only the compositor that
// reacts to them is missing, and with it the wait for mutter's answer that
// holds each repaint back under mutter (a latency, not the program's time).

#include "Unit1.h"

#include "benchcommon.h"
#include "ownserver.h"
#include "shaperefresher.h"
#include "xharness.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRepeats = 9;
constexpr int kPerRepeat = 200;

void roundTrip(xcb_connection_t *c)
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace

int main(int argc, char *argv[])
{
    const auto server = bench::startOwnServer("bench_shaperefresh");
    if (!server)
        return 1;
    QApplication app(argc, argv);
    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "the window was never exposed\n");
        return 1;
    }
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return 1;

    std::printf("\n== bench_shaperefresh: guideline ==\n");
    // Each call is followed by a round trip, so the time per call includes
    // the server's share.
    const bench::Timing refresh = bench::timeOps(kRepeats, kPerRepeat, [&](int) {
        overlay::ws::refreshShapeForCompositor(c, &form);
        roundTrip(c);
    });
    bench::printTiming("refreshShapeForCompositor + round trip", refresh);
    // A whole repaint of the window, painted and flushed to the server, as a
    // colour change or an expose makes it.
    const bench::Timing repaint = bench::timeOps(kRepeats, kPerRepeat / 4, [&](int) {
        form.repaint();
        roundTrip(c);
    });
    bench::printTiming("repaint + round trip", repaint);

    const double share = refresh.medianNs / repaint.medianNs;
    bench::summary("shaperefresh", "refresh per repaint", bench::formatNs(refresh.medianNs), "< 200 us",
                   refresh.medianNs < 200'000.0);
    bench::info("shaperefresh", "whole repaint", bench::formatNs(repaint.medianNs));
    bench::info("shaperefresh", "refresh / repaint", bench::fixed(100.0 * share, 1) + " %");
    return 0;
}
