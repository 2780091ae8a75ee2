// Composing a prepared picture for display: random placement, caption and
// border (the preparation itself is prepare_picture.cpp).
#include "transitions/orvelscreen.h"
#include "transitions/prepare_picture.h"

#include "base/random.h"
#include "gfx/raster.h"
#include "gfx/text.h"
#include "transitions/text_halo.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace orvel {

PictureRequest TCustomOrvelscreen::PictureRequestFor(const std::string& FileName) const {
    PictureRequest request;
    request.fileName = FileName;
    request.color = Color();
    request.width = Width();
    request.height = Height();
    request.compose = ComposeOnLoad;
    request.autoRotate = AutoRotate;
    // A control that sizes itself to its picture fits every picture already.
    request.fit = FitPicture && !(FAutoSize && Align() == TAlign::alNone);
    request.enlarge = EnlargePicture;
    request.fill = FillMode;
    return request;
}

void TCustomOrvelscreen::LoadPictureFile(const std::string& FileName) {
    try {
        TakePreparedPicture(PreparePicture(PictureRequestFor(FileName)));
    } catch (...) {
        // Never fails toward the caller.
    }
}

void TCustomOrvelscreen::TakePreparedPicture(PreparedPicture prepared) {
    // A picture that cannot be loaded or composed is passed over silently;
    // Picture keeps what the last completed step left.
    try {
        if (prepared.error != LoadError::None || !prepared.graphic) return;
        FFilledArea = prepared.area;
        FFilledGraphic = prepared.graphic.get();
        FPicture->setGraphic(std::move(prepared.graphic));
        for (int i = 0; i < prepared.replacingSteps; ++i)
            FPicture->changed();
        if (!ComposeOnLoad) return;
        PlaceRandomly();
        CompositeCaption();
        KeepLastPicture();
        FramePicture();
    } catch (...) {
    }
}

void TCustomOrvelscreen::TakePicture(Bitmap b) {
    FPicture->setBitmap(std::move(b));
}

void TCustomOrvelscreen::PlaceRandomly() {
    const int pw = FPicture->width(), ph = FPicture->height();
    const int Wc = Width(), Hc = Height();
    if (!RandomPlacement || !FPicture->hasGraphic() || !(pw < Wc || ph < Hc)) return;
    // Along an axis where the picture is the larger, the range is empty: offset 0.
    const int x = Random(std::max(0, Wc - pw));
    const int y = Random(std::max(0, Hc - ph));
    Bitmap placed(Wc, Hc, Color());
    FPicture->graphic()->drawOnto(placed, x, y);
    TakePicture(std::move(placed));
}

void TCustomOrvelscreen::CompositeCaption() {
    if (CaptionText.empty() || CaptionPosition == TCaptionPosition::None || !FPicture->hasGraphic())
        return;
    const int pw = FPicture->width(), ph = FPicture->height();
    const int Wc = Width(), Hc = Height();
    Bitmap composed(Wc, Hc, Color());
    FPicture->graphic()->drawOnto(composed, (Wc - pw) / 2, (Hc - ph) / 2);
    // Captions below or above the picture measure from the picture being
    // loaded, not from the one before it, nor from a backdrop round it.
    FPictureArea = Bounds((Wc - pw) / 2, (Hc - ph) / 2, pw, ph);
    if (!FFilledArea.IsEmpty() && FPicture->graphic() == FFilledGraphic)
        FPictureArea =
            Bounds(FPictureArea.Left + FFilledArea.Left, FPictureArea.Top + FFilledArea.Top,
                   FFilledArea.Width(), FFilledArea.Height());
    const TFont& font = CaptionFont;
    const TPoint origin = CaptionOrigin();
    const TSize size = textRenderer().measure(font, CaptionText);
    const int margin = CaptionOutline ? textHaloMargin(size) : 0;
    CaptionRecord caption;
    caption.text = CaptionText;
    caption.font = font;
    caption.outline = CaptionOutline;
    caption.origin = origin;
    caption.box =
        Bounds(origin.X - margin, origin.Y - margin, size.cx + 2 * margin, size.cy + 2 * margin);
    const TRect under = Intersect(caption.box, composed.bounds());
    caption.under = Bitmap(under.Width(), under.Height());
    draw(caption.under, -under.Left, -under.Top, composed);
    DrawCaption(composed);
    TakePicture(std::move(composed));
    caption.pictureVersion = FPictureVersion;
    FCaption = std::move(caption);
}

void TCustomOrvelscreen::KeepLastPicture() {
    if (FLastPicture) return;
    FLastPicture = std::make_unique<TPicture>(*FPicture);
    FLastPictureIsCurrent = true;
}

void TCustomOrvelscreen::FramePicture() {
    const int pw = FPicture->width(), ph = FPicture->height();
    FPictureArea = {0, 0, pw, ph};
    const TRect T = PreviewMode || !FLastPicture
                        ? ClientRect()
                        : TRect{0, 0, FLastPicture->width(), FLastPicture->height()};
    Bitmap framed;
    if (PreviewMode || T.Width() > pw || T.Height() > ph) {
        framed = Bitmap(std::max(T.Width(), pw) + 3, std::max(T.Height(), ph) + 3, Color());
        const int ox = (framed.width() - pw) / 2 + 1, oy = (framed.height() - ph) / 2 + 1;
        if (FPicture->hasGraphic()) FPicture->graphic()->drawOnto(framed, ox, oy);
        FPictureArea = Bounds(ox, oy, pw, ph);
    }
    if (framed.empty()) {
        // At the first load LastPicture is already this very picture.
        if (!FLastPictureIsCurrent) FLastPicture = std::make_unique<TPicture>(*FPicture);
        FLastPictureIsCurrent = true;
        return;
    }
    // Picture is about to take the bordered bitmap: its unbordered graphic
    // moves to LastPicture instead of being copied.
    auto last = std::make_unique<TPicture>();
    last->setGraphic(FPicture->takeGraphic());
    FLastPicture = std::move(last);
    const bool captioned = FCaption && FCaption->pictureVersion == FPictureVersion;
    TakePicture(std::move(framed));
    if (!captioned) return;
    const int ox = FPictureArea.Left, oy = FPictureArea.Top;
    FCaption->origin = {FCaption->origin.X + ox, FCaption->origin.Y + oy};
    FCaption->box = FCaption->box.Offset(ox, oy);
    FCaption->pictureVersion = FPictureVersion;
}

TPoint TCustomOrvelscreen::CaptionOrigin() const {
    const TSize size = textRenderer().measure(CaptionFont, CaptionText);
    const int tw = size.cx, th0 = size.cy;
    const int Wc = Width(), Hc = Height();
    int x, y;
    if (CaptionPosition == TCaptionPosition::AtPoint) {
        x = std::max(0, CaptionX);
        y = std::max(0, CaptionY);
        if (x > Wc) x = Wc - tw;
        if (y > Hc) y = Hc - th0;
    } else {
        x = (Wc - tw) / 2;
        const int ph = FPictureArea.Height();
        const int y0 = (Hc - ph) / 2;
        const int th = th0 + 10;
        switch (CaptionPosition) {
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

void TCustomOrvelscreen::DrawCaption(Bitmap& Canvas) {
    if (CaptionText.empty() || CaptionPosition == TCaptionPosition::None) return;
    std::lock_guard lock(Canvas);
    DrawCaptionText(Canvas, CaptionOrigin(), CaptionFont, CaptionText, CaptionOutline);
}

void DrawCaptionText(Bitmap& canvas, TPoint at, const TFont& font, std::string_view text,
                     bool outline) {
    TextRenderer& renderer = textRenderer();
    if (outline) drawTextHalo(renderer, canvas, at.X, at.Y, font, text);
    renderer.draw(canvas, at.X, at.Y, font, text);
}

} // namespace orvel
