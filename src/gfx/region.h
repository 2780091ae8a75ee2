#pragma once

#include "gfx/rect.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace orvel {

enum class RegionOp { Union, Intersect, Xor, Diff };

// A set of pixels kept as sorted bands: each band covers rows [top, bottom)
// and holds sorted, non-touching spans [left, right). Adjacent bands never
// have equal span lists, so two equal pixel sets have equal representations.
//
// A pixel belongs to a rounded rectangle or a polygon when its centre
// (x + 0.5, y + 0.5) lies inside the shape.
class Region {
  public:
    struct Span {
        int left;
        int right;
        friend bool operator==(Span, Span) = default;
    };
    struct Band {
        int top;
        int bottom;
        std::uint32_t first; // index of the band's first span in spans()
        std::uint32_t count;
    };

    Region() = default; // empty
    explicit Region(const TRect& r);

    static Region rect(int x1, int y1, int x2, int y2) { return Region(TRect{x1, y1, x2, y2}); }
    // Rectangle (x1, y1, x2, y2) whose corners are cut by quarter ellipses of
    // width ew and height eh; an ellipse larger than the rectangle is reduced to it.
    static Region roundRect(int x1, int y1, int x2, int y2, int ew, int eh);
    // Filled by the winding rule (a pixel is in when the winding number at its centre is not 0).
    static Region polygon(std::span<const TPoint> points);

    Region combined(const Region& other, RegionOp op) const;
    Region united(const Region& other) const { return combined(other, RegionOp::Union); }
    Region intersected(const Region& other) const { return combined(other, RegionOp::Intersect); }
    Region xored(const Region& other) const { return combined(other, RegionOp::Xor); }
    Region subtracted(const Region& other) const { return combined(other, RegionOp::Diff); }

    Region translated(int dx, int dy) const;

    bool empty() const { return bands_.empty(); }
    bool contains(int x, int y) const;
    long long area() const;
    TRect bounds() const;

    const std::vector<Band>& bands() const { return bands_; }
    std::span<const Span> spans(const Band& band) const {
        return {spans_.data() + band.first, band.count};
    }
    // The band holding row y, or nullptr.
    const Band* bandAt(int y) const;

    friend bool operator==(const Region& a, const Region& b);

  private:
    friend class RegionBuilder;
    std::vector<Band> bands_;
    std::vector<Span> spans_;
};

// Builds a region from bands given from the top down, each with sorted,
// non-touching spans, keeping the band form canonical: a band whose spans
// equal those of the band it touches above extends that band.
class RegionBuilder {
  public:
    void addBand(int top, int bottom, std::span<const Region::Span> spans);
    Region take() { return std::move(region_); }

  private:
    Region region_;
};

} // namespace orvel
