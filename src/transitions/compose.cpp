// The composing of the component's Picture, in place: placement, caption, border.
#include "transitions/compose.h"

#include "base/random.h"
#include "gfx/raster.h"
#include "gfx/text.h"
#include "transitions/text_halo.h"

#include <algorithm>
#include <mutex>

namespace orvel {

// The order matters: CompositeCaption centres whatever PlaceRandomly left, KeepLastPicture copies
// the captioned picture only when no last picture exists yet, and FramePicture must run last
// because it shifts the caption records by the border's offset.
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
    // Placement happens only when the picture is narrower or shorter than the control.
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
    const bool parts = !view.captionParts.empty();
    if ((view.captionText.empty() && !parts) || view.captionPosition == TCaptionPosition::None ||
        !picture_.hasGraphic())
        return;
    const int pw = picture_.width(), ph = picture_.height();
    const int Wc = view.size.cx, Hc = view.size.cy;
    Bitmap composed(Wc, Hc, view.color);
    // The picture is centred on a canvas the size of the control. For example, a 600-wide picture
    // on 800 sits at x 100.
    picture_.graphic()->drawOnto(composed, (Wc - pw) / 2, (Hc - ph) / 2);
    // Captions below or above the picture measure from the picture being
    // loaded, not from the one before it, nor from a backdrop round it.
    pictureArea_ = Bounds((Wc - pw) / 2, (Hc - ph) / 2, pw, ph);
    // When Picture still holds the graphic a filled load made, the picture proper lies at
    // filledArea_ within it. Captions above or below must measure from that area, not from the
    // fill around it.
    if (!filledArea_.IsEmpty() && picture_.graphic() == filledGraphic_)
        pictureArea_ =
            Bounds(pictureArea_.Left + filledArea_.Left, pictureArea_.Top + filledArea_.Top,
                   filledArea_.Width(), filledArea_.Height());
    captions_.clear();
    if (parts) {
        CompositePartCaptions(view, composed);
    } else {
        // The record is taken before the caption is drawn, so its `under` holds the bare picture.
        captions_.push_back(
            RecordCaption(view, view.captionText, CaptionOrigin(view), composed, nullptr));
        DrawCaption(view, composed);
    }
    picture_.setBitmap(std::move(composed));
    // The stamp lets CurrentCaptions return these records until PictureChanged advances the
    // counter.
    for (CaptionRecord& caption : captions_)
        caption.pictureVersion = pictureVersion_;
}

CaptionRecord PictureComposer::RecordCaption(const ComposeView& view, std::string_view text,
                                             TPoint origin, const Bitmap& canvas,
                                             const TRect* clip) const {
    const TFont& font = *view.captionFont;
    const TSize size = textRenderer().measure(font, text);
    const int margin = view.captionOutline ? textHaloMargin(size) : 0;
    CaptionRecord caption;
    caption.text = text;
    caption.font = font;
    caption.outline = view.captionOutline;
    caption.origin = origin;
    // An outlined caption's box grows by the halo margin on every side. For example, text 100×20
    // with margin 3 gives a 106×26 box starting 3 up and left of the origin. The box is then cut
    // to the clip and the canvas.
    caption.box =
        Bounds(origin.X - margin, origin.Y - margin, size.cx + 2 * margin, size.cy + 2 * margin);
    if (clip) caption.box = Intersect(caption.box, *clip);
    const TRect under = Intersect(caption.box, canvas.bounds());
    caption.under = Bitmap(under.Width(), under.Height());
    // The canvas pixels are copied into `under`, so this must run before the caption is drawn
    // there.
    draw(caption.under, -under.Left, -under.Top, canvas);
    return caption;
}

void PictureComposer::CompositePartCaptions(const ComposeView& view, Bitmap& composed) {
    // Every record keeps what lay under it before any caption is drawn.
    for (const CaptionPart& part : view.captionParts) {
        if (part.text.empty()) continue;
        const TPoint at = CaptionOrigin(view, part.text, {part.cell.Width(), part.cell.Height()},
                                        part.picture.Height());
        TPoint origin{part.cell.Left + at.X, part.cell.Top + at.Y};
        if (view.captionPosition != TCaptionPosition::AtPoint) {
            const int width = textRenderer().measure(*view.captionFont, part.text).cx;
            // The caption is centred on the part's own picture, then kept inside its cell. For
            // example, a picture at 50, 300 wide, with 100-wide text gives 150, clamped to
            // [cell.Left, cell.Right - 100].
            origin.X =
                std::clamp(part.picture.Left + (part.picture.Width() - width) / 2, part.cell.Left,
                           std::max(part.cell.Left, part.cell.Right - width));
        }
        captions_.push_back(RecordCaption(view, part.text, origin, composed, &part.cell));
    }
    std::lock_guard lock(composed);
    for (const CaptionRecord& caption : captions_) {
        const Region box(caption.box); // the scope keeps a pointer to it
        // The clip keeps each part's text inside its own recorded box.
        const ClipScope clip(composed, box);
        DrawCaptionText(composed, caption.origin, caption.font, caption.text, caption.outline);
    }
}

void PictureComposer::KeepLastPicture() {
    // Only the first compose copies Picture here; afterwards FramePicture keeps the last picture
    // up to date.
    if (lastPicture_) return;
    lastPicture_ = std::make_unique<TPicture>(picture_);
    lastIsCurrent_ = true;
}

void PictureComposer::FramePicture() {
    const ComposeView view = host_.ComposingView();
    const int pw = picture_.width(), ph = picture_.height();
    pictureArea_ = {0, 0, pw, ph};
    // The target is the client rectangle in preview mode or at the first load, and otherwise the
    // last picture's size.
    const TRect T = view.previewMode || !lastPicture_
                        ? view.client
                        : TRect{0, 0, lastPicture_->width(), lastPicture_->height()};
    Bitmap framed;
    if (view.previewMode || T.Width() > pw || T.Height() > ph) {
        // The border is 3 pixels larger than the larger of the target and the picture, with the
        // picture centred and moved in 1. For example, a target of 800×600 and a picture of
        // 640×480 give 803×603, with the picture at (82, 62).
        framed = Bitmap(std::max(T.Width(), pw) + 3, std::max(T.Height(), ph) + 3, view.color);
        const int ox = (framed.width() - pw) / 2 + 1, oy = (framed.height() - ph) / 2 + 1;
        if (picture_.hasGraphic()) picture_.graphic()->drawOnto(framed, ox, oy);
        pictureArea_ = Bounds(ox, oy, pw, ph);
    }
    // No border is made when the picture already fills the target on both axes outside preview.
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
    const bool captioned = !CurrentCaptions().empty();
    picture_.setBitmap(std::move(framed));
    if (!captioned) return;
    // Caption records were made in the coordinates of the unbordered bitmap, so each is moved by
    // the picture's offset in the border and restamped.
    const int ox = pictureArea_.Left, oy = pictureArea_.Top;
    for (CaptionRecord& caption : captions_) {
        caption.origin = {caption.origin.X + ox, caption.origin.Y + oy};
        caption.box = caption.box.Offset(ox, oy);
        caption.pictureVersion = pictureVersion_;
    }
}

TPoint PictureComposer::CaptionOrigin(const ComposeView& view, std::string_view text, TSize within,
                                      int pictureHeight) {
    const TSize size = textRenderer().measure(*view.captionFont, text);
    const int tw = size.cx, th0 = size.cy;
    const int Wc = within.cx, Hc = within.cy;
    int x, y;
    if (view.captionPosition == TCaptionPosition::AtPoint) {
        // A point caption is kept off negative coordinates; one starting past the right or bottom
        // edge is pulled back so the text ends at that edge.
        x = std::max(0, view.captionAt.X);
        y = std::max(0, view.captionAt.Y);
        if (x > Wc) x = Wc - tw;
        if (y > Hc) y = Hc - th0;
    } else {
        x = (Wc - tw) / 2;
        const int ph = pictureHeight;
        // Example: Hc 600, ph 400, th0 20 give y0 100, so below is 510, above is 70 and bottom is
        // 570.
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
        // Every placed caption stays at least 10 from the top and never starts left of 0.
        y = std::max(y, 10);
        x = std::max(x, 0);
    }
    return {x, y};
}

void PictureComposer::DrawCaption(const ComposeView& view, Bitmap& canvas) const {
    // Part captions never come through here; CompositePartCaptions draws them.
    if (view.captionText.empty() || view.captionPosition == TCaptionPosition::None) return;
    std::lock_guard lock(canvas);
    DrawCaptionText(canvas, CaptionOrigin(view), *view.captionFont, view.captionText,
                    view.captionOutline);
}

void DrawCaptionText(Bitmap& canvas, TPoint at, const TFont& font, std::string_view text,
                     bool outline) {
    TextRenderer& renderer = textRenderer();
    // The halo goes down first so that the text is drawn over it.
    if (outline) drawTextHalo(renderer, canvas, at.X, at.Y, font, text);
    renderer.draw(canvas, at.X, at.Y, font, text);
}

} // namespace orvel
