#pragma once
// The transition style numbers: how many there are, and where each family
// whose styles run in one block begins and ends. The settings, the shell and
// the renderer all count styles by these; the catalogue itself (each number's
// family and arguments) is the style table of the renderer.

namespace orvel {

constexpr int kStyleCount = 128; // style numbers 0 .. kStyleCount - 1

// Style 0 is drawn by the caller's handler, or jumps to the end.
constexpr int kCustomStyle = 0;
// Wipes, slides, squeezes and stretches by rectangle copies.
constexpr int kFirstRectStyle = 1, kLastRectStyle = 57;
// Rounded fronts, combs and ragged edges, interleaved.
constexpr int kFirstRegionStyle = 58, kLastRegionStyle = 109;
constexpr int kFirstWedgeStyle = 110, kLastWedgeStyle = 117;
constexpr int kCrossFadeStyle = 118;
// The picture turned into place about a corner; off until a user turns them on.
constexpr int kFirstSwingStyle = 119, kLastSwingStyle = 122;
constexpr int kFirstSparkleStyle = 123, kLastSparkleStyle = 126;
constexpr int kDissolveStyle = 127;

} // namespace orvel
