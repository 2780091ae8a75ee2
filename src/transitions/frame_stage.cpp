/*
 * Stands a transition up by hand: Stage copies both pictures and marks the component busy, after
 * which each DrawAt sets the progress and draws that one frame.
 */
#include "transitions/frame_stage.h"

#include <cassert>
#include <memory>

namespace orvel {

void TFrameStage::Stage(const Bitmap& snapshot, const Bitmap& picture) {
    assert(snapshot.width() == picture.width() && snapshot.height() == picture.height());
    FScreenBitmap = std::make_unique<Bitmap>(snapshot);
    FSnapshotBitmap = std::make_unique<Bitmap>(snapshot);
    FIncomingBitmap = std::make_unique<Bitmap>(picture);
    FBusy = true;
    // Sizes the control to the pictures, so the picture rectangle matches them.
    SetBounds(Left(), Top(), picture.width(), picture.height());
    UpdatePictureRect();
}

const Bitmap& TFrameStage::DrawAt(int p) {
    assert(p >= 0 && p <= 100 && FBusy);
    FProgress = static_cast<std::uint8_t>(p);
    DrawFrame();
    return *FScreenBitmap;
}

} // namespace orvel
