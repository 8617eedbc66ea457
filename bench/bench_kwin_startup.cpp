// bench_kwin_startup: how long each tool takes to show its window under KWin
// (native Wayland, as a KDE Plasma Wayland session starts it) against the
// bare reference window started the same way, in interleaved rounds in one
// run (bare, guideline, rangeruler, slopeline, bare, ...). Each sample runs
// from just before the process is spawned to the moment KWin adds its
// window, which it does once the window's first frame is there to show (a
// watching script prints KWin's clock in milliseconds). Also the tool's own
// account of what it asked before Qt connected and of KWin's scripting.
// Each program runs as a stripped copy, as a package installs it: KWin reads
// a new client's executable as it connects, and the build's debug
// information would make the tools' files ten times the bare window's.
//
//     bench_kwin_startup [rounds]

#include "benchcommon.h"
#include "benchstart.h"
#include "harnesscommon.h"
#include "kwinsession.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

namespace {

constexpr int kDefaultRounds = 7;
constexpr int kShowTimeoutMs = 15000;
// Between two starts: the last window gone, KWin idle again.
constexpr std::chrono::milliseconds kSettle(300);
// On X11 each tool starts within the bare window's time; under KWin it
// should too, its KWin scripting asked only once the window is up.
constexpr double kTargetRatio = 1.0;

double wallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

struct Subject {
    const char *name;
    QString program;
    std::vector<double> ms;
    int timeouts = 0;
};

// KWin's time of adding the window of `pid`, once the watching script
// printed it.
std::optional<double> shownAt(e2e::KWinSession &session, qint64 pid)
{
    const QRegularExpression line(QStringLiteral("startup-bench shown %1 (\\d+)").arg(pid));
    const QRegularExpressionMatch m = line.match(session.log());
    return m.hasMatch() ? std::optional<double>(m.captured(1).toDouble()) : std::nullopt;
}

double sample(e2e::KWinSession &session, const Subject &s, const QProcessEnvironment &extra, QString *diagnostics)
{
    const double start = wallMs();
    e2e::SessionProgram program(session, s.program, QStringList{}, extra);
    std::optional<double> shown;
    e2e::waitForState([&] { return (shown = shownAt(session, program.pid())).has_value(); }, kShowTimeoutMs);
    if (diagnostics)
        *diagnostics = program.errorOutput();
    program.stop();
    std::this_thread::sleep_for(kSettle);
    return shown ? *shown - start : -1.0;
}

// The figure the tool printed after `label` ("asked in 1416 us"), if any.
std::optional<double> figure(const QString &text, const QString &pattern)
{
    const QRegularExpressionMatch m = QRegularExpression(pattern).match(text);
    return m.hasMatch() ? std::optional<double>(m.captured(1).toDouble()) : std::nullopt;
}

// A stripped copy of `program` in `dir`, under its own name; the program
// itself when strip is not there or fails (said on stderr).
QString strippedCopy(const QTemporaryDir &dir, const char *program)
{
    QString path = QString::fromLocal8Bit(program);
    QString copy = dir.filePath(QFileInfo(path).fileName());
    QProcess strip;
    strip.start(QStringLiteral("strip"), {QStringLiteral("-o"), copy, path});
    if (strip.waitForFinished(30000) && strip.exitStatus() == QProcess::NormalExit && strip.exitCode() == 0)
        return copy;
    std::fprintf(stderr, "bench_kwin_startup: cannot strip %s; timing it as built\n", program);
    return path;
}

} // namespace

int main(int argc, char *argv[])
{
    bench::DriverStart start("bench_kwin_startup", argc, argv, kDefaultRounds);
    const int rounds = start.rounds();

    e2e::KWinSession session;
    const QString started = session.start(QStringLiteral(UNDERLAY_PATH));
    if (!started.isEmpty()) {
        std::fprintf(stderr, "bench_kwin_startup: KWin session: %s\n", qPrintable(started));
        return 1;
    }
    // Reads KWin's state only: prints each window KWin adds, with its
    // process and KWin's clock.
    const QString added = session.kwinMajor() >= 6 ? QStringLiteral("windowAdded") : QStringLiteral("clientAdded");
    if (!session.runScript(QStringLiteral("workspace.%1.connect(function (w) {"
                                          "  print('startup-bench shown ' + w.pid + ' ' + Date.now());"
                                          "});")
                               .arg(added))) {
        std::fprintf(stderr, "bench_kwin_startup: cannot watch KWin: %s\n", qPrintable(session.errorString()));
        return 1;
    }

    QTemporaryDir copies;
    if (!copies.isValid()) {
        std::fprintf(stderr, "bench_kwin_startup: no temporary directory\n");
        return 1;
    }
    std::vector<Subject> subjects{{"bare window", strippedCopy(copies, BAREWINDOW_PATH), {}},
                                  {"guideline", strippedCopy(copies, GUIDELINE_PATH), {}},
                                  {"rangeruler", strippedCopy(copies, RANGERULER_PATH), {}},
                                  {"slopeline", strippedCopy(copies, SLOPELINE_PATH), {}}};
    QProcessEnvironment diagnostics;
    diagnostics.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("overlay.startup=true\noverlay.windowsystem=true"));
    // Each line with the seconds since the process started.
    diagnostics.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{time process} %{message}"));
    // One start each to warm the caches, not counted; guideline's with the
    // tool's own account.
    QString account;
    for (Subject &s : subjects)
        sample(session, s, diagnostics, s.name == subjects[1].name ? &account : nullptr);
    for (int r = 0; r < rounds; ++r) {
        for (Subject &s : subjects) {
            const double ms = sample(session, s, {}, nullptr);
            (ms < 0 ? ++s.timeouts : (s.ms.push_back(ms), 0));
        }
    }

    std::printf("\n== bench_kwin_startup: spawn to KWin adding the window (%d rounds, KWin %d) ==\n", rounds,
                session.kwinMajor());
    const Subject &bare = subjects.front();
    if (bare.ms.empty()) {
        std::fprintf(stderr, "bench_kwin_startup: the bare window never showed\n");
        return 1;
    }
    const double bareMedian = bench::median(bare.ms);
    bool broken = false;
    for (const Subject &s : subjects) {
        if (s.ms.empty()) {
            std::fprintf(stderr, "bench_kwin_startup: %s never showed\n", s.name);
            broken = true;
            continue;
        }
        const double ratio = bench::median(s.ms) / bareMedian;
        std::printf("  %-12s median %7.1f ms  p90 %7.1f ms  (%zu samples, %d timeouts)  ratio %.2f\n", s.name,
                    bench::median(s.ms), bench::percentile(s.ms, 0.9), s.ms.size(), s.timeouts, ratio);
        if (&s != &bare)
            bench::summary("kwin_startup", std::string(s.name) + " start/bare under KWin (median ratio)",
                           bench::fixed(ratio, 2), "<= " + bench::fixed(kTargetRatio, 1), ratio <= kTargetRatio);
    }
    std::printf("  guideline's own account of its first start (seconds since it started):\n");
    for (const QString &line : account.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        std::printf("    %s\n", qPrintable(line.left(150)));
    if (const auto outputs = figure(account, QStringLiteral("Wayland output scales .* asked in (\\d+) us")))
        std::printf("  guideline: outputs asked before Qt connects in %.0f us\n", *outputs);
    if (const auto found = figure(account, QStringLiteral("scripting found in (\\d+) ms")))
        std::printf("  guideline: KWin's scripting found in %.0f ms (before the window)\n", *found);
    if (const auto probed = figure(account, QStringLiteral("scripting probed in (\\d+) ms")))
        std::printf("  guideline: KWin's scripting probed in %.0f ms (after the window)\n", *probed);
    session.unloadOwnScripts();
    return broken ? 1 : 0;
}
