#pragma once
// The drift of a picture standing between transitions: a slow zoom from 100 %
// to 110 % toward a direction drawn per picture. Frames come from a copy of
// the frame the transition ended on, so each depends on its time alone.

#include "transitions/zoom_kernel.h"

namespace orvel {

// The zoom a drift ends on.
constexpr double kDriftEndZoom = 1.10;

// Drift frames come at the transition's Delay, but never more often than
// this, the Delay of the slower effect speeds: a drift moves by a fraction of
// a pixel a frame, so a faster pace would cost without showing, and about 33
// frames a second keep a full-screen drift well inside its share of one core.
constexpr std::uint32_t kDriftShortestPeriodMs = 30;

// The part of a width x height frame a drift shows at time t (0 at its start,
// 1 at its end): the zoom grows linearly from 1 to kDriftEndZoom, and the part
// moves from the centre toward the edge in direction (dx, dy), a unit vector,
// reaching it at the end. At t = 0 it is the whole frame.
ZoomWindow DriftWindow(int width, int height, double t, double dx, double dy);

} // namespace orvel
