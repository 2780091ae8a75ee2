#pragma once
// A component holding a transition between two given pictures without the
// animation driver, so that tools, benchmarks and tests draw single frames
// with the component's own renderer.

#include "platform/bitmap.h"
#include "transitions/orvelscreen.h"

namespace orvel {

class TFrameStage : public TOrvelscreen {
  public:
    explicit TFrameStage(ControlHost* host = nullptr) : TOrvelscreen(host) {}

    // Takes the pictures as a running transition holds them (both the same
    // size); the frame starts as the snapshot.
    void Stage(const Bitmap& snapshot, const Bitmap& picture);

    // Draws the frame of progress p (0..100) for the current Style and Step.
    const Bitmap& DrawAt(int p);

    // Holds back the host's immediate repaint after each frame, as a paint in
    // progress does, so that a frame costs its drawing alone.
    void HoldRepaint(bool hold) { FPainting = hold; }
};

} // namespace orvel
