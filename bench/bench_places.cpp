// The %place% lookup: the nearest of some 24,000 towns to a photo's
// position, through the index against measuring every town, alternately on
// the same positions in the same run: half where photos are mostly taken
// (within some 20 km of a listed town), half anywhere on the globe, where
// the index searches longest. The index is built once, on the first lookup;
// that cost is reported on its own. A lookup takes microseconds: a ratio
// under 0.05.

#include "show/place_names.h"

#include "median_ratio.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

namespace {

using namespace orvel;
using Clock = std::chrono::steady_clock;

std::vector<GeoPoint> Positions(int count) {
    std::mt19937 random(1);
    std::uniform_real_distribution<double> lat(-90, 90), lon(-180, 180), off(-0.2, 0.2);
    std::uniform_int_distribution<std::size_t> town(0, kPlaceCount - 1);
    std::vector<GeoPoint> points;
    for (int i = 0; i < count; ++i) {
        const PlaceRow& near = kPlaceRows[town(random)];
        points.push_back(i % 2 ? GeoPoint{lat(random), lon(random)}
                               : GeoPoint{near.lat + off(random), near.lon + off(random)});
    }
    return points;
}

template <class Lookup>
double SecondsPerLookup(const std::vector<GeoPoint>& points, Lookup lookup) {
    const auto start = Clock::now();
    for (const GeoPoint& p : points)
        benchmark::DoNotOptimize(lookup(p));
    return std::chrono::duration<double>(Clock::now() - start).count() / double(points.size());
}

void BM_NearestTownAgainstScan(benchmark::State& state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(NearestPlace({0, 0})); // builds the index
    const double build = std::chrono::duration<double>(Clock::now() - start).count();
    const std::vector<GeoPoint> points = Positions(200);
    std::vector<double> scan, indexed;
    for (auto _ : state) {
        scan.push_back(SecondsPerLookup(points, NearestPlaceByScan));
        indexed.push_back(SecondsPerLookup(points, NearestPlace));
    }
    bench::ReportMedianRatio(state, "scan", scan, "index", indexed, 0.05);
    state.counters["index_us"] = 1e6 * bench::Median(indexed);
    state.counters["build_ms"] = 1e3 * build;
}
BENCHMARK(BM_NearestTownAgainstScan)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
