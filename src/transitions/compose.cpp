// The composing of the component's Picture, in place: placement, caption, border.
#include "transitions/compose.h"

#include "base/random.h"
#include "gfx/raster.h"
#include "gfx/text.h"
#include "transitions/text_halo.h"

#include <algorithm>
#include <mutex>

namespace orvel {

void PictureComposer::Compose() {
    PlaceRandomly();
    CompositeCaption();
    KeepLastPicture();
    FramePicture();
}

void PictureComposer::PlaceRandomly() {
    const ComposeView view = host_.ComposingView();
    const int pw = picture_.width(), ph = picture_.height();
    const int Wc = view.size.cx, Hc = view.size.cy;
    if (!view.randomPlacement || !picture_.hasGraphic() || !(pw < Wc || ph < Hc)) return;
    // Along an axis where the picture is the larger, the range is empty: offset 0.
    const int x = Random(std::max(0, Wc - pw));
    const int y = Random(std::max(0, Hc - ph));
    Bitmap placed(Wc, Hc, view.color);
    picture_.graphic()->drawOnto(placed, x, y);
    picture_.setBitmap(std::move(placed));
}

void PictureComposer::CompositeCaption() {
    const ComposeView view = host_.ComposingView();
    if (view.captionText.empty() || view.captionPosition == TCaptionPosition::None ||
        !picture_.hasGraphic())
        return;
    const int pw = picture_.width(), ph = picture_.height();
    const int Wc = view.size.cx, Hc = view.size.cy;
    Bitmap composed(Wc, Hc, view.color);
    picture_.graphic()->drawOnto(composed, (Wc - pw) / 2, (Hc - ph) / 2);
    // Captions below or above the picture measure from the picture being
    // loaded, not from the one before it, nor from a backdrop round it.
    pictureArea_ = Bounds((Wc - pw) / 2, (Hc - ph) / 2, pw, ph);
    if (!filledArea_.IsEmpty() && picture_.graphic() == filledGraphic_)
        pictureArea_ =
            Bounds(pictureArea_.Left + filledArea_.Left, pictureArea_.Top + filledArea_.Top,
                   filledArea_.Width(), filledArea_.Height());
    const TFont& font = *view.captionFont;
    const TPoint origin = CaptionOrigin(view);
    const TSize size = textRenderer().measure(font, view.captionText);
    const int margin = view.captionOutline ? textHaloMargin(size) : 0;
    CaptionRecord caption;
    caption.text = view.captionText;
    caption.font = font;
    caption.outline = view.captionOutline;
    caption.origin = origin;
    caption.box =
        Bounds(origin.X - margin, origin.Y - margin, size.cx + 2 * margin, size.cy + 2 * margin);
    const TRect under = Intersect(caption.box, composed.bounds());
    caption.under = Bitmap(under.Width(), under.Height());
    draw(caption.under, -under.Left, -under.Top, composed);
    DrawCaption(view, composed);
    picture_.setBitmap(std::move(composed));
    caption.pictureVersion = pictureVersion_;
    caption_ = std::move(caption);
}

void PictureComposer::KeepLastPicture() {
    if (lastPicture_) return;
    lastPicture_ = std::make_unique<TPicture>(picture_);
    lastIsCurrent_ = true;
}

void PictureComposer::FramePicture() {
    const ComposeView view = host_.ComposingView();
    const int pw = picture_.width(), ph = picture_.height();
    pictureArea_ = {0, 0, pw, ph};
    const TRect T = view.previewMode || !lastPicture_
                        ? view.client
                        : TRect{0, 0, lastPicture_->width(), lastPicture_->height()};
    Bitmap framed;
    if (view.previewMode || T.Width() > pw || T.Height() > ph) {
        framed = Bitmap(std::max(T.Width(), pw) + 3, std::max(T.Height(), ph) + 3, view.color);
        const int ox = (framed.width() - pw) / 2 + 1, oy = (framed.height() - ph) / 2 + 1;
        if (picture_.hasGraphic()) picture_.graphic()->drawOnto(framed, ox, oy);
        pictureArea_ = Bounds(ox, oy, pw, ph);
    }
    if (framed.empty()) {
        // At the first load the last picture is already this very picture.
        if (!lastIsCurrent_) lastPicture_ = std::make_unique<TPicture>(picture_);
        lastIsCurrent_ = true;
        return;
    }
    // Picture is about to take the bordered bitmap: its unbordered graphic
    // moves to the last picture instead of being copied.
    auto last = std::make_unique<TPicture>();
    last->setGraphic(picture_.takeGraphic());
    lastPicture_ = std::move(last);
    const bool captioned = CurrentCaption() != nullptr;
    picture_.setBitmap(std::move(framed));
    if (!captioned) return;
    const int ox = pictureArea_.Left, oy = pictureArea_.Top;
    caption_->origin = {caption_->origin.X + ox, caption_->origin.Y + oy};
    caption_->box = caption_->box.Offset(ox, oy);
    caption_->pictureVersion = pictureVersion_;
}

TPoint PictureComposer::CaptionOrigin(const ComposeView& view) const {
    const TSize size = textRenderer().measure(*view.captionFont, view.captionText);
    const int tw = size.cx, th0 = size.cy;
    const int Wc = view.size.cx, Hc = view.size.cy;
    int x, y;
    if (view.captionPosition == TCaptionPosition::AtPoint) {
        x = std::max(0, view.captionAt.X);
        y = std::max(0, view.captionAt.Y);
        if (x > Wc) x = Wc - tw;
        if (y > Hc) y = Hc - th0;
    } else {
        x = (Wc - tw) / 2;
        const int ph = pictureArea_.Height();
        const int y0 = (Hc - ph) / 2;
        const int th = th0 + 10;
        switch (view.captionPosition) {
        case TCaptionPosition::BelowPicture:
            y = y0 + ph + 10;
            break;
        case TCaptionPosition::AbovePicture:
            y = y0 - th;
            break;
        case TCaptionPosition::ScreenTop:
            y = 10;
            break;
        default:
            y = Hc - th;
            break; // the screen's bottom, and numbers past the last place
        }
        y = std::max(y, 10);
        x = std::max(x, 0);
    }
    return {x, y};
}

void PictureComposer::DrawCaption(const ComposeView& view, Bitmap& canvas) const {
    if (view.captionText.empty() || view.captionPosition == TCaptionPosition::None) return;
    std::lock_guard lock(canvas);
    DrawCaptionText(canvas, CaptionOrigin(view), *view.captionFont, view.captionText,
                    view.captionOutline);
}

void DrawCaptionText(Bitmap& canvas, TPoint at, const TFont& font, std::string_view text,
                     bool outline) {
    TextRenderer& renderer = textRenderer();
    if (outline) drawTextHalo(renderer, canvas, at.X, at.Y, font, text);
    renderer.draw(canvas, at.X, at.Y, font, text);
}

} // namespace orvel
