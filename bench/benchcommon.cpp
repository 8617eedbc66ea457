/*
 * Turns timing samples into percentiles and printed report lines, and reads a process's memory,
 * CPU time and context switches from /proc. The /proc readers build on two helpers: one loads a
 * whole file as text, the other picks a number by its field name. A file that cannot be opened
 * reads as empty text, which the memory and CPU readers turn into nullopt, so a failed reading is
 * never mistaken for a zero.
 */
#include "benchcommon.h"

#include <dirent.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace bench {

double percentile(std::vector<double> values, double fraction)
{
    // NaN fails every <= test, so a ratio computed from no samples cannot meet its target.
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    // The position may fall between two samples and is then interpolated: for 10, 20, 30, 40 at
    // 0.5 it is 1.5, halfway between 20 and 30, giving 25. The fraction must lie in 0 to 1, or the
    // indexes leave the vector.
    const double pos = fraction * static_cast<double>(values.size() - 1);
    const auto lower = static_cast<std::size_t>(std::floor(pos));
    const auto upper = static_cast<std::size_t>(std::ceil(pos));
    const double weight = pos - static_cast<double>(lower);
    return values[lower] * (1.0 - weight) + values[upper] * weight;
}

double median(std::vector<double> values)
{
    return percentile(std::move(values), 0.5);
}

std::string fixed(double v, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

std::string formatNs(double ns)
{
    if (ns < 1e3)
        return fixed(ns, 0) + " ns";
    // Two decimals below 10 us and one above: 4120 ns gives "4.12 us", 13400 ns gives "13.4 us".
    if (ns < 1e6)
        return fixed(ns / 1e3, ns < 1e4 ? 2 : 1) + " us";
    return fixed(ns / 1e6, 2) + " ms";
}

void printTiming(const std::string &label, const Timing &t)
{
    std::printf("  %-66s %10s/op  (repeats %s .. %s)\n", label.c_str(), formatNs(t.medianNs).c_str(),
                formatNs(t.lowNs).c_str(), formatNs(t.highNs).c_str());
    std::fflush(stdout);
}

void summary(const std::string &benchmark, const std::string &measure, const std::string &value,
             const std::string &target, bool pass)
{
    std::printf("SUMMARY|%s|%s|%s|%s|%s\n", benchmark.c_str(), measure.c_str(), value.c_str(), target.c_str(),
                pass ? "PASS" : "MISS");
    // Piped output is block-buffered, so without the flush a reader would see the line late.
    std::fflush(stdout);
}

void info(const std::string &benchmark, const std::string &measure, const std::string &value)
{
    std::printf("INFO|%s|%s|%s\n", benchmark.c_str(), measure.c_str(), value.c_str());
    std::fflush(stdout);
}

namespace {

std::string procPath(std::int64_t pid, const char *leaf)
{
    return "/proc/" + std::to_string(pid) + "/" + leaf;
}

std::string readFile(const std::string &path)
{
    std::string text;
    if (std::FILE *f = std::fopen(path.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        // Files in /proc report a size of zero, so the text is read until fread returns nothing
        // rather than sized in advance.
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// The number after "Name:" at the start of a line ("Pss:   123 kB").
std::optional<long long> fieldOf(const std::string &path, const std::string &name)
{
    const std::string text = readFile(path);
    std::size_t at = 0;
    while (at < text.size()) {
        // The match must start a line and end at the colon: "Pss" does not pick up "Pss_Anon:",
        // nor "voluntary_ctxt_switches" the tail of "nonvoluntary_ctxt_switches". If the name ends
        // the text, the index reads the string's terminating null.
        if (text.compare(at, name.size(), name) == 0 && text[at + name.size()] == ':')
            return std::strtoll(text.c_str() + at + name.size() + 1, nullptr, 10);
        at = text.find('\n', at);
        if (at == std::string::npos)
            break;
        ++at;
    }
    return std::nullopt;
}

} // namespace

std::optional<long> pssKiB(std::int64_t pid)
{
    const auto v = fieldOf(procPath(pid, "smaps_rollup"), "Pss");
    if (!v)
        return std::nullopt;
    return static_cast<long>(*v);
}

std::optional<long> ussKiB(std::int64_t pid)
{
    const std::string path = procPath(pid, "smaps_rollup");
    const auto clean = fieldOf(path, "Private_Clean");
    const auto dirty = fieldOf(path, "Private_Dirty");
    if (!clean || !dirty)
        return std::nullopt;
    return static_cast<long>(*clean + *dirty);
}

std::optional<long> pssOfFilesKiB(std::int64_t pid, const std::vector<std::string> &parts)
{
    const std::string text = readFile(procPath(pid, "smaps"));
    // Only an unreadable or empty file is a failure; a process with no matching mapping gives 0.
    if (text.empty())
        return std::nullopt;
    long total = 0;
    bool counting = false;
    std::size_t at = 0;
    while (at < text.size()) {
        auto end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const auto space = line.find(' ');
        // A mapping's header starts with its address range, "7f12-7f34 r--p ...";
        // the fields that follow ("Pss:   12 kB") belong to it.
        if (space != std::string::npos && line.find('-') < space && line.find(':') > space) {
            // Each header decides afresh, so counting stops at the next mapping whose path matches
            // none of the parts.
            counting = std::any_of(parts.begin(), parts.end(),
                                   [&](const std::string &part) { return line.find(part) != std::string::npos; });
        } else if (counting && line.compare(0, 4, "Pss:") == 0) {
            // strtol skips the padding and stops before "kB".
            total += std::strtol(line.c_str() + 4, nullptr, 10);
        }
    }
    return total;
}

std::optional<long long> cpuTicks(std::int64_t pid)
{
    const std::string text = readFile(procPath(pid, "stat"));
    // The command name may hold spaces and parentheses: fields count from
    // the last ')'. Field 3 (state) follows it; utime is field 14, stime 15.
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    const char *p = text.c_str() + close + 1;
    // Stays -1 unless the loop reaches the field, which tells a cut-off line from a true zero.
    long long utime = -1;
    long long stime = -1;
    for (int field = 3; field <= 15 && *p != '\0'; ++field) {
        while (*p == ' ')
            ++p;
        char *end = nullptr;
        const long long value = std::strtoll(p, &end, 10);
        if (field == 14)
            utime = value;
        else if (field == 15)
            stime = value;
        // The state is a letter, so strtoll consumes nothing and leaves end at p; stepping one
        // character on keeps the field count in line.
        p = end != p ? end : p + 1;
        while (*p != ' ' && *p != '\0')
            ++p;
    }
    if (utime < 0 || stime < 0)
        return std::nullopt;
    return utime + stime;
}

std::optional<long long> contextSwitches(std::int64_t pid)
{
    const std::string taskDir = procPath(pid, "task");
    DIR *dir = ::opendir(taskDir.c_str());
    if (dir == nullptr)
        return std::nullopt;
    long long total = 0;
    while (const dirent *entry = ::readdir(dir)) {
        // Skips "." and ".."; the other entries are named by thread id.
        if (entry->d_name[0] == '.')
            continue;
        const std::string status = taskDir + "/" + entry->d_name + "/status";
        // A thread that ends after being listed has no status file left and adds 0 instead of
        // failing the whole sum.
        total += fieldOf(status, "voluntary_ctxt_switches").value_or(0);
        total += fieldOf(status, "nonvoluntary_ctxt_switches").value_or(0);
    }
    ::closedir(dir);
    return total;
}

long ticksPerSecond()
{
    // Converts cpuTicks to time: at 100 ticks per second, one tick is 10 ms.
    return ::sysconf(_SC_CLK_TCK);
}

} // namespace bench
