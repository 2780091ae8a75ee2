#pragma once
// The drift of a picture standing between transitions: a slow zoom from 100 %
// to 110 % toward a direction drawn per picture. Frames come from a copy of
// the frame the transition ended on, so each depends on its time alone.

#include "gfx/bitmap.h"
#include "gfx/rect.h"
#include "transitions/compose.h"
#include "transitions/zoom_kernel.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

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

class TTimer;

// What a drift needs of the component whose frame it drifts.
class DriftHost {
  public:
    // The frame shown, which the drift draws in place.
    virtual Bitmap& DriftFrame() = 0;
    // How long a drift takes, read at each frame: PanZoomMs.
    virtual std::uint32_t DriftDurationMs() const = 0;
    // The drift drew a new frame over the whole of DriftFrame: show it.
    virtual void DriftFrameDrawn() = 0;

  protected:
    ~DriftHost() = default;
};

// The drift of the frame shown: started when a transition completes, stepped
// by a timer of the main loop. Its directions come from a seed of its own, so
// drifting takes no draws from the process-wide generator. Main thread.
class PictureDrift {
  public:
    PictureDrift(DriftHost& host, std::uint32_t seed);
    PictureDrift(const PictureDrift&) = delete;
    PictureDrift& operator=(const PictureDrift&) = delete;
    ~PictureDrift();

    // Milliseconds between drift frames for a transition paced at `delay`.
    static std::uint32_t PeriodMs(std::uint32_t delay) {
        return std::max(delay, kDriftShortestPeriodMs);
    }

    // Starts drifting from the frame as it stands, a frame each periodMs.
    // `captions`, those the frame shows composed into it, are taken out of
    // the frame and laid over each drift frame where they stand.
    void Start(std::span<const CaptionRecord> captions, std::uint32_t periodMs);
    // Draws the frame of the time elapsed; stops at the end or when the
    // frame was replaced under the drift.
    void Step();
    // Holds the drift where it stands, or lets it go on; the time held does not count.
    void Hold(bool hold);
    // Ends the drift where it stands; the frame keeps what it shows.
    void Stop();
    bool Drifting() const { return !source_.empty(); }
    // The part of `frame` the drift shows at time t, 0 .. 1.
    ZoomWindow WindowOf(const Bitmap& frame, double t) const {
        return DriftWindow(frame.width(), frame.height(), t, dx_, dy_);
    }

  private:
    void TakeCaption(const CaptionRecord& caption);

    DriftHost& host_;
    std::unique_ptr<TTimer> timer_; // made with the first drift
    // The frame the drift started from, its start on the loop's clock and its
    // direction.
    Bitmap source_;
    std::uint32_t start_ = 0;
    bool held_ = false;
    std::uint32_t heldAt_ = 0;
    double dx_ = 0, dy_ = 0;
    std::uint32_t seed_;
    // Each caption for its box of the frame: drawn over black (its ink), and
    // what it lets through of white; over any pixel p it shows
    // ink + keep * p / 255, exact for anything drawn by blending over. None
    // when the frame has none.
    struct CaptionLayer {
        Bitmap ink, keep;
        TRect box;
    };
    std::vector<CaptionLayer> captions_;
};

} // namespace orvel
