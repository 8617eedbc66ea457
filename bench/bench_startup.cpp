// bench_startup: start-up time, memory and idle cost of each tool against
// the bare reference window, started in turn on one Xvfb (bare, guideline,
// rangeruler, slopeline, bare, ...). Per start:
//   - start to first paint: from just before the process is spawned until a
//     pixel of the window's line shows the line's colour on the server;
//   - PSS half a second after that (/proc/PID/smaps_rollup), and the part of
//     it in mapped font files and font caches (/proc/PID/smaps), and the USS
//     (private pages only, which other processes cannot change);
//   - over the next two idle seconds, CPU time (utime + stime) and
//     context switches of all threads (each wake-up of a sleeping thread
//     counts one).
// Each tool also starts at UI scale 2 (QT_SCALE_FACTOR=2 on the same 96-DPI
// server), against itself at scale 1 in the same rounds.
//
//     bench_startup [rounds]

#include "benchcommon.h"
#include "benchstart.h"
#include "guidelinelayout.h"
#include "rangerulerlayout.h"
#include "slopelinelayout.h"
#include "xharness.h"
#include "xprobe.h"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;

constexpr int kDefaultRounds = 10;
constexpr milliseconds kPollPause(1);
constexpr milliseconds kPaintTimeout(15000);
constexpr milliseconds kSettle(500);
constexpr milliseconds kIdle(2000);

// Mapped font files and fontconfig's caches: a window that shows text maps
// them, the bare window never does.
const std::vector<std::string> kFontFiles = {"/usr/share/fonts/", "/fontconfig/"};

constexpr double kStartTarget = 1.15;
constexpr double kPssTarget = 1.2;
// rangeruler draws its labels and value boxes in bitmap faces, as guideline
// draws its captions: it should start as quickly as the bare window.
constexpr double kRangeRulerStartTarget = 1.0;
constexpr double kRangeRulerPssTarget = 1.1;
// A tool at scale 2 draws its strip twice as large in blocks, once per
// paint of a control; the doubled strip picture is made once.
constexpr double kScaledStartTarget = 1.1;
constexpr double kScaledPssTarget = 1.1;

struct Subject {
    const char *name = nullptr;
    const char *program = nullptr;
    // A pixel of the window's line on the 1024 x 768 screen, in root
    // coordinates, and its colour, from the tools' layouts.
    int probeX = 0;
    int probeY = 0;
    std::uint32_t colour = 0;
    const char *scaleFactor = nullptr; // QT_SCALE_FACTOR, when set

    std::vector<double> startMs;
    std::vector<double> pssKiB;
    std::vector<double> fontPssKiB;
    std::vector<double> ussKiB;
    std::vector<double> idleTicks;
    std::vector<double> idleSwitches;
    int failures = 0;
};

Subject subject(const char *name, const char *program, int probeX, int probeY, std::uint32_t colour,
                const char *scaleFactor = nullptr)
{
    Subject s;
    s.name = name;
    s.program = program;
    s.probeX = probeX;
    s.probeY = probeY;
    s.colour = colour;
    s.scaleFactor = scaleFactor;
    return s;
}

void pause(milliseconds ms)
{
    std::this_thread::sleep_for(ms);
}

bool runOnce(e2e::XServer &server, bench::XProbe &probe, Subject &s, bool record)
{
    e2e::App app(server, QString::fromLatin1(s.program));
    if (s.scaleFactor != nullptr)
        app.setEnv(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(s.scaleFactor));
    const auto start = bench::Clock::now();
    if (!app.start()) {
        std::fprintf(stderr, "%s: %s\n", s.name, qPrintable(app.errorString()));
        return false;
    }
    bool painted = false;
    while (bench::Clock::now() - start < kPaintTimeout) {
        if (probe.pixel(s.probeX, s.probeY) == s.colour) {
            painted = true;
            break;
        }
        pause(kPollPause);
    }
    const double startMs = std::chrono::duration<double, std::milli>(bench::Clock::now() - start).count();
    if (!painted) {
        std::fprintf(stderr, "%s: the line never showed its colour\n", s.name);
        return false;
    }

    pause(kSettle);
    const qint64 pid = app.pid();
    const auto pss = bench::pssKiB(pid);
    const auto fontPss = bench::pssOfFilesKiB(pid, kFontFiles);
    const auto uss = bench::ussKiB(pid);
    const auto ticks0 = bench::cpuTicks(pid);
    const auto switches0 = bench::contextSwitches(pid);
    pause(kIdle);
    const auto ticks1 = bench::cpuTicks(pid);
    const auto switches1 = bench::contextSwitches(pid);
    app.kill();
    // The next program may probe the same pixel: wait until this window is
    // gone from the screen.
    const auto gone = bench::Clock::now();
    while (probe.pixel(s.probeX, s.probeY) == s.colour && bench::Clock::now() - gone < milliseconds(3000))
        pause(kPollPause);

    if (!pss || !fontPss || !uss || !ticks0 || !ticks1 || !switches0 || !switches1) {
        std::fprintf(stderr, "%s: cannot read /proc for pid %lld\n", s.name, static_cast<long long>(pid));
        return false;
    }
    if (record) {
        s.startMs.push_back(startMs);
        s.pssKiB.push_back(static_cast<double>(*pss));
        s.fontPssKiB.push_back(static_cast<double>(*fontPss));
        s.ussKiB.push_back(static_cast<double>(*uss));
        s.idleTicks.push_back(static_cast<double>(*ticks1 - *ticks0));
        s.idleSwitches.push_back(static_cast<double>(*switches1 - *switches0));
    }
    std::printf("  %-11s start %7.1f ms  PSS %5.1f MiB (fonts %3.1f)  USS %5.1f MiB  idle CPU %lld ticks  "
                "idle wake-ups %lld%s\n",
                s.name, startMs, static_cast<double>(*pss) / 1024.0, static_cast<double>(*fontPss) / 1024.0,
                static_cast<double>(*uss) / 1024.0, *ticks1 - *ticks0, *switches1 - *switches0,
                record ? "" : "  (warm-up)");
    std::fflush(stdout);
    return true;
}

// The median of the per-round ratios a[i] / b[i].
double medianRatio(const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> r;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        r.push_back(a[i] / b[i]);
    return bench::median(r);
}

} // namespace

int main(int argc, char *argv[])
{
    bench::DriverStart start("bench_startup", argc, argv, kDefaultRounds);
    if (!start.start())
        return 1;
    const int rounds = start.rounds();
    e2e::XServer &server = start.server();
    bench::XProbe &probe = start.probe();

    // 100 pixels into each line: its first row, which all three start with.
    const overlay::Size screen{1024, 768};
    const overlay::Point guide = guideline::startPosition(screen);
    const overlay::Point range = rangeruler::startPosition(screen);
    const overlay::Point slope = slopeline::startPosition();
    const auto rgb = [](QRgb c) { return static_cast<std::uint32_t>(c & 0xffffffU); };
    std::vector<Subject> subjects = {
        // The bare window has guideline's size, place and start-up shape.
        subject("barewindow", BAREWINDOW_PATH, guide.x + guideline::kLayout.panel13.x + 100, guide.y,
                rgb(overlay::colour::blue)),
        subject("guideline", GUIDELINE_PATH, guide.x + guideline::kLayout.panel13.x + 100, guide.y,
                rgb(guideline::kLayout.lineColour)),
        subject("rangeruler", RANGERULER_PATH, range.x + rangeruler::kLayout.panel6.x + 100, range.y,
                rgb(rangeruler::kLayout.lineColour)),
        subject("slopeline", SLOPELINE_PATH, slope.x + slopeline::kLayout.panel5.w + 100,
                slope.y + slopeline::kLayout.anchorRow, rgb(slopeline::kLayout.lineColour)),
    };
    // The same tools at scale 2: windows, places and lines' lefts doubled,
    // 200 pixels into each line.
    constexpr int kScale = 2;
    const auto doubled = [](overlay::Size size) { return overlay::Size{size.width * kScale, size.height * kScale}; };
    const overlay::Point guide2 = overlay::centredPosition(screen, doubled(guideline::kLayout.clientSize));
    const overlay::Point range2 = overlay::centredPosition(screen, doubled(rangeruler::kLayout.clientSize));
    const overlay::Point slope2{slope.x * kScale, slope.y * kScale};
    subjects.push_back(subject("guideline@2", GUIDELINE_PATH, guide2.x + guideline::kLayout.panel13.x * kScale + 200,
                               guide2.y, rgb(guideline::kLayout.lineColour), "2"));
    subjects.push_back(subject("rangeruler@2", RANGERULER_PATH, range2.x + rangeruler::kLayout.panel6.x * kScale + 200,
                               range2.y, rgb(rangeruler::kLayout.lineColour), "2"));
    subjects.push_back(subject("slopeline@2", SLOPELINE_PATH, slope2.x + slopeline::kLayout.panel5.w * kScale + 200,
                               slope2.y + slopeline::kLayout.anchorRow * kScale, rgb(slopeline::kLayout.lineColour),
                               "2"));
    constexpr std::size_t kUnscaledCount = 4;

    std::printf("\n== bench_startup: %d rounds, programs in turn on one Xvfb (first round is warm-up) ==\n", rounds);
    for (int r = 0; r <= rounds; ++r) {
        for (Subject &s : subjects) {
            if (!runOnce(server, probe, s, r > 0))
                ++s.failures;
        }
    }

    const Subject &bare = subjects.front();
    const double tick = 1000.0 / static_cast<double>(bench::ticksPerSecond());
    std::printf("\n  %-11s %16s %14s %16s %18s\n", "program", "start (median)", "PSS (median)", "idle CPU (max)",
                "idle wake-ups (max)");
    for (const Subject &s : subjects) {
        const double maxTicks = s.idleTicks.empty() ? 0 : *std::max_element(s.idleTicks.begin(), s.idleTicks.end());
        const double maxSwitches
            = s.idleSwitches.empty() ? 0 : *std::max_element(s.idleSwitches.begin(), s.idleSwitches.end());
        std::printf("  %-11s %13.1f ms %10.1f MiB %13.0f ms %18.0f\n", s.name, bench::median(s.startMs),
                    bench::median(s.pssKiB) / 1024.0, maxTicks * tick, maxSwitches);
    }

    const std::string name = "startup";
    bench::info(name, "barewindow start to first paint (reference)",
                bench::fixed(bench::median(bare.startMs), 1) + " ms");
    bench::info(name, "barewindow PSS (reference)", bench::fixed(bench::median(bare.pssKiB) / 1024.0, 1) + " MiB");
    for (std::size_t i = 1; i < kUnscaledCount; ++i) {
        const Subject &s = subjects[i];
        const std::string tool = s.name;
        const bool complete = s.failures == 0 && bare.failures == 0;
        const double startRatio = medianRatio(s.startMs, bare.startMs);
        const double pssRatio = medianRatio(s.pssKiB, bare.pssKiB);
        const bool rangeRuler = tool == "rangeruler";
        const double startTarget = rangeRuler ? kRangeRulerStartTarget : kStartTarget;
        const double pssTarget = rangeRuler ? kRangeRulerPssTarget : kPssTarget;
        bench::info(name, tool + " start to first paint", bench::fixed(bench::median(s.startMs), 1) + " ms");
        bench::summary(name, tool + " start to first paint / barewindow", bench::fixed(startRatio, 2) + "x",
                       "<= " + bench::fixed(startTarget, 2) + "x", complete && startRatio <= startTarget);
        bench::info(name, tool + " PSS", bench::fixed(bench::median(s.pssKiB) / 1024.0, 1) + " MiB");
        bench::summary(name, tool + " PSS / barewindow", bench::fixed(pssRatio, 2) + "x",
                       "<= " + bench::fixed(pssTarget, 2) + "x", complete && pssRatio <= pssTarget);
        std::vector<double> withoutFonts;
        for (std::size_t k = 0; k < s.pssKiB.size(); ++k)
            withoutFonts.push_back(s.pssKiB[k] - s.fontPssKiB[k]);
        bench::info(name, tool + " PSS in font files and caches",
                    bench::fixed(bench::median(s.fontPssKiB) / 1024.0, 1) + " MiB");
        bench::info(name, tool + " PSS less fonts / barewindow",
                    bench::fixed(medianRatio(withoutFonts, bare.pssKiB), 2) + "x");
        bench::info(name, tool + " USS / barewindow",
                    bench::fixed(bench::median(s.ussKiB) / 1024.0, 1) + " MiB vs "
                        + bench::fixed(bench::median(bare.ussKiB) / 1024.0, 1)
                        + " MiB: " + bench::fixed(medianRatio(s.ussKiB, bare.ussKiB), 2) + "x");
    }
    for (std::size_t i = kUnscaledCount; i < subjects.size(); ++i) {
        const Subject &s = subjects[i];
        const Subject &at1 = subjects[i - kUnscaledCount + 1];
        const std::string tool = s.name;
        const bool complete = s.failures == 0 && at1.failures == 0;
        const double startRatio = medianRatio(s.startMs, at1.startMs);
        const double pssRatio = medianRatio(s.pssKiB, at1.pssKiB);
        bench::info(name, tool + " start to first paint", bench::fixed(bench::median(s.startMs), 1) + " ms");
        bench::summary(name, tool + " start to first paint / " + at1.name, bench::fixed(startRatio, 2) + "x",
                       "<= " + bench::fixed(kScaledStartTarget, 2) + "x", complete && startRatio <= kScaledStartTarget);
        bench::info(name, tool + " PSS", bench::fixed(bench::median(s.pssKiB) / 1024.0, 1) + " MiB");
        bench::summary(name, tool + " PSS / " + at1.name, bench::fixed(pssRatio, 2) + "x",
                       "<= " + bench::fixed(kScaledPssTarget, 2) + "x", complete && pssRatio <= kScaledPssTarget);
    }
    // Both draw their text in bitmap faces and share the same start-up code;
    // what is left between them is rangeruler's larger form.
    const Subject &guideSubject = subjects[1];
    const Subject &rangeSubject = subjects[2];
    bench::info(name, "rangeruler start to first paint / guideline",
                bench::fixed(medianRatio(rangeSubject.startMs, guideSubject.startMs), 2) + "x");
    for (const Subject &s : subjects) {
        const double ticks = s.idleTicks.empty() ? 0 : *std::max_element(s.idleTicks.begin(), s.idleTicks.end());
        const double wakeUps
            = s.idleSwitches.empty() ? 0 : *std::max_element(s.idleSwitches.begin(), s.idleSwitches.end());
        bench::summary(name, std::string(s.name) + " CPU over 2 s idle (worst start)",
                       bench::fixed(ticks * tick, 0) + " ms", "0 ms", s.failures == 0 && ticks == 0);
        bench::summary(name, std::string(s.name) + " wake-ups over 2 s idle (worst start)", bench::fixed(wakeUps, 0),
                       "0", s.failures == 0 && wakeUps == 0);
    }
    return 0;
}
