#include "transitions/frame_renderer.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <optional>

#include "gfx/raster.h"
#include "transitions/frame_extents.h"
#include "transitions/orvelscreen.h"
#include "transitions/pixel_styles.h"
#include "transitions/rect_styles.h"
#include "transitions/rect_union.h"
#include "transitions/region_builders.h"
#include "transitions/region_copy.h"
#include "transitions/style_table.h"

namespace orvel {
namespace {

// The source rectangle a piece draws from: only what lies inside the picture,
// stretched over the whole destination. A source running past the picture's
// edge (the stretched band ahead of a wipe near its end) would otherwise leave
// a stripe of the old picture where its samples fall outside.
TRect SourceOf(const CopyPiece& piece, const Bitmap& picture) {
    return Intersect(piece.S, picture.bounds());
}

void DrawPiece(Bitmap& screen, const Bitmap& picture, const CopyPiece& piece) {
    stretchCopy(screen, piece.D, picture, SourceOf(piece, picture), piece.mirrorX, piece.mirrorY);
}

// A swing-in's pivot: its corner, just outside the frame.
TPoint PivotPoint(Pivot pivot, int W, int H) {
    switch (pivot) {
    case Pivot::TopLeft:
        return {-1, -1};
    case Pivot::BottomLeft:
        return {-1, H};
    case Pivot::TopRight:
        return {W, -1};
    case Pivot::BottomRight:
        break;
    }
    return {W, H};
}

// The pixels the first n pieces of a plan overwrite whole: a piece whose
// source lies inside the picture writes every pixel of its destination.
Region CoveredBy(const RectPlan& plan, int n, const Bitmap& picture) {
    RectUnion covered;
    for (int i = 0; i < n; ++i) {
        const CopyPiece& piece = plan.pieces[i];
        const TRect s = SourceOf(piece, picture);
        if (!s.IsEmpty() && Intersect(s, picture.bounds()) == s) covered.Add(piece.D.Normalized());
    }
    return covered.Build(picture.bounds());
}

// Copies the background through `uncovered`, the frame less what the pieces
// drawn next overwrite. Each run is widened to whole cache lines of the frame
// row: the extra bytes lie under the pieces, which draw over them, and whole
// lines copy much faster than runs that start and end inside them.
void LayAround(Bitmap& screen, const Bitmap& background, const Region& uncovered) {
    const std::ptrdiff_t rowBytes = std::ptrdiff_t(screen.width()) * 3;
    for (const Region::Band& band : uncovered.bands())
        for (int y = band.top; y < band.bottom; ++y) {
            std::uint8_t* out = screen.row(y);
            const std::uint8_t* in = background.row(y);
            const auto line = [out](std::ptrdiff_t at) {
                return at - std::ptrdiff_t((reinterpret_cast<std::uintptr_t>(out) + at) & 63);
            };
            for (const Region::Span& span : uncovered.spans(band)) {
                const std::ptrdiff_t from = std::max<std::ptrdiff_t>(line(3 * span.left), 0);
                const std::ptrdiff_t to = std::min(line(3 * span.right + 63), rowBytes);
                std::memcpy(out + from, in + from, std::size_t(to - from));
            }
        }
}

} // namespace

FrameResult RenderFrame(const FrameJob& job) {
    Bitmap& screen = job.screen;
    Bitmap& picture = job.picture;
    const int W = picture.width(), H = picture.height();
    assert(screen.width() == W && screen.height() == H && job.snapshot.width() == W &&
           job.snapshot.height() == H);
    const TRect full{0, 0, W, H};
    const int style = job.style;
    const StyleEntry& entry = StyleOf(style);
    FrameResult result;
    result.frame = &screen;
    result.progress = job.progress;

    // When nothing else draws on the frame first, the styles take the snapshot
    // as their background and write each pixel once instead of copying it whole
    // and then drawing over it.
    const bool fromSnapshot =
        job.hooks.before || screen.clip() || entry.family == StyleFamily::Custom;
    if (fromSnapshot) {
        draw(screen, 0, 0, job.snapshot);
        if (job.hooks.before) job.hooks.before(picture, screen);
    }
    const Bitmap& background = fromSnapshot ? screen : job.snapshot;
    bool laid = fromSnapshot; // the frame shows its background wherever nothing else is drawn

    FrameExtents e = ComputeExtents(W, H, job.progress, job.step);
    TRect D = full;
    std::optional<Region> region;

    switch (entry.family) {
    case StyleFamily::Custom:
        if (job.hooks.custom) {
            job.hooks.custom(picture, screen);
        } else {
            // The transition jumps to its end at once: the picture over the whole
            // frame, or for a reverse transition the snapshot, where stepping stops.
            // The completion step of p = 100 draws the picture, so it is drawn once,
            // there.
            result.progress = job.reverse ? 0 : 100;
        }
        e.p = result.progress;
        break;
    case StyleFamily::RectCopy: {
        const RectPlan plan = PlanRectStyle(style, e);
        // The last piece is the completion step's, drawn strictly between 0 and
        // 100; at 100 the whole picture covers every piece.
        const int drawn = e.p > 0 ? plan.count : plan.count - 1;
        if (e.p < 100) {
            if (!laid) {
                LayAround(screen, background,
                          Region(full).subtracted(CoveredBy(plan, drawn, picture)));
                laid = true;
            }
            for (int i = 0; i < drawn; ++i)
                DrawPiece(screen, picture, plan.pieces[i]);
        }
        for (int i = 0; i + 1 < plan.count; ++i)
            result.dirty.push_back(plan.pieces[i].D);
        D = plan.last().D;
        break;
    }
    case StyleFamily::CrossFade:
        if (e.p < 100) {
            BlendBitmaps(screen, background, picture, e.p);
            laid = true;
        }
        break;
    case StyleFamily::Swing:
        if (e.p < 100) {
            const TPoint pivot = PivotPoint(entry.pivot, W, H);
            RotateBitmap(screen, background, picture, pivot.X, pivot.Y, SwingAngle(e.p));
            laid = true;
        }
        break;
    default:
        // Built at every progress, so the generator is drawn the same way each frame.
        region = StyleRegion(style, e, job.random);
        if (e.p > 0 && e.p < 100) {
            ComposeThroughRegion(screen, background, picture, *region);
            laid = true;
        }
        break;
    }

    if (e.p == 100) {
        // The last frame of every style is exactly the new picture, and all of it
        // reaches the screen.
        draw(screen, 0, 0, picture);
        D = full;
    } else if (e.p == 0 && job.reverse && job.reverseEndsOnPicture) {
        // Run backwards onto the picture, the last frame is exactly that
        // picture (here the snapshot), as a forward one ends on its own.
        draw(screen, 0, 0, job.snapshot);
        D = full;
    } else if (!laid) {
        draw(screen, 0, 0, background);
    }
    region.reset();

    result.dirty.push_back(D);
    if (job.hooks.after) job.hooks.after(picture, screen);
    result.ended = TransitionEnded(job.reverse, result.progress);
    return result;
}

void TCustomOrvelscreen::DrawFrame() {
    assert(FScreenBitmap && FRun.snapshot && FRun.incoming);
    // The component's events receive it as their sender.
    const auto raise = [this](const TCustomDrawEvent& event) -> FrameHook {
        if (!event) return {};
        return [this, &event](Bitmap& picture, Bitmap& screen) { event(this, picture, screen); };
    };
    FrameJob job(*FScreenBitmap, *FRun.snapshot, *FRun.incoming);
    job.style = FStyle;
    job.progress = FProgress;
    job.step = FStep;
    job.reverse = FReverse;
    job.reverseEndsOnPicture = ReverseEndsOnPicture;
    job.hooks = {raise(OnBeforeNewFrame), raise(OnCustomDraw), raise(OnAfterNewFrame)};
    const FrameResult result = RenderFrame(job);
    FProgress = static_cast<std::uint8_t>(result.progress);
    for (const TRect& r : result.dirty)
        InvalidatePictureRect(r);
    if (!FPainting) Update();
}

} // namespace orvel
