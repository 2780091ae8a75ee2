// Loading a picture file into the component and composing it for display:
// flattening, fitting, random placement, caption and border.
#include "transitions/fill_screen.h"
#include "transitions/orvelscreen.h"
#include "transitions/prepare_picture.h"

#include "base/random.h"
#include "gfx/raster.h"
#include "gfx/smooth_scale.h"
#include "gfx/text.h"
#include "imaging/picture_formats.h"
#include "transitions/text_halo.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace orvel {

namespace {

// Formats the table flattens (and run-time ones, such as test pictures) are
// drawn onto the background colour, so transparent parts show it. Empty when
// nothing changes.
std::unique_ptr<Graphic> flattened(const Graphic& g, const std::string& ext, TColor color) {
    const PictureFormat* format = PictureFormats::find(ext);
    if (format && !format->flattened) return nullptr;
    Bitmap flat(g.width(), g.height(), color);
    g.drawOnto(flat, 0, 0);
    return std::make_unique<BitmapGraphic>(std::move(flat));
}

// The pixels of g: its own bitmap, or g laid on the colour in `flat` so that
// transparent parts blend with the colour as they scale.
const Bitmap& pixelsOf(Graphic& g, TColor color, Bitmap& flat) {
    if (auto* plain = dynamic_cast<BitmapGraphic*>(&g)) return plain->bitmap();
    flat = Bitmap(g.width(), g.height(), color);
    g.drawOnto(flat, 0, 0);
    return flat;
}

// The picture scaled to fit the control, touching two opposite sides; empty
// when it keeps its size. The fit is reckoned from `stored`, the size in the
// file, so that a picture decoded at a reduced scale comes out as the full
// decode would. Photographs are averaged down and interpolated up.
std::unique_ptr<Graphic> fitted(Graphic& g, TSize stored, int Wc, int Hc, bool Enlarge,
                                TColor color) {
    const std::optional<TSize> size = FittedSize(stored, {Wc, Hc}, Enlarge);
    if (!size) return nullptr;
    auto* plain = dynamic_cast<BitmapGraphic*>(&g);
    if (plain && *size == TSize{g.width(), g.height()}) {
        // Decoded at the very size it is shown at: nothing left to scale.
        return std::make_unique<BitmapGraphic>(std::move(plain->bitmap()));
    }
    Bitmap flat;
    Bitmap fit = Bitmap::uninitialized(size->cx, size->cy);
    smoothScale(pixelsOf(g, color, flat), fit);
    return std::make_unique<BitmapGraphic>(std::move(fit));
}

// The picture scaled to cover the control and cut to it, centred; empty when
// it is shown whole at its own size.
std::unique_ptr<Graphic> cropped(Graphic& g, TSize stored, int Wc, int Hc, bool Enlarge,
                                 TColor color) {
    const std::optional<CoverCrop> crop = CoverCropFor(stored, {Wc, Hc}, Enlarge);
    if (!crop) return nullptr;
    if (crop->shown == stored && crop->shown == TSize{g.width(), g.height()}) return nullptr;
    Bitmap flat;
    return std::make_unique<BitmapGraphic>(CroppedToFill(pixelsOf(g, color, flat), *crop, stored));
}

// The fitted picture on a blurred copy of itself that fills the control;
// empty when the picture fills it already.
std::unique_ptr<Graphic> backdropped(Graphic& g, int Wc, int Hc, TColor color, TRect& area) {
    if (Wc <= 0 || Hc <= 0 || (g.width() >= Wc && g.height() >= Hc)) return nullptr;
    Bitmap flat;
    return std::make_unique<BitmapGraphic>(
        OnBlurredBackdrop(pixelsOf(g, color, flat), {Wc, Hc}, area));
}

} // namespace

std::optional<TSize> FittedSize(TSize picture, TSize control, bool Enlarge) {
    const int pw = picture.cx, ph = picture.cy, Wc = control.cx, Hc = control.cy;
    if (pw <= 0 || ph <= 0 || Wc <= 0 || Hc <= 0) return std::nullopt;
    if (!Enlarge && pw <= Wc && ph <= Hc) return std::nullopt;
    if (double(pw) / Wc > double(ph) / Hc) {
        const double ratio = double(pw) / Wc;
        return TSize{Wc, int(std::trunc(ph / ratio))};
    }
    const double ratio = double(ph) / Hc;
    return TSize{int(std::trunc(pw / ratio)), Hc};
}

PreparedPicture PreparePicture(const PictureRequest& request) {
    PreparedPicture out;
    try {
        const std::string ext = PictureFormats::extensionOf(request.fileName);
        // The picture is turned upright right after decoding, so that every
        // later step sees it upright. A photograph that will be shrunk to fit
        // is decoded no larger than it needs to be.
        DecodeRequest decode;
        decode.upright = request.autoRotate;
        const TFillMode fill = request.fit ? TFillMode(request.fill) : TFillMode::Fit;
        const TSize control{request.width, request.height};
        if (request.compose && request.fit)
            decode.wanted = [&request, fill, control](TSize s) {
                if (fill != TFillMode::Crop)
                    return FittedSize(s, control, request.enlarge).value_or(s);
                const std::optional<CoverCrop> crop = CoverCropFor(s, control, request.enlarge);
                if (!crop) return s;
                return TSize{int(std::ceil(s.cx * crop->scale)),
                             int(std::ceil(s.cy * crop->scale))};
            };
        DecodeResult decoded = PictureFormats::decodeFile(request.fileName, decode);
        const TSize stored = decoded.stored;
        out.error = decoded.error;
        if (decoded.error != LoadError::None || !decoded.graphic) {
            if (out.error == LoadError::None) out.error = LoadError::Corrupt;
            return out;
        }
        out.graphic = std::move(decoded.graphic);
        if (!request.compose) return out;
        auto replace = [&out](std::unique_ptr<Graphic> g) {
            if (!g) return;
            out.graphic = std::move(g);
            ++out.replacingSteps;
        };
        replace(flattened(*out.graphic, ext, request.color));
        if (!request.fit) return out;
        // Filling works on the picture as fitting leaves it.
        if (fill == TFillMode::Crop)
            replace(cropped(*out.graphic, stored, request.width, request.height, request.enlarge,
                            request.color));
        else
            replace(fitted(*out.graphic, stored, request.width, request.height, request.enlarge,
                           request.color));
        if (fill == TFillMode::BlurredBars)
            replace(
                backdropped(*out.graphic, request.width, request.height, request.color, out.area));
    } catch (...) {
        // Lack of memory for a step: nothing is handed over.
        out.graphic.reset();
        out.error = LoadError::TooLarge;
    }
    return out;
}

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

LoadError TCustomOrvelscreen::LoadByExtension(const std::string& FileName, const std::string&) {
    DecodeRequest request;
    request.upright = AutoRotate;
    DecodeResult decoded = PictureFormats::decodeFile(FileName, request);
    if (decoded.error == LoadError::None && decoded.graphic)
        FPicture->setGraphic(std::move(decoded.graphic));
    return decoded.error;
}

void TCustomOrvelscreen::TakePicture(Bitmap b) {
    FPicture->setBitmap(std::move(b));
}

void TCustomOrvelscreen::FlattenPicture(const std::string& ext) {
    if (!FPicture->hasGraphic()) return;
    if (auto g = flattened(*FPicture->graphic(), ext, Color())) FPicture->setGraphic(std::move(g));
}

void TCustomOrvelscreen::FitToControl(bool Enlarge) {
    if (!FPicture->hasGraphic()) return;
    Graphic& g = *FPicture->graphic();
    if (auto fit = fitted(g, {g.width(), g.height()}, Width(), Height(), Enlarge, Color()))
        FPicture->setGraphic(std::move(fit));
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
    if (CaptionText.empty() || CaptionPosition == 0 || !FPicture->hasGraphic()) return;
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
    if (CaptionPosition == 5) {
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
        case 1:
            y = y0 + ph + 10;
            break;
        case 2:
            y = y0 - th;
            break;
        case 4:
            y = 10;
            break;
        default:
            y = Hc - th;
            break; // 3, and values above 5
        }
        y = std::max(y, 10);
        x = std::max(x, 0);
    }
    return {x, y};
}

void TCustomOrvelscreen::DrawCaption(Bitmap& Canvas) {
    if (CaptionText.empty() || CaptionPosition == 0) return;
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
