#pragma once
// Paired measurements: the user's path (A) and its baseline (B) run one after
// the other, A B A B ..., so that whatever else the machine does at the time
// (two cores shared with other work) hits both alike. Each ratio is taken
// within its pair and reported as the median with the smallest and largest
// and the number of pairs. Memory is read from the kernel: resident set now
// and its peak since the last reset.

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace qelvan::bench {

inline double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Spread {
    double median = 0;
    double min = 0;
    double max = 0;
};

inline Spread spreadOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

/// Seconds of each side, pair by pair.
struct PairedTimes {
    std::vector<double> a;
    std::vector<double> b;

    size_t pairs() const { return std::min(a.size(), b.size()); }
    std::vector<double> ratios() const
    {
        std::vector<double> out;
        for (size_t i = 0; i < pairs(); ++i)
            out.push_back(a[i] / b[i]);
        return out;
    }
};

/// Runs `pairs` pairs, A then B each time. Either side may do untimed work
/// around what it measures: each returns the seconds it measured.
inline PairedTimes runPaired(int pairs, const std::function<double()>& a, const std::function<double()>& b)
{
    PairedTimes t;
    for (int i = 0; i < pairs; ++i) {
        t.a.push_back(a());
        t.b.push_back(b());
    }
    return t;
}

/// "A 812.3 ms (790.1–850.2) | B 402.2 ms (398.0–410.9) | A/B 2.02 (1.95–2.10), 5 pairs"
inline void printPaired(const char* what, const char* aName, const char* bName, const PairedTimes& t,
                        const char* target = nullptr)
{
    const Spread a = spreadOf(t.a);
    const Spread b = spreadOf(t.b);
    const Spread r = spreadOf(t.ratios());
    std::printf("%s\n", what);
    std::printf("  %-44s %10.1f ms  (%.1f–%.1f)\n", aName, a.median * 1e3, a.min * 1e3, a.max * 1e3);
    std::printf("  %-44s %10.1f ms  (%.1f–%.1f)\n", bName, b.median * 1e3, b.min * 1e3, b.max * 1e3);
    std::printf("  ratio A/B: median %.2f (%.2f–%.2f), %zu pairs, alternating A B A B%s%s\n", r.median, r.min,
                r.max, t.pairs(), target ? "; target " : "", target ? target : "");
    std::fflush(stdout);
}

inline long statusKiB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == key) {
            long value = -1;
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

/// Resident set now, in KiB, after giving freed heap back to the system.
inline long residentKiB()
{
    malloc_trim(0);
    return statusKiB("VmRSS:");
}

/// Starts a new peak: from here on peakResidentKiB() is the highest resident
/// set since this call.
inline void resetPeakResident()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

inline long peakResidentKiB()
{
    return statusKiB("VmHWM:");
}

inline double mib(long kib)
{
    return double(kib) / 1024.0;
}

} // namespace qelvan::bench
