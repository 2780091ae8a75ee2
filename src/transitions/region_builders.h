#pragma once
// The clip regions of the region styles: the new picture shows through the
// region of its frame. Every region is cut to the frame (0, 0, W, H), which
// changes no drawn pixel. Builders that jitter draw from the given generator
// (the process-wide one unless told) in the order their pieces are listed.

#include "base/random.h"
#include "gfx/region.h"
#include "transitions/frame_extents.h"

namespace orvel {

// Five-pixel bands in two phases: horizontal bands driven by A and hMode,
// vertical ones by B and vMode, united. N snaps the first phase complete.
Region CombRegion(int A, int B, int W, int H, int N, int hMode, int vMode);

// Style 99: only where both grids have arrived, the combs of modes (1, 1) and (2, 2).
Region CombMeetRegion(int A, int B, int W, int H, int N);

// Five-pixel strips whose ends jitter while the extent is short of the side.
Region RaggedRegion(int A, int B, int W, int H, int hMode, int vMode,
                    Generator random = Generator::Process());

// The triangle (x0, y0), (x1, y1), (x2, y2).
Region TriangleRegion(int x0, int y0, int x1, int y1, int x2, int y2);

// A straight wipe with a fringe of random blocks ahead of its edge.
Region SparkleRegion(int A, int B, int W, int H, int hMode, int vMode,
                     Generator random = Generator::Process());

// Squares on a grid, each present with probability p percent.
Region DissolveRegion(int W, int H, int p, Generator random = Generator::Process());

// Rounded fronts and irises: the shape the style's entry names.
Region RoundFrontRegion(int style, const FrameExtents& e);

// Wedges: the shape the style's entry names.
Region WedgeRegion(int style, const FrameExtents& e);

// The region of any region style for one frame.
Region StyleRegion(int style, const FrameExtents& e, Generator random = Generator::Process());

} // namespace orvel
