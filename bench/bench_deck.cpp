// Dealing a round of 100,000 pictures at the start of a show and at each
// round's end, on the show's thread: the weighted round (ShuffleMode 2)
// against the fair one (ShuffleMode 1) on the same list, alternately in the
// same run. Libraries: a trip of 30,000 among folders of 100; folders of 7;
// fifty folders of 2,000. The weighted deal sorts, races and keeps each
// folder to its share; it may cost many times the fair one's shuffle but
// stays well under a picture's time on screen: a ratio under 60.

#include "show/shuffle_order.h"

#include "median_ratio.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace orvel;
using Clock = std::chrono::steady_clock;

constexpr int kPictures = 100000;

TextList Library(int shape) {
    TextList list;
    for (int i = 0; i < kPictures; ++i) {
        const int folder = shape == 0   ? (i < 30000 ? 0 : 1 + (i - 30000) / 100)
                           : shape == 1 ? i / 7
                                        : i / 2000;
        list.push_back("/photos/f" + std::to_string(folder) + "/img" + std::to_string(i) + ".jpg");
    }
    return list;
}

std::vector<std::int32_t> Days() {
    const std::int32_t today = DayNumber(2024, 6, 15);
    std::vector<std::int32_t> days;
    for (int i = 0; i < kPictures; ++i)
        days.push_back(today - std::int32_t(i * 7919 % 6000));
    return days;
}

template <class Deal> double Seconds(Deal deal) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(deal());
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_WeightedRoundAgainstFair(benchmark::State& state) {
    const TextList list = Library(int(state.range(0)));
    const std::vector<std::int32_t> days = Days();
    const std::int32_t today = DayNumber(2024, 6, 15);
    std::vector<double> fair, weighted;
    std::uint32_t seed = 1;
    for (auto _ : state) {
        ++seed;
        fair.push_back(Seconds([&] { return ShuffleOrder(list, seed).Position(); }));
        weighted.push_back(
            Seconds([&] { return ShuffleOrder(list, seed, today, days).Position(); }));
    }
    bench::ReportMedianRatio(state, "fair", fair, "weighted", weighted, 60);
}
BENCHMARK(BM_WeightedRoundAgainstFair)
    ->ArgName("library")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

} // namespace

BENCHMARK_MAIN();
