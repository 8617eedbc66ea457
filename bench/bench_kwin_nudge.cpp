// bench_kwin_nudge: how long a one-pixel nudge takes under KWin (native
// Wayland, where the tool asks KWin through its scripting interface) as a
// ratio to the same nudge on X11 (an Xvfb with no window manager, where the
// tool moves its window itself), guideline in both, measured in interleaved
// rounds in one run. Each sample runs from the release of a click on an
// arrow button (the click's input; the button acts on release) to the
// window's new position as the display server reports it: X11 its
// ConfigureNotify, KWin its frameGeometryChanged (printed by a watching
// script with its clock in milliseconds). Also the time the tool's GUI
// thread spends on each KWin nudge, from the tool's own diagnostics.
//
//     bench_kwin_nudge [rounds]

#include "benchcommon.h"
#include "benchstart.h"
#include "guidelinelayout.h"
#include "harnesscommon.h"
#include "kwinsession.h"
#include "layoutpoints.h"
#include "xharness.h"
#include "xprobe.h"

#include <QRegularExpression>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using bench::WindowEvent;
using bench::XProbe;
using std::chrono::milliseconds;

constexpr int kDefaultRounds = 20;
// The pointer rests before each press, as a user's does, and KWin's fake
// input then takes every click.
constexpr milliseconds kRest(40);
constexpr milliseconds kTimeout(3000);
// Where the ratio should stay: a nudge under KWin may cost a few script
// round trips more than on X11, but stay well under a frame or two.
constexpr double kTargetRatio = 40.0;

constexpr QPoint kUp = e2e::centre(guideline::onWindow(guideline::kLayout.strip.nudgeUp));
constexpr QPoint kDown = e2e::centre(guideline::onWindow(guideline::kLayout.strip.nudgeDown));

void pause(milliseconds ms)
{
    std::this_thread::sleep_for(ms);
}

double wallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

struct X11Subject {
    std::unique_ptr<e2e::App> app;
    e2e::XWindow window = 0;
};

// One X11 nudge: press and release on the button, then the window's next
// ConfigureNotify. Milliseconds, or -1 on timeout.
double x11Sample(e2e::XServer &server, XProbe &probe, X11Subject &s, bool up)
{
    const QPoint origin = server.rootPosition(s.window);
    const QPoint at = origin + (up ? kUp : kDown);
    probe.movePointer(at.x(), at.y());
    probe.sync();
    pause(kRest);
    probe.buttonDown();
    probe.sync();
    probe.discardEvents();
    const auto start = bench::Clock::now();
    probe.buttonUp();
    const auto moved = probe.waitFor(s.window, WindowEvent::Kind::Configure, kTimeout);
    return moved ? std::chrono::duration<double, std::milli>(moved->at - start).count() : -1.0;
}

struct KWinSubject {
    std::unique_ptr<e2e::SessionProgram> tool;
    qint64 pid = 0;
};

// The times the watching script printed so far.
std::vector<double> movesSeen(e2e::KWinSession &session)
{
    static const QRegularExpression line(QStringLiteral("nudge-bench moved (\\d+)"));
    std::vector<double> times;
    for (auto it = line.globalMatch(session.log()); it.hasNext();)
        times.push_back(it.next().captured(1).toDouble());
    return times;
}

double kwinSample(e2e::KWinSession &session, KWinSubject &s, bool up)
{
    const auto state = session.windowOf(s.pid);
    if (!state)
        return -1.0;
    const QPoint at = state->frame.topLeft() + (up ? kUp : kDown);
    session.movePointer(at);
    pause(kRest);
    session.pressButton();
    const std::size_t before = movesSeen(session).size();
    const double start = wallMs();
    session.releaseButton();
    double movedAt = -1;
    e2e::waitForState(
        [&] {
            const std::vector<double> times = movesSeen(session);
            if (times.size() > before)
                movedAt = times[before];
            return movedAt >= 0;
        },
        int(kTimeout.count()));
    return movedAt >= 0 ? movedAt - start : -1.0;
}

// The GUI thread's time per KWin nudge, as the tool logged it.
std::vector<double> guiTimesUs(e2e::SessionProgram &tool)
{
    static const QRegularExpression line(QStringLiteral("nudge queued in (\\d+) us"));
    std::vector<double> times;
    for (auto it = line.globalMatch(tool.errorOutput()); it.hasNext();)
        times.push_back(it.next().captured(1).toDouble());
    return times;
}

// The tool's own time per KWin step, from asking to its script having
// unloaded itself, for the moves by one pixel.
std::vector<double> stepTimesMs(e2e::SessionProgram &tool)
{
    static const QRegularExpression line(QStringLiteral("KWin step \\S+ kind 3 done in (\\d+) ms"));
    std::vector<double> times;
    for (auto it = line.globalMatch(tool.errorOutput()); it.hasNext();)
        times.push_back(it.next().captured(1).toDouble());
    return times;
}

void report(const char *label, const std::vector<double> &ms, int timeouts)
{
    std::printf("  %-34s median %7.2f ms  p90 %7.2f ms  (%zu samples, %d timeouts)\n", label, bench::median(ms),
                bench::percentile(ms, 0.9), ms.size(), timeouts);
}

} // namespace

int main(int argc, char *argv[])
{
    bench::DriverStart start("bench_kwin_nudge", argc, argv, kDefaultRounds);
    const int rounds = start.rounds();

    e2e::KWinSession session;
    const QString started = session.start(QStringLiteral(UNDERLAY_PATH));
    if (!started.isEmpty()) {
        std::fprintf(stderr, "bench_kwin_nudge: KWin session: %s\n", qPrintable(started));
        return 1;
    }
    QProcessEnvironment diagnostics;
    diagnostics.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("overlay.windowsystem=true"));
    KWinSubject kwin;
    kwin.tool
        = std::make_unique<e2e::SessionProgram>(session, QStringLiteral(GUIDELINE_PATH), QStringList{}, diagnostics);
    kwin.pid = kwin.tool->pid();
    if (!e2e::waitForState([&] { return session.windowOf(kwin.pid).has_value(); })) {
        std::fprintf(stderr, "bench_kwin_nudge: guideline did not show under KWin:\n%s\n",
                     qPrintable(kwin.tool->errorOutput()));
        return 1;
    }
    // Reads KWin's state only: prints each move of the tool's window.
    if (!session.runScript(QLatin1String(e2e::kKWinWindowsJs)
                           + QStringLiteral(".forEach(function (w) {"
                                            "  if (w.pid !== %1) return;"
                                            "  w.frameGeometryChanged.connect(function () {"
                                            "    print('nudge-bench moved ' + Date.now());"
                                            "  });"
                                            "});")
                                 .arg(kwin.pid))) {
        std::fprintf(stderr, "bench_kwin_nudge: cannot watch the window: %s\n", qPrintable(session.errorString()));
        return 1;
    }

    if (!start.start())
        return 1;
    e2e::XServer &server = start.server();
    XProbe &probe = start.probe();
    X11Subject x11;
    x11.app = std::make_unique<e2e::App>(server, QStringLiteral(GUIDELINE_PATH));
    if (!x11.app->start() || (x11.window = x11.app->waitForWindow()) == 0) {
        std::fprintf(stderr, "bench_kwin_nudge: guideline did not show on X11\n");
        return 1;
    }
    probe.watch(x11.window);

    std::printf("\n== bench_kwin_nudge: click release to the window's new position (%d rounds, up and down) ==\n",
                rounds);
    std::vector<double> kwinMs;
    std::vector<double> x11Ms;
    int kwinTimeouts = 0;
    int x11Timeouts = 0;
    // One warm-up nudge each (first script, first move), not counted.
    kwinSample(session, kwin, true);
    kwinSample(session, kwin, false);
    x11Sample(server, probe, x11, true);
    x11Sample(server, probe, x11, false);
    for (int r = 0; r < rounds; ++r) {
        for (bool up : {true, false}) {
            const double k = kwinSample(session, kwin, up);
            const double x = x11Sample(server, probe, x11, up);
            (k < 0 ? ++kwinTimeouts : (kwinMs.push_back(k), 0));
            (x < 0 ? ++x11Timeouts : (x11Ms.push_back(x), 0));
        }
    }
    if (kwinMs.empty() || x11Ms.empty()) {
        std::fprintf(stderr, "bench_kwin_nudge: no samples (KWin %d, X11 %d timeouts)\n", kwinTimeouts, x11Timeouts);
        return 1;
    }
    report("KWin (native Wayland, script)", kwinMs, kwinTimeouts);
    report("X11 (Xvfb, no window manager)", x11Ms, x11Timeouts);
    const double ratio = bench::median(kwinMs) / bench::median(x11Ms);
    std::printf("  ratio of medians KWin / X11: %.1f (KWin's clock in whole milliseconds)\n", ratio);
    const std::vector<double> steps = stepTimesMs(*kwin.tool);
    if (!steps.empty())
        std::printf("  KWin step in the tool (load to unloaded): median %.0f ms (%zu steps)\n", bench::median(steps),
                    steps.size());
    const std::vector<double> gui = guiTimesUs(*kwin.tool);
    if (!gui.empty())
        std::printf("  GUI thread per KWin nudge: median %.0f us, max %.0f us (%zu nudges)\n", bench::median(gui),
                    *std::max_element(gui.begin(), gui.end()), gui.size());

    bench::summary("kwin_nudge", "nudge KWin/X11 (median ratio)", bench::fixed(ratio, 1),
                   "< " + bench::fixed(kTargetRatio, 0), ratio < kTargetRatio);
    bench::info("kwin_nudge", "nudge under KWin (median)", bench::fixed(bench::median(kwinMs), 2) + " ms");
    bench::info("kwin_nudge", "nudge on X11 (median)", bench::fixed(bench::median(x11Ms), 2) + " ms");
    if (!gui.empty())
        bench::info("kwin_nudge", "GUI thread per KWin nudge (median)", bench::fixed(bench::median(gui), 0) + " us");
    session.unloadOwnScripts();
    return 0;
}
