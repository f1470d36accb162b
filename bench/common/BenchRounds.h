// BenchRounds.h - what a benchmark that times a case against its peer in
// alternating rounds reports: the machine's load, the median and spread
// of each, and their ratio.
//
// Header only: the benchmarks that use it link nothing more for it.
#ifndef BENCH_COMMON_BENCHROUNDS_H
#define BENCH_COMMON_BENCHROUNDS_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace benchrounds {

// The load average of the last 1, 5 and 15 minutes.
inline std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The counters key (the median of v), key_lo and key_hi (its spread).
inline void putSpread(benchmark::State& state, const std::string& key, const std::vector<double>& v)
{
    if (v.empty())
        return;
    state.counters[key] = median(v);
    state.counters[key + "_lo"] = *std::min_element(v.begin(), v.end());
    state.counters[key + "_hi"] = *std::max_element(v.begin(), v.end());
}

// The wall time of one call, in seconds.
inline double seconds(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs the case and its peer once to warm up, then rounds times in
// alternating order, and sets the counters <name>_s, <peer>_s (each with
// _lo and _hi) and ratio (with its spread).
inline void timeAgainstPeer(benchmark::State& state, int rounds, const char* name,
                            const std::function<void()>& run, const char* peer,
                            const std::function<void()>& runPeer)
{
    run();
    runPeer();
    std::vector<double> t, p, ratio;
    for (int r = 0; r < rounds; ++r) {
        if (r % 2) {
            t.push_back(seconds(run));
            p.push_back(seconds(runPeer));
        } else {
            p.push_back(seconds(runPeer));
            t.push_back(seconds(run));
        }
        ratio.push_back(t.back() / p.back());
    }
    putSpread(state, std::string(name) + "_s", t);
    putSpread(state, std::string(peer) + "_s", p);
    putSpread(state, "ratio", ratio);
}

} // namespace benchrounds

#endif // BENCH_COMMON_BENCHROUNDS_H
