/*
 * Maps a style number to the clip region its frame shows: the style's table entry picks a family,
 * and that family's builder gets the frame extents, scaled or passed whole.
 */
#include <cassert>

#include "transitions/region_builders.h"
#include "transitions/style_table.h"

namespace orvel {

Region StyleRegion(int style, const FrameExtents& e, Generator random) {
    const StyleEntry& s = StyleOf(style);
    // The entry scales the extents, so xScale 2 with X = 30 gives A = 60; a style without lag
    // passes N as 0.
    const int A = s.xScale * e.X, B = s.yScale * e.Y, N = s.lag ? e.N : 0;
    switch (s.family) {
    case StyleFamily::RoundFront:
        return RoundFrontRegion(style, e);
    case StyleFamily::Comb:
        return CombRegion(A, B, e.W, e.H, N, s.hMode, s.vMode);
    case StyleFamily::CombMeet:
        return CombMeetRegion(A, B, e.W, e.H, N);
    case StyleFamily::Ragged:
        return RaggedRegion(A, B, e.W, e.H, s.hMode, s.vMode, random);
    case StyleFamily::Wedge:
        return WedgeRegion(style, e);
    case StyleFamily::Sparkle:
        return SparkleRegion(A, B, e.W, e.H, s.hMode, s.vMode, random);
    case StyleFamily::Dissolve:
        return DissolveRegion(e.W, e.H, e.p, random);
    default:
        assert(false && "not a region style");
        return {};
    }
}

} // namespace orvel
