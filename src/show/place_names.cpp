#include "show/place_names.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace orvel {

namespace {

constexpr double kEarthKm = 6371.0088;
// The table lists towns of 15,000 people or more by one point each, and such
// a town reaches a few kilometres from it. Further out, the photo may well be
// in a village the table lacks: the town is then only named as a neighbour.
constexpr double kInTownKm = 5;
// Beyond this, the nearest town says little of where the photo was taken.
constexpr double kNearTownKm = 50;

// Towns as points on the unit sphere, in a k-d tree laid out in the array
// itself: the middle of each range splits it on the axis of its depth. The
// straight-line (chord) distance orders points as the great circle does.
struct Point {
    float p[3];
    std::uint32_t row;
};

Point OnSphere(double lat, double lon, std::uint32_t row = 0) {
    const double la = lat * std::numbers::pi / 180, lo = lon * std::numbers::pi / 180;
    return {{float(std::cos(la) * std::cos(lo)), float(std::cos(la) * std::sin(lo)),
             float(std::sin(la))},
            row};
}

double Chord2(const Point& a, const Point& b) {
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        const double d = double(a.p[i]) - double(b.p[i]);
        sum += d * d;
    }
    return sum;
}

NearPlace Found(const Point* best, double chord2) {
    if (!best) return {};
    return {&kPlaceRows[best->row], 2 * kEarthKm * std::asin(std::min(1.0, std::sqrt(chord2) / 2))};
}

class PlaceIndex {
  public:
    PlaceIndex() : points_(kPlaceCount) {
        for (std::uint32_t i = 0; i < kPlaceCount; ++i)
            points_[i] = OnSphere(kPlaceRows[i].lat, kPlaceRows[i].lon, i);
        Build(0, points_.size(), 0);
    }

    NearPlace Nearest(const Point& q) const {
        const Point* best = nullptr;
        double best2 = INFINITY;
        Search(0, points_.size(), 0, q, best, best2);
        return Found(best, best2);
    }

    NearPlace Scan(const Point& q) const {
        const Point* best = nullptr;
        double best2 = INFINITY;
        for (const Point& p : points_)
            if (const double d2 = Chord2(p, q); d2 < best2) best = &p, best2 = d2;
        return Found(best, best2);
    }

  private:
    void Build(std::size_t lo, std::size_t hi, int axis) {
        if (hi - lo < 2) return;
        const std::size_t mid = lo + (hi - lo) / 2;
        std::nth_element(points_.begin() + std::ptrdiff_t(lo),
                         points_.begin() + std::ptrdiff_t(mid),
                         points_.begin() + std::ptrdiff_t(hi),
                         [axis](const Point& a, const Point& b) { return a.p[axis] < b.p[axis]; });
        Build(lo, mid, (axis + 1) % 3);
        Build(mid + 1, hi, (axis + 1) % 3);
    }

    void Search(std::size_t lo, std::size_t hi, int axis, const Point& q, const Point*& best,
                double& best2) const {
        if (lo >= hi) return;
        const std::size_t mid = lo + (hi - lo) / 2;
        const Point& at = points_[mid];
        if (const double d2 = Chord2(at, q); d2 < best2) best = &at, best2 = d2;
        const double off = double(q.p[axis]) - double(at.p[axis]);
        const int next = (axis + 1) % 3;
        if (off < 0) {
            Search(lo, mid, next, q, best, best2);
            if (off * off < best2) Search(mid + 1, hi, next, q, best, best2);
        } else {
            Search(mid + 1, hi, next, q, best, best2);
            if (off * off < best2) Search(lo, mid, next, q, best, best2);
        }
    }

    std::vector<Point> points_;
};

const PlaceIndex& Index() {
    static const PlaceIndex index; // built by the first caller, once
    return index;
}

} // namespace

NearPlace NearestPlace(GeoPoint at) {
    return Index().Nearest(OnSphere(at.lat, at.lon));
}

NearPlace NearestPlaceByScan(GeoPoint at) {
    return Index().Scan(OnSphere(at.lat, at.lon));
}

std::string PlaceName(GeoPoint at) {
    if (!std::isfinite(at.lat) || !std::isfinite(at.lon) || std::abs(at.lat) > 90 ||
        std::abs(at.lon) > 180)
        return {};
    const NearPlace near = NearestPlace(at);
    if (!near.row || near.km > kNearTownKm) return {};
    std::string name = near.km > kInTownKm ? "near " : "";
    name += kPlaceNames + near.row->name;
    name += ", ";
    name += kPlaceCountries[near.row->country];
    return name;
}

} // namespace orvel
