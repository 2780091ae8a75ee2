// The frame renderer: one frame of the running transition, drawn into
// ScreenBitmap for the current Style and Progress.
#include <cassert>
#include <optional>

#include "platform/raster.h"
#include "transitions/frame_extents.h"
#include "transitions/orvelscreen.h"
#include "transitions/pixel_styles.h"
#include "transitions/rect_styles.h"
#include "transitions/region_builders.h"
#include "transitions/region_copy.h"
#include "transitions/style_table.h"

namespace orvel {
namespace {

void DrawPiece(Bitmap& screen, const Bitmap& picture, const CopyPiece& piece) {
    if (piece.mirrorX || piece.mirrorY) {
        // A mirrored piece reads only what lies inside the picture.
        const TRect s = Intersect(piece.S, picture.bounds());
        stretchCopy(screen, piece.D, picture, s, piece.mirrorX, piece.mirrorY);
    } else {
        stretchCopy(screen, piece.D, picture, piece.S);
    }
}

// Pivot of a swing-in: the corner just outside the frame it turns about.
TPoint SwingPivot(int style, int W, int H) {
    switch (style) {
    case 119:
        return {-1, -1};
    case 120:
        return {-1, H};
    case 121:
        return {W, -1};
    default:
        return {W, H};
    }
}

} // namespace

void TCustomOrvelscreen::DrawFrame() {
    assert(FScreenBitmap && FSnapshotBitmap && FIncomingBitmap);
    Bitmap& screen = *FScreenBitmap;
    Bitmap& picture = *FIncomingBitmap;

    // Every frame starts from the snapshot, so it depends on Progress alone.
    draw(screen, 0, 0, *FSnapshotBitmap);
    if (OnBeforeNewFrame) OnBeforeNewFrame(this, picture, screen);

    const int W = picture.width(), H = picture.height();
    const TRect full{0, 0, W, H};
    const int style = FStyle;
    const StyleEntry& entry = StyleOf(style);
    FrameExtents e = ComputeExtents(W, H, FProgress, FStep);
    TRect D = full;
    std::optional<Region> region;
    std::optional<CopyPiece> lastPiece;

    switch (entry.family) {
    case StyleFamily::Custom:
        if (OnCustomDraw) {
            OnCustomDraw(this, picture, screen);
        } else if (FReverse) {
            // Without a handler the transition jumps to its end at once; the end of
            // a reverse transition is the snapshot, and stepping stops there.
            FProgress = 0;
        } else {
            // The picture over the whole frame: the completion step of p = 100
            // draws exactly that, so it is drawn once, there.
            FProgress = 100;
        }
        e.p = FProgress;
        break;
    case StyleFamily::RectCopy: {
        const RectPlan plan = PlanRectStyle(style, e);
        for (int i = 0; i + 1 < plan.count; ++i) {
            DrawPiece(screen, picture, plan.pieces[i]);
            InvalidatePictureRect(plan.pieces[i].D);
        }
        lastPiece = plan.last();
        D = plan.last().D;
        break;
    }
    case StyleFamily::CrossFade:
        BlendBitmaps(screen, picture, e.p);
        break;
    case StyleFamily::Swing: {
        const TPoint pivot = SwingPivot(style, W, H);
        RotateBitmap(screen, picture, pivot.X, pivot.Y, SwingAngle(e.p));
        break;
    }
    default:
        region = StyleRegion(style, e);
        break;
    }

    if (e.p == 100) {
        // The last frame of every style is exactly the new picture, and all of it
        // reaches the screen.
        draw(screen, 0, 0, picture);
        D = full;
    } else if (e.p > 0) {
        // A custom drawing is the caller's frame and is left as it is; the pixel
        // styles have drawn all they draw.
        if (lastPiece)
            DrawPiece(screen, picture, *lastPiece);
        else if (region)
            CopyThroughRegion(screen, picture, *region);
    }
    region.reset();

    InvalidatePictureRect(D);
    if (OnAfterNewFrame) OnAfterNewFrame(this, picture, screen);
    if (!FPainting) Update();
}

} // namespace orvel
