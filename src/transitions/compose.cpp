// Loading a picture file into the component and composing it for display:
// flattening, fitting, random placement, caption and border.
#include "transitions/orvelscreen.h"

#include "platform/gif_image.h"
#include "platform/jpeg_image.h"
#include "platform/picture_formats.h"
#include "platform/random.h"
#include "platform/raster.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace orvel {

namespace {

bool isJpeg(const std::string& ext) {
    return ext == ".JPG" || ext == ".JPEG";
}

} // namespace

void TCustomOrvelscreen::LoadPictureFile(const std::string& FileName) {
    // A picture that cannot be loaded or composed is passed over silently;
    // Picture keeps what the last completed step left.
    try {
        const std::string ext = PictureFormats::extensionOf(FileName);
        if (LoadByExtension(FileName, ext) != LoadError::None) return;
        if (!ComposeOnLoad) return;
        FlattenPicture(ext);
        if (FitPicture) FitToControl(EnlargePicture);
        PlaceRandomly();
        CompositeCaption();
        KeepLastPicture();
        FramePicture();
    } catch (...) {
    }
}

LoadError TCustomOrvelscreen::LoadByExtension(const std::string& FileName, const std::string& ext) {
    auto viaDecoder = [&](DecodedImage&& image) {
        const LoadError error = image.loadFromFile(FileName);
        if (error != LoadError::None) return error;
        Bitmap decoded;
        image.assignTo(decoded);
        FPicture->setBitmap(std::move(decoded));
        return LoadError::None;
    };
    if (isJpeg(ext)) return viaDecoder(TJPEGImage());
    if (ext == ".GIF") return viaDecoder(TGIFImage());
    return FPicture->loadFromFile(FileName);
}

void TCustomOrvelscreen::TakePicture(Bitmap b) {
    FPicture->setBitmap(std::move(b));
}

void TCustomOrvelscreen::FlattenPicture(const std::string& ext) {
    if (isJpeg(ext) || ext == ".GIF" || ext == ".BMP" || !FPicture->hasGraphic()) return;
    Bitmap flat(FPicture->width(), FPicture->height(), Color());
    FPicture->graphic()->drawOnto(flat, 0, 0);
    TakePicture(std::move(flat));
}

void TCustomOrvelscreen::FitToControl(bool Enlarge) {
    const int pw = FPicture->width(), ph = FPicture->height();
    const int Wc = Width(), Hc = Height();
    if (!FPicture->hasGraphic() || pw <= 0 || ph <= 0 || Wc <= 0 || Hc <= 0) return;
    if (!Enlarge && pw <= Wc && ph <= Hc) return;
    int nw, nh;
    if (double(pw) / Wc > double(ph) / Hc) {
        const double ratio = double(pw) / Wc;
        nw = Wc;
        nh = int(std::trunc(ph / ratio));
    } else {
        const double ratio = double(ph) / Hc;
        nh = Hc;
        nw = int(std::trunc(pw / ratio));
    }
    // An opaque picture covers every pixel it is scaled into: skip the fill.
    const Graphic& g = *FPicture->graphic();
    Bitmap fitted = g.transparent() ? Bitmap(nw, nh, Color()) : Bitmap::uninitialized(nw, nh);
    g.stretchOnto(fitted, fitted.bounds());
    TakePicture(std::move(fitted));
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
    // loaded, not from the one before it.
    FPictureArea = Bounds((Wc - pw) / 2, (Hc - ph) / 2, pw, ph);
    DrawCaption(composed);
    TakePicture(std::move(composed));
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
    TakePicture(std::move(framed));
}

void TCustomOrvelscreen::DrawCaption(Bitmap& Canvas) {
    if (CaptionText.empty() || CaptionPosition == 0) return;
    std::lock_guard lock(Canvas);
    const TFont font = CaptionFont;
    TextRenderer& text = textRenderer();
    const TSize size = text.measure(font, CaptionText);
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
    text.draw(Canvas, x, y, font, CaptionText);
}

} // namespace orvel
