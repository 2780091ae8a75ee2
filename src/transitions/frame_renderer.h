#pragma once
// The frame renderer: one frame of a transition from everything it depends on,
// passed in. The component's DrawFrame, the tools, the benchmarks and the tests
// all draw through it.

#include <functional>
#include <vector>

#include "base/random.h"
#include "gfx/bitmap.h"
#include "gfx/rect.h"

namespace orvel {

// Raised around a frame with the incoming picture and the frame being built.
using FrameHook = std::function<void(Bitmap& picture, Bitmap& screen)>;

struct FrameHooks {
    FrameHook before; // on the frame reset to the snapshot, before the style draws
    FrameHook custom; // style 0's drawing; without it style 0 jumps to its end
    FrameHook after;  // on the finished frame
};

struct FrameJob {
    FrameJob(Bitmap& screen, const Bitmap& snapshot, Bitmap& picture)
        : screen(screen), snapshot(snapshot), picture(picture) {}

    Bitmap& screen;         // drawn in place; the same size as the pictures
    const Bitmap& snapshot; // what the viewer saw: the frame of progress 0
    Bitmap& picture;        // the incoming picture: the frame of progress 100
    int style = 0;          // 0 .. kStyleCount - 1
    int progress = 0;       // 0 .. 100
    int step = 4;           // the comb styles' lag follows it
    bool reverse = false;   // the transition runs from 100 down to 0
    // The pictures of a reverse transition were swapped so that it ends on the
    // picture it brings (here the snapshot): its last frame, 0, is exactly that.
    bool reverseEndsOnPicture = false;
    Generator random = Generator::Process(); // the jittered and random styles draw from it
    FrameHooks hooks;
};

struct FrameResult {
    const Bitmap* frame = nullptr; // the pixels drawn: the job's screen
    // What changed since the frame before, in frame pixels.
    std::vector<TRect> dirty;
    // The progress the frame shows: style 0 without a handler jumps to the end.
    int progress = 0;
    // The frame is the transition's last.
    bool ended = false;
};

// Whether a transition running that way has reached its end.
constexpr bool TransitionEnded(bool reverse, int progress) {
    return reverse ? progress == 0 : progress == 100;
}

// Draws the frame of job.style at job.progress into job.screen. Every frame
// starts from the snapshot, so it depends on its progress alone.
FrameResult RenderFrame(const FrameJob& job);

} // namespace orvel
