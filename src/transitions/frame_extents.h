#pragma once
// How far a transition has advanced in one frame, in pixels of the picture.

namespace orvel {

struct FrameExtents {
    int W = 0, H = 0; // the picture's size
    int X = 0, Y = 0; // horizontal and vertical extent
    int N = 0;        // lag that snaps a comb's first phase complete
    int p = 0;        // progress 0..100
};

// Both extents follow p on the longer side and keep the picture's aspect
// ratio; the lag is Step/90 of the longer side.
FrameExtents ComputeExtents(int width, int height, int progress, int step);

// v div 2, truncated toward zero like every halving of the frame geometry.
constexpr int Half(int v) {
    return v / 2;
}

} // namespace orvel
