// Preparing a picture file for the component, on any thread: the decode by
// its extension, flattening onto the background colour, and fitting to the
// control (or filling it by a crop or a blurred backdrop).
#include "imaging/prepare_picture.h"

#include "gfx/smooth_scale.h"
#include "imaging/fill_screen.h"
#include "imaging/picture_formats.h"
#include "imaging/picture_helpers.h"

#include <cmath>

namespace orvel {

namespace {

// Formats the table flattens (and run-time ones, such as test pictures) are
// drawn onto the background colour, so transparent parts show it. Empty when
// nothing changes.
std::unique_ptr<Graphic> FlattenPicture(const Graphic& g, const std::string& ext, TColor color) {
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
std::unique_ptr<Graphic> FitToControl(Graphic& g, TSize stored, int Wc, int Hc, bool Enlarge,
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

// The steps after the decode, on `out.graphic` as decoded: flattening, then
// fitting or filling. `stored` is the picture's size in its file. May throw
// std::bad_alloc.
void ComposeSteps(PreparedPicture& out, TSize stored, const PictureRequest& request) {
    const std::string ext = PictureFormats::extensionOf(request.fileName);
    const TFillMode fill = request.fit ? request.fill : TFillMode::Fit;
    auto replace = [&out](std::unique_ptr<Graphic> g) {
        if (!g) return;
        out.graphic = std::move(g);
        ++out.replacingSteps;
    };
    replace(FlattenPicture(*out.graphic, ext, request.color));
    if (!request.fit) return;
    // Filling works on the picture as fitting leaves it.
    if (fill == TFillMode::Crop)
        replace(cropped(*out.graphic, stored, request.width, request.height, request.enlarge,
                        request.color));
    else
        replace(FitToControl(*out.graphic, stored, request.width, request.height, request.enlarge,
                             request.color));
    if (fill == TFillMode::BlurredBars)
        replace(backdropped(*out.graphic, request.width, request.height, request.color, out.area));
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

namespace {

// The whole preparation around `decode`, which decodes the request's picture
// as a DecodeRequest says.
template <class Decode> PreparedPicture PrepareBy(const PictureRequest& request, Decode&& decode) {
    PreparedPicture out;
    try {
        // The picture is turned upright right after decoding, so that every
        // later step sees it upright. A photograph that will be shrunk to fit
        // is decoded no larger than it needs to be.
        DecodeRequest wanted;
        wanted.upright = request.autoRotate;
        const TFillMode fill = request.fit ? request.fill : TFillMode::Fit;
        const TSize control{request.width, request.height};
        if (request.compose && request.fit)
            wanted.wanted = [&request, fill, control](TSize s) {
                if (fill != TFillMode::Crop)
                    return FittedSize(s, control, request.enlarge).value_or(s);
                const std::optional<CoverCrop> crop = CoverCropFor(s, control, request.enlarge);
                if (!crop) return s;
                return TSize{int(std::ceil(s.cx * crop->scale)),
                             int(std::ceil(s.cy * crop->scale))};
            };
        DecodeResult decoded = decode(wanted);
        const TSize stored = decoded.stored;
        out.error = decoded.error;
        if (decoded.error != LoadError::None || !decoded.graphic) {
            if (out.error == LoadError::None) out.error = LoadError::Corrupt;
            return out;
        }
        out.graphic = std::move(decoded.graphic);
        if (request.compose) ComposeSteps(out, stored, request);
    } catch (...) {
        // Lack of memory for a step: nothing is handed over.
        out.graphic.reset();
        out.error = LoadError::TooLarge;
    }
    return out;
}

} // namespace

PreparedPicture PreparePicture(const PictureRequest& request) {
    const std::string extension = PictureFormats::extensionOf(request.fileName);
    if (PictureHelpers* helpers = InstalledPictureHelpers();
        helpers && PictureFormats::find(extension))
        return helpers->Prepare(request);
    return PrepareBy(request, [&request](const DecodeRequest& decode) {
        return PictureFormats::decodeFile(request.fileName, decode);
    });
}

PreparedPicture PreparePictureBytes(FileBytes file, const PictureRequest& request) {
    const std::string extension = PictureFormats::extensionOf(request.fileName);
    return PrepareBy(request, [file, &extension](const DecodeRequest& decode) {
        return PictureFormats::decodeBytes(file, extension, decode);
    });
}

PreparedPicture PrepareDecoded(std::unique_ptr<Graphic> graphic, const PictureRequest& request) {
    PreparedPicture out;
    out.graphic = std::move(graphic);
    if (!out.graphic) {
        out.error = LoadError::Corrupt;
        return out;
    }
    try {
        if (request.compose)
            ComposeSteps(out, {out.graphic->width(), out.graphic->height()}, request);
    } catch (...) {
        out.graphic.reset();
        out.error = LoadError::TooLarge;
    }
    return out;
}

} // namespace orvel
