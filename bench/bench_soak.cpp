// Long sessions and many copies, on a private Xvfb.
//
// Soak: 100,100 scroll reports into rangeruler's middle-line bar (mouse
// wheel) and as many track-bar reports into slopeline (arrow keys), on the
// mapped window, in batches of 1,001 that each end on a known outline the
// server must show before the next batch. After the first batch and at the
// end: the program's RSS at rest and its X resources by type (XRes). Targets: RSS
// growth under 1 MB, the same X resources at the end, time per report of
// the last tenth of batches within 1.1x of the first tenth. As the first
// and last tenths run minutes apart, other load on the machine moves that
// ratio; so the soaked copy then also takes batches in turn with a fresh
// copy on the same server, which meet the same load.
//
//   bench_soak [rangeruler|slopeline|copies [BATCHES [BATCH_SIZE]]]
//
// BATCHES (default 100, in tens) makes a longer soak, to tell memory that
// levels off from a leak; BATCH_SIZE (default 1001, odd) sets how many
// reports go out before each wait, and so how many can be queued in the
// program at once.
//
// Copies: twenty of each tool at once; each in turn (the topmost first)
// answers a nudge of its up button and closes with exit code 0.

#include "benchcommon.h"
#include "xharness.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

using namespace e2e;

namespace {

constexpr int kDefaultBatches = 100;
// Reports sent in one go before the wait for the outline; odd, so that each
// batch ends on the other outline.
int batchSize = 1001;
constexpr int kTimeoutMs = 30000;
constexpr int kInterleavedRounds = 10;
constexpr int kFreshCopyOffset = 400; // a fresh copy, right of the soaked one

// Resident memory in KiB: all of it, and the part that is the program's own
// anonymous memory (heap, stacks), as against pages of mapped files (code,
// fonts), which fill once as code paths are first used.
struct Resident {
    long total = -1;
    long anon = -1;
};

Resident resident(qint64 pid)
{
    Resident r;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return r;
    const auto value
        = [](const QByteArray &line) { return line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toLong(); };
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            r.total = value(line);
        else if (line.startsWith("RssAnon:"))
            r.anon = value(line);
    }
    return r;
}

// The tools hand the pages a burst of input freed back to the system once
// input has been quiet for 2 s; resident memory is read after that, at rest,
// as a user's session spends most of its time.
constexpr std::chrono::milliseconds kRest(3000);

Resident residentAtRest(qint64 pid)
{
    std::this_thread::sleep_for(kRest);
    return resident(pid);
}

// Waits for the condition, looking every half millisecond: a coarser step
// would add up to its own length to each batch's time.
template <typename Condition>
bool waitFor(Condition &&condition, int timeoutMs)
{
    const auto deadline = bench::Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (bench::Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

double meanOf(std::vector<double>::const_iterator begin, std::vector<double>::const_iterator end)
{
    return std::accumulate(begin, end, 0.0) / static_cast<double>(end - begin);
}

// The client's X resources by type name, through any resource of it.
std::map<std::string, int> xResources(Display *d, XWindow anyResource)
{
    std::map<std::string, int> out;
    int count = 0;
    XResType *types = nullptr;
    if (XResQueryClientResources(d, anyResource, &count, &types) == 0)
        return out;
    for (int i = 0; i < count; ++i) {
        char *name = XGetAtomName(d, types[i].resource_type);
        out[name ? name : "?"] = static_cast<int>(types[i].count);
        XFree(name);
    }
    XFree(types);
    return out;
}

std::string describe(const std::map<std::string, int> &r)
{
    std::string s;
    for (const auto &[name, count] : r)
        s += (s.empty() ? "" : " ") + name + "=" + std::to_string(count);
    return s;
}

struct SoakTool {
    const char *name;
    const char *path;
    QPoint pointer; // window-relative: over the bar the reports go to
    // Sends one report; `away` is the direction out of the start state.
    void (*report)(XServer &, bool away);
};

void wheel(XServer &s, bool away)
{
    const int button = away ? 5 : 4;
    s.sendButton(button, true);
    s.sendButton(button, false);
}

void arrow(XServer &s, bool away)
{
    const unsigned long key = away ? XK_Down : XK_Up;
    s.sendKey(key, true);
    s.sendKey(key, false);
}

// One running copy of a tool under soak, with the outlines its two states
// show and the state its last report left.
struct Subject {
    App *app = nullptr;
    XWindow window = 0;
    QRegion atStart;
    QRegion away;
    bool isAway = false;
};

struct BatchTime {
    double wallNsPerReport = 0;
    double cpuNsPerReport = 0; // the program's own CPU time
};

// Starts the tool and finds the outlines of its two states. The pointer is
// left over the bar the reports go to: keys and wheel go to the window under
// the pointer (no window manager).
Subject startSubject(XServer &server, App &app, const SoakTool &tool, QPoint moveTo = {})
{
    Subject s{&app, app.start() ? app.waitForWindow(kTimeoutMs) : 0, {}, {}, false};
    if (!s.window) {
        std::fprintf(stderr, "%s did not show\n", tool.name);
        std::exit(1);
    }
    if (!moveTo.isNull()) {
        XMoveWindow(server.display(), s.window, moveTo.x(), moveTo.y());
        server.sync();
        if (!waitFor([&] { return server.rootPosition(s.window) == moveTo; }, kTimeoutMs)) {
            std::fprintf(stderr, "%s: the second copy did not move\n", tool.name);
            std::exit(1);
        }
    }
    server.movePointer(server.rootPosition(s.window) + tool.pointer);
    s.atStart = server.boundingShape(s.window);
    tool.report(server, true);
    if (!waitFor([&] { return server.boundingShape(s.window) != s.atStart; }, kTimeoutMs)) {
        std::fprintf(stderr, "%s: no report reached the window\n", tool.name);
        std::exit(1);
    }
    s.away = server.boundingShape(s.window);
    tool.report(server, false);
    static_cast<void>(waitFor([&] { return server.boundingShape(s.window) == s.atStart; }, kTimeoutMs));
    return s;
}

// One batch of reports, ended when the server shows the outline the last
// report leaves.
BatchTime runBatch(XServer &server, const SoakTool &tool, Subject &s)
{
    static const double nsPerTick = 1e9 / static_cast<double>(bench::ticksPerSecond());
    const long long ticksBefore = bench::cpuTicks(s.app->pid()).value_or(0);
    const auto start = bench::Clock::now();
    for (int i = 0; i < batchSize; ++i) {
        tool.report(server, !s.isAway);
        s.isAway = !s.isAway;
    }
    server.sync();
    const QRegion &expected = s.isAway ? s.away : s.atStart;
    if (!waitFor([&] { return server.boundingShape(s.window) == expected; }, kTimeoutMs)) {
        std::fprintf(stderr, "%s: a batch did not end on its outline\n", tool.name);
        std::exit(1);
    }
    BatchTime t;
    t.wallNsPerReport = bench::nsSince(start) / batchSize;
    const long long ticks = bench::cpuTicks(s.app->pid()).value_or(0) - ticksBefore;
    t.cpuNsPerReport = static_cast<double>(ticks) * nsPerTick / batchSize;
    return t;
}

std::string series(const std::vector<double> &values, double scale, int decimals)
{
    std::string out;
    for (double v : values)
        out += " " + bench::fixed(v / scale, decimals);
    return out;
}

void soak(const SoakTool &tool, int batches)
{
    XServer server;
    if (!server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
        std::exit(1);
    }
    App app(server, QString::fromLatin1(tool.path));
    Subject soaked = startSubject(server, app, tool);
    const qint64 pid = app.pid();

    std::vector<double> perReportNs;
    std::vector<double> cpuPerReportNs;
    std::vector<Resident> byTenth; // whether any growth levels off or goes on
    Resident afterFirst;
    std::map<std::string, int> resAfterFirst;
    for (int b = 0; b < batches; ++b) {
        const BatchTime t = runBatch(server, tool, soaked);
        perReportNs.push_back(t.wallNsPerReport);
        cpuPerReportNs.push_back(t.cpuNsPerReport);
        if ((b + 1) % (batches / 10) == 0)
            byTenth.push_back(residentAtRest(pid));
        if (b == 0) {
            afterFirst = residentAtRest(pid);
            resAfterFirst = xResources(server.display(), soaked.window);
        }
    }
    const Resident atEnd = residentAtRest(pid);
    const auto resEnd = xResources(server.display(), soaked.window);

    // The soaked copy against a fresh one, batch for batch in turn on the
    // same server, so that both meet the same load: a report that costs more
    // after a long session shows here whatever else the machine does.
    App freshApp(server, QString::fromLatin1(tool.path));
    const QPoint soakedAt = server.rootPosition(soaked.window);
    Subject fresh = startSubject(server, freshApp, tool, soakedAt + QPoint(kFreshCopyOffset, 0));
    // Keys follow the pointer again, whichever copy took the focus on showing.
    XSetInputFocus(server.display(), PointerRoot, RevertToPointerRoot, CurrentTime);
    server.sync();
    static_cast<void>(runBatch(server, tool, fresh)); // as the soak's first batch
    std::vector<double> soakedTurns;
    std::vector<double> freshTurns;
    double soakedCpu = 0;
    double freshCpu = 0;
    for (int round = 0; round < kInterleavedRounds; ++round) {
        server.movePointer(soakedAt + tool.pointer);
        const BatchTime s = runBatch(server, tool, soaked);
        server.movePointer(server.rootPosition(fresh.window) + tool.pointer);
        const BatchTime f = runBatch(server, tool, fresh);
        soakedTurns.push_back(s.wallNsPerReport);
        freshTurns.push_back(f.wallNsPerReport);
        soakedCpu += s.cpuNsPerReport / kInterleavedRounds;
        freshCpu += f.cpuNsPerReport / kInterleavedRounds;
    }
    freshApp.kill();

    const std::ptrdiff_t tenth = batches / 10;
    const auto part = [](const std::vector<double> &v, std::ptrdiff_t from, std::ptrdiff_t count) {
        return std::vector<double>(v.begin() + from, v.begin() + from + count);
    };
    const std::ptrdiff_t lastFrom = static_cast<std::ptrdiff_t>(perReportNs.size()) - tenth;
    // Each tenth by the mean of its batches and by their median: the median
    // is not moved by the few batches another process on the machine slowed.
    const double firstMean = meanOf(perReportNs.begin(), perReportNs.begin() + tenth);
    const double lastMean = meanOf(perReportNs.end() - tenth, perReportNs.end());
    const double firstMedian = bench::median(part(perReportNs, 0, tenth));
    const double lastMedian = bench::median(part(perReportNs, lastFrom, tenth));
    const double firstCpu = meanOf(cpuPerReportNs.begin(), cpuPerReportNs.begin() + tenth);
    const double lastCpu = meanOf(cpuPerReportNs.end() - tenth, cpuPerReportNs.end());
    // Time per report tenth by tenth: a slowdown that grows with the reports
    // climbs steadily; load from other processes comes and goes.
    std::vector<double> medianByTenth;
    std::vector<double> cpuByTenth;
    for (std::ptrdiff_t t = 0; t < 10; ++t) {
        medianByTenth.push_back(bench::median(part(perReportNs, t * tenth, tenth)));
        const auto from = cpuPerReportNs.begin() + t * tenth;
        cpuByTenth.push_back(meanOf(from, from + tenth));
    }
    const double soakedMedian = bench::median(soakedTurns);
    const double freshMedian = bench::median(freshTurns);

    const std::string bench = std::string("soak ") + tool.name;
    std::printf("%s: %d reports; RSS %ld KiB (anonymous %ld) after the first batch, %ld KiB (anonymous %ld) at "
                "the end\n",
                tool.name, batches * batchSize, afterFirst.total, afterFirst.anon, atEnd.total, atEnd.anon);
    std::vector<double> totals;
    std::vector<double> anons;
    for (const Resident &r : byTenth) {
        totals.push_back(static_cast<double>(r.total));
        anons.push_back(static_cast<double>(r.anon));
    }
    std::printf("%s: RSS KiB after each tenth:%s\n", tool.name, series(totals, 1, 0).c_str());
    std::printf("%s: of it anonymous:         %s\n", tool.name, series(anons, 1, 0).c_str());
    std::printf("%s: X resources after the first batch: %s\n", tool.name, describe(resAfterFirst).c_str());
    std::printf("%s: X resources at the end:             %s\n", tool.name, describe(resEnd).c_str());
    std::printf("%s: us per report by tenth (median batch):%s\n", tool.name, series(medianByTenth, 1000, 1).c_str());
    std::printf("%s: the program's CPU us per report by tenth:%s\n", tool.name, series(cpuByTenth, 1000, 1).c_str());
    std::printf("%s: per report, mean of batches %s (first tenth), %s (last tenth); median %s, %s\n", tool.name,
                bench::formatNs(firstMean).c_str(), bench::formatNs(lastMean).c_str(),
                bench::formatNs(firstMedian).c_str(), bench::formatNs(lastMedian).c_str());
    std::printf("%s: in turn with a fresh copy, us per report, soaked:%s\n", tool.name,
                series(soakedTurns, 1000, 1).c_str());
    std::printf("%s:                                         fresh:%s\n", tool.name,
                series(freshTurns, 1000, 1).c_str());
    std::printf("%s: in turn, the program's CPU time per report: soaked %s, fresh %s\n", tool.name,
                bench::formatNs(soakedCpu).c_str(), bench::formatNs(freshCpu).c_str());
    bench::summary(bench, "RSS growth", std::to_string(atEnd.total - afterFirst.total) + " KiB", "< 1024 KiB",
                   atEnd.total - afterFirst.total < 1024);
    bench::summary(bench, "X resources", resEnd == resAfterFirst ? "unchanged" : "changed", "unchanged",
                   resEnd == resAfterFirst && !resEnd.empty());
    bench::summary(bench, "last/first tenth per report (median batch)", bench::fixed(lastMedian / firstMedian, 2) + "x",
                   "<= 1.10x", lastMedian <= firstMedian * 1.1);
    bench::info(bench, "last/first tenth per report (mean)", bench::fixed(lastMean / firstMean, 2) + "x");
    bench::info(bench, "last/first tenth, the program's CPU per report", bench::fixed(lastCpu / firstCpu, 2) + "x");
    bench::summary(bench, "soaked/fresh copy per report, in turn (median)",
                   bench::fixed(soakedMedian / freshMedian, 2) + "x", "<= 1.10x", soakedMedian <= freshMedian * 1.1);
    bench::info(bench, "soaked/fresh copy, the program's CPU per report", bench::fixed(soakedCpu / freshCpu, 2) + "x");
    app.kill();
}

struct CopyTool {
    const char *name;
    const char *path;
    QPoint upButton; // window-relative; also where a nudge leaves the pointer
    QPoint closeButton;
    // Whether a nudge places the pointer after the move, from the window's
    // new top (else before it, from the old top).
    bool pointerAfterMove;
};

void copies()
{
    const CopyTool tools[] = {
        {"guideline", GUIDELINE_PATH, {11, 23}, {27, 39}, true},
        {"rangeruler", RANGERULER_PATH, {38, 13}, {38, 77}, true},
        {"slopeline", SLOPELINE_PATH, {11, 23}, {27, 39}, false},
    };
    constexpr int kCopies = 20;
    XServer server;
    if (!server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
        std::exit(1);
    }
    struct Running {
        const CopyTool *tool;
        std::unique_ptr<App> app;
        XWindow window = 0;
    };
    std::vector<Running> running;
    const auto start = bench::Clock::now();
    for (const CopyTool &tool : tools) {
        for (int i = 0; i < kCopies; ++i) {
            Running r{&tool, std::make_unique<App>(server, QString::fromLatin1(tool.path)), 0};
            r.app->start();
            running.push_back(std::move(r));
        }
    }
    int started = 0;
    for (Running &r : running) {
        r.window = r.app->waitForWindow(60000);
        started += r.window != 0 ? 1 : 0;
    }
    const double startMs = bench::nsSince(start) / 1e6;

    // The topmost first: its buttons are on top of everything.
    std::map<std::string, int> answered;
    std::map<std::string, int> closed;
    while (!running.empty()) {
        std::size_t top = 0;
        for (std::size_t i = 1; i < running.size(); ++i) {
            if (running[i].window && (!running[top].window || server.isAbove(running[i].window, running[top].window)))
                top = i;
        }
        Running r = std::move(running[top]);
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(top));
        if (!r.window)
            continue;
        const QPoint origin = server.rootPosition(r.window);
        server.click(origin + r.tool->upButton);
        // The nudge is done once the window has moved and the pointer is
        // placed: a pointer placed after the move could otherwise land after
        // the pointer has gone on to the close button, and bring it back.
        const QPoint moved = origin - QPoint(0, 1);
        const QPoint pointer = (r.tool->pointerAfterMove ? moved : origin) + r.tool->upButton;
        if (QTest::qWaitFor(
                [&] { return server.rootPosition(r.window) == moved && server.pointerPosition() == pointer; },
                kTimeoutMs))
            ++answered[r.tool->name];
        server.click(origin - QPoint(0, 1) + r.tool->closeButton);
        const int code = r.app->waitForExit(kTimeoutMs);
        if (code == 0) {
            ++closed[r.tool->name];
        } else {
            // Enough to tell a crash, a hang and an error apart.
            const QPoint now = server.rootPosition(r.window);
            std::printf("copies: a %s %s (exit code %d, %s); its windows: %d, moved by %d,%d; stderr: %s\n",
                        r.tool->name, r.app->crashed() ? "crashed" : "did not close with 0", code,
                        r.app->isRunning() ? "still running" : "ended", static_cast<int>(r.app->clientWindows().size()),
                        now.x() - origin.x(), now.y() - origin.y(), qPrintable(r.app->stderrText()));
            r.app->kill();
        }
    }
    std::printf("copies: %d of %d started in %.0f ms\n", started, 3 * kCopies, startMs);
    for (const CopyTool &tool : tools) {
        std::printf("copies: %s: %d nudged, %d closed with 0\n", tool.name, answered[tool.name], closed[tool.name]);
        bench::summary("copies", std::string(tool.name) + " nudged and closed with 0",
                       std::to_string(std::min(answered[tool.name], closed[tool.name])) + "/20", "20/20",
                       answered[tool.name] == kCopies && closed[tool.name] == kCopies);
    }
    bench::summary("copies", "started", std::to_string(started) + "/60", "60/60", started == 3 * kCopies);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString only = argc > 1 && argv[1][0] != '\0' ? QString::fromLocal8Bit(argv[1]) : QString();
    // A longer soak, in tens of batches, tells growth that levels off from a
    // leak.
    const int batches = argc > 2 ? std::max(10, QByteArray(argv[2]).toInt() / 10 * 10) : kDefaultBatches;
    // Smaller batches keep fewer reports queued at once in the program.
    if (argc > 3)
        batchSize = std::max(1, QByteArray(argv[3]).toInt() / 2 * 2 + 1);
    const SoakTool soakTools[] = {
        {"rangeruler", RANGERULER_PATH, {20, 45}, wheel},
        {"slopeline", SLOPELINE_PATH, {20, 95}, arrow},
    };
    for (const SoakTool &tool : soakTools) {
        if (only.isEmpty() || only == QLatin1String(tool.name))
            soak(tool, batches);
    }
    if (only.isEmpty() || only == QLatin1String("copies"))
        copies();
    return 0;
}
