#pragma once
// Two sets of times measured in the same run, reported by their medians (a
// busy machine delays a sample now and then, whatever is measured) and the
// ratio of the measured median to the baseline's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvel::bench {

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Seconds in, milliseconds out as NAME_ms counters, plus "ratio" and "target".
inline void ReportMedianRatio(benchmark::State& state, const std::string& baselineName,
                              const std::vector<double>& baseline, const std::string& name,
                              const std::vector<double>& measured, double target) {
    const double base = Median(baseline), ours = Median(measured);
    state.counters[baselineName + "_ms"] = 1e3 * base;
    state.counters[name + "_ms"] = 1e3 * ours;
    state.counters["ratio"] = ours / base;
    state.counters["target"] = target;
}

} // namespace orvel::bench
