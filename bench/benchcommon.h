#pragma once

// Timing, statistics and reporting shared by the benchmark programs. Every
// figure a benchmark compares with a target goes out as one line
//     SUMMARY|<benchmark>|<measure>|<value>|<target>|PASS or MISS
// which bench/run.sh gathers into its table. A miss is reported, never
// turned into a failing exit code: timings on a shared machine vary.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values);
double percentile(std::vector<double> values, double fraction);

// Keeps the compiler from dropping a result that nothing reads.
template <typename T>
inline void keep(const T &value)
{
    asm volatile("" : : "g"(&value) : "memory");
}

inline double nsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

struct Timing {
    double medianNs = 0; // median over the repeats of the time per op
    double lowNs = 0;    // fastest repeat
    double highNs = 0;   // slowest repeat
};

// Runs `repeats` batches of `iterations` calls op(i) and reports ns per call.
// `between` runs after each batch, outside the timed part (to let the server
// catch up, say).
template <typename Op, typename Between>
Timing timeOps(int repeats, int iterations, Op &&op, Between &&between)
{
    std::vector<double> perOp;
    perOp.reserve(static_cast<std::size_t>(repeats));
    for (int r = 0; r < repeats; ++r) {
        const auto start = Clock::now();
        for (int i = 0; i < iterations; ++i)
            op(i);
        perOp.push_back(nsSince(start) / iterations);
        between();
    }
    Timing t;
    t.medianNs = median(perOp);
    t.lowNs = *std::min_element(perOp.begin(), perOp.end());
    t.highNs = *std::max_element(perOp.begin(), perOp.end());
    return t;
}

template <typename Op>
Timing timeOps(int repeats, int iterations, Op &&op)
{
    return timeOps(repeats, iterations, std::forward<Op>(op), [] {});
}

// As timeOps, with as many iterations per batch as fill about `batch`.
template <typename Op>
Timing timeOpsFor(int repeats, std::chrono::milliseconds batch, Op &&op)
{
    int iterations = 1;
    for (;;) {
        const auto start = Clock::now();
        for (int i = 0; i < iterations; ++i)
            op(i);
        if (Clock::now() - start >= batch || iterations >= (1 << 24))
            break;
        iterations *= 2;
    }
    return timeOps(repeats, iterations, std::forward<Op>(op));
}

std::string formatNs(double ns); // "412 ns", "13.4 us", "1.23 ms"
std::string fixed(double v, int decimals);

void printTiming(const std::string &label, const Timing &t);

// One line for the runner's table (see above).
void summary(const std::string &benchmark, const std::string &measure, const std::string &value,
             const std::string &target, bool pass);
// A figure with no target, shown in the table for reference:
//     INFO|<benchmark>|<measure>|<value>
void info(const std::string &benchmark, const std::string &measure, const std::string &value);

// --- /proc -------------------------------------------------------------------

// Proportional set size in KiB, from /proc/PID/smaps_rollup.
std::optional<long> pssKiB(std::int64_t pid);
// Unique set size in KiB (Private_Clean + Private_Dirty): memory no other
// process shares, so unlike the PSS it does not depend on what else runs.
std::optional<long> ussKiB(std::int64_t pid);
// The part of the PSS in mappings of files whose path contains one of
// `parts`, from /proc/PID/smaps.
std::optional<long> pssOfFilesKiB(std::int64_t pid, const std::vector<std::string> &parts);
// User plus system CPU time of the whole process, in clock ticks.
std::optional<long long> cpuTicks(std::int64_t pid);
// Voluntary and involuntary context switches summed over all threads: each
// time a sleeping thread wakes and sleeps again counts one.
std::optional<long long> contextSwitches(std::int64_t pid);
long ticksPerSecond();

} // namespace bench
