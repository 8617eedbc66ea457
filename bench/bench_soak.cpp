// Long sessions and many copies, on a private Xvfb.
//
// Soak: 100,100 scroll reports into rangeruler's middle-line bar (mouse
// wheel) and as many track-bar reports into slopeline (arrow keys), on the
// mapped window, in batches of 1,001 that each end on a known outline the
// server must show before the next batch. After the first batch and at the
// end: the program's RSS and its X resources by type (XRes). Targets: RSS
// growth under 1 MB, the same X resources at the end, time per report of
// the last tenth of batches within 1.1x of the first tenth.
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

#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

using namespace e2e;

namespace {

constexpr int kBatches = 100;
constexpr int kBatchSize = 1001; // odd: each batch ends on the other outline
constexpr int kTimeoutMs = 30000;

long rssKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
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

void soak(const SoakTool &tool)
{
    XServer server;
    if (!server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
        std::exit(1);
    }
    App app(server, QString::fromLatin1(tool.path));
    const XWindow window = app.start() ? app.waitForWindow(kTimeoutMs) : 0;
    if (!window) {
        std::fprintf(stderr, "%s did not show\n", tool.name);
        std::exit(1);
    }
    // Keys and wheel go to the window under the pointer (no window manager).
    server.movePointer(server.rootPosition(window) + tool.pointer);
    const QRegion atStart = server.boundingShape(window);
    tool.report(server, true);
    if (!QTest::qWaitFor([&] { return server.boundingShape(window) != atStart; }, kTimeoutMs)) {
        std::fprintf(stderr, "%s: no report reached the window\n", tool.name);
        std::exit(1);
    }
    const QRegion away = server.boundingShape(window);
    tool.report(server, false);
    static_cast<void>(QTest::qWaitFor([&] { return server.boundingShape(window) == atStart; }, kTimeoutMs));

    std::vector<double> perReportNs;
    std::vector<long> rssByTenth; // whether any growth levels off or goes on
    long rssAfterFirst = 0;
    std::map<std::string, int> resAfterFirst;
    bool isAway = false; // the state the last report left
    for (int b = 0; b < kBatches; ++b) {
        const auto start = bench::Clock::now();
        for (int i = 0; i < kBatchSize; ++i) {
            tool.report(server, !isAway);
            isAway = !isAway;
        }
        server.sync();
        const QRegion expected = isAway ? away : atStart;
        if (!QTest::qWaitFor([&] { return server.boundingShape(window) == expected; }, kTimeoutMs)) {
            std::fprintf(stderr, "%s: batch %d did not end on its outline\n", tool.name, b);
            std::exit(1);
        }
        perReportNs.push_back(bench::nsSince(start) / kBatchSize);
        if ((b + 1) % (kBatches / 10) == 0)
            rssByTenth.push_back(rssKiB(app.pid()));
        if (b == 0) {
            rssAfterFirst = rssKiB(app.pid());
            resAfterFirst = xResources(server.display(), window);
        }
    }
    const long rssEnd = rssKiB(app.pid());
    const auto resEnd = xResources(server.display(), window);
    const int tenth = kBatches / 10;
    const double first = std::accumulate(perReportNs.begin(), perReportNs.begin() + tenth, 0.0) / tenth;
    const double last = std::accumulate(perReportNs.end() - tenth, perReportNs.end(), 0.0) / tenth;

    const std::string bench = std::string("soak ") + tool.name;
    std::printf("%s: %d reports; RSS %ld KiB after the first batch, %ld KiB at the end\n", tool.name,
                kBatches * kBatchSize, rssAfterFirst, rssEnd);
    std::string series;
    for (long kib : rssByTenth)
        series += " " + std::to_string(kib);
    std::printf("%s: RSS KiB after each tenth:%s\n", tool.name, series.c_str());
    std::printf("%s: X resources after the first batch: %s\n", tool.name, describe(resAfterFirst).c_str());
    std::printf("%s: X resources at the end:             %s\n", tool.name, describe(resEnd).c_str());
    std::printf("%s: per report %s (first tenth), %s (last tenth)\n", tool.name, bench::formatNs(first).c_str(),
                bench::formatNs(last).c_str());
    bench::summary(bench, "RSS growth", std::to_string(rssEnd - rssAfterFirst) + " KiB", "< 1024 KiB",
                   rssEnd - rssAfterFirst < 1024);
    bench::summary(bench, "X resources", resEnd == resAfterFirst ? "unchanged" : "changed", "unchanged",
                   resEnd == resAfterFirst && !resEnd.empty());
    bench::summary(bench, "last/first tenth per report", bench::fixed(last / first, 2) + "x", "<= 1.10x",
                   last <= first * 1.1);
    app.kill();
}

struct CopyTool {
    const char *name;
    const char *path;
    QPoint upButton; // window-relative
    QPoint closeButton;
};

void copies()
{
    const CopyTool tools[] = {
        {"guideline", GUIDELINE_PATH, {11, 23}, {27, 39}},
        {"rangeruler", RANGERULER_PATH, {38, 13}, {38, 77}},
        {"slopeline", SLOPELINE_PATH, {11, 23}, {27, 39}},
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
        if (QTest::qWaitFor([&] { return server.rootPosition(r.window) == origin - QPoint(0, 1); }, kTimeoutMs))
            ++answered[r.tool->name];
        server.click(origin - QPoint(0, 1) + r.tool->closeButton);
        if (r.app->waitForExit(kTimeoutMs) == 0)
            ++closed[r.tool->name];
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
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const SoakTool soakTools[] = {
        {"rangeruler", RANGERULER_PATH, {20, 45}, wheel},
        {"slopeline", SLOPELINE_PATH, {20, 95}, arrow},
    };
    for (const SoakTool &tool : soakTools) {
        if (only.isEmpty() || only == QLatin1String(tool.name))
            soak(tool);
    }
    if (only.isEmpty() || only == QLatin1String("copies"))
        copies();
    return 0;
}
