#pragma once
// Pictures for frame tests: the incoming picture codes each pixel's own
// coordinates, and the snapshot has a red byte no incoming pixel has, so any
// frame pixel tells where it came from.

#include <utility>

#include "gfx/bitmap.h"
#include "gfx/rect.h"
#include "transitions/frame_renderer.h"

namespace orvel::test {

inline Bitmap SnapshotPicture(int w, int h) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(x, y, rgb(255, std::uint8_t(x * 3 + y * 5), std::uint8_t(x ^ y)));
    return b;
}

inline Bitmap IncomingPicture(int w, int h) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(
                x, y,
                rgb(std::uint8_t((x >> 8) + 16 * (y >> 8)), std::uint8_t(y), std::uint8_t(x)));
    return b;
}

inline bool FromSnapshot(TColor c) {
    return redOf(c) == 255;
}

// The incoming picture's pixel a frame pixel shows.
inline TPoint SourceOf(TColor c) {
    return {blueOf(c) + 256 * (redOf(c) & 15), greenOf(c) + 256 * (redOf(c) >> 4)};
}

// The frames of one transition, each drawn by RenderFrame into the same
// screen as the running transition draws them, whatever the frame before.
class FrameDrawer {
  public:
    FrameDrawer(Bitmap snapshot, Bitmap picture)
        : snapshot_(std::move(snapshot)), picture_(std::move(picture)), screen_(snapshot_) {}

    int style = 0, step = 4;
    bool reverse = false;
    FrameHooks hooks;

    const Bitmap& Draw(int p) { return *DrawFrame(p).frame; }
    FrameResult DrawFrame(int p) {
        FrameJob job(screen_, snapshot_, picture_);
        job.style = style;
        job.progress = p;
        job.step = step;
        job.reverse = reverse;
        job.hooks = hooks;
        return RenderFrame(job);
    }
    Bitmap& Picture() { return picture_; }
    Bitmap& Screen() { return screen_; }

  private:
    Bitmap snapshot_, picture_, screen_;
};

} // namespace orvel::test
