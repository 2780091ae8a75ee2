#include <cassert>
#include <iterator>

#include "transitions/region_builders.h"
#include "transitions/style_table.h"

namespace orvel {
namespace {

using Shape = Region (*)(const FrameExtents&);

// The shapes of the rounded-front styles; a style's entry names its row.
// clang-format off
constexpr Shape kShapes[] = {
  // 58, 59: left and right fronts
  [](const FrameExtents& e) { return Region::roundRect(-2 * e.W, -5, 2 * e.X, e.H + 5, 2 * e.W, 2 * e.W); },
  [](const FrameExtents& e) { return Region::roundRect(e.W - 2 * e.X, -5, 3 * e.W, e.H + 5, 2 * e.W, 2 * e.W); },
  // 69, 70: top and bottom fronts
  [](const FrameExtents& e) { return Region::roundRect(-5, -2 * e.H, e.W + 5, 2 * e.Y, 2 * e.H, 2 * e.H); },
  [](const FrameExtents& e) { return Region::roundRect(-5, e.H - 2 * e.Y, e.W + 5, 3 * e.H, 2 * e.H, 2 * e.H); },
  // 80..83: corner fronts
  [](const FrameExtents& e) { return Region::roundRect(-2 * e.W, -2 * e.H, 2 * e.X, 2 * e.Y, 2 * e.W, 2 * e.H); },
  [](const FrameExtents& e) { return Region::roundRect(e.W - 2 * e.X, -2 * e.H, 3 * e.W, 2 * e.Y, 2 * e.W, 2 * e.H); },
  [](const FrameExtents& e) { return Region::roundRect(-2 * e.W, e.H - 2 * e.Y, 2 * e.X, 3 * e.H, 2 * e.W, 2 * e.H); },
  // A circular front: its corner ellipse is as wide as it is high.
  [](const FrameExtents& e) { return Region::roundRect(e.W - 2 * e.X, e.H - 2 * e.Y, 3 * e.W, 3 * e.H, 2 * e.H, 2 * e.H); },
  // 84, 85: the iris opening and closing
  [](const FrameExtents& e) {
    return Region::roundRect(Half(e.W) - e.X, Half(e.H) - e.Y, Half(e.W) + e.X, Half(e.H) + e.Y,
                             9 * e.X / 5, 9 * e.Y / 5)
        .intersected(Region(TRect{0, 0, e.W, e.H}));
  },
  [](const FrameExtents& e) {
    // The frame exclusive-or the hole: inside the frame that is the frame
    // less the hole, and nothing outside the frame is ever drawn.
    return Region(TRect{0, 0, e.W, e.H})
        .subtracted(Region::roundRect(e.X - Half(e.W), e.Y - Half(e.H), Half(3 * e.W) - e.X,
                                      Half(3 * e.H) - e.Y, 9 * (e.W - e.X) / 5,
                                      9 * (e.H - e.Y) / 5));
  },
};
// clang-format on

} // namespace

Region RoundFrontRegion(int style, const FrameExtents& e) {
    const StyleEntry& entry = StyleOf(style);
    assert(entry.family == StyleFamily::RoundFront && entry.shape < std::size(kShapes));
    return kShapes[entry.shape](e);
}

} // namespace orvel
