#pragma once
// Composing a prepared picture for display: random placement, caption and
// border, and the record of what was composed into Picture, which the drift
// reads (the preparation itself is prepare_picture.h). Main thread.

#include "gfx/bitmap.h"
#include "gfx/rect.h"
#include "gfx/text.h"
#include "imaging/picture.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

// Where the caption stands, by the numbers the settings file stores; a number
// past the last place stands as ScreenBottom.
enum class TCaptionPosition : std::uint8_t {
    None = 0,         // no caption
    BelowPicture = 1, // centred, 10 below the picture
    AbovePicture = 2, // centred, its bottom 10 above the picture
    ScreenBottom = 3, // centred, its bottom 10 above the control's
    ScreenTop = 4,    // centred, 10 below the control's top
    AtPoint = 5,      // at CaptionX, CaptionY, kept on the control
};

// The caption composed into Picture: what was drawn where, the box its
// pixels lie in and what the picture held there before. A drift restores
// that to sample the picture alone, then lays the caption over each frame
// where it stood, so the caption stays still and sharp.
struct CaptionRecord {
    std::string text;
    TFont font;
    bool outline = false;
    TPoint origin;
    TRect box;    // may reach past the picture
    Bitmap under; // the picture's pixels in box, clipped to the picture
    std::uint32_t pictureVersion = 0;
};

// The caption of one part of a picture made of parts side by side (a
// portrait pair): placed as a lone picture's caption is in the control, but
// measured from the part's own picture at `picture` (centred on it) and kept
// to `cell`, the part's share of the control; a caption at a point stands
// there within the cell.
struct CaptionPart {
    TRect cell;
    TRect picture;
    std::string text;
};

// What composing reads of the component. Taken afresh for each step: a step
// that gives Picture a new graphic can resize a control that sizes itself to
// its picture.
struct ComposeView {
    TSize size;   // the control's Width and Height
    TRect client; // its client rectangle
    TColor color; // round a placed or framed picture
    bool randomPlacement = false;
    bool previewMode = false;
    std::string_view captionText;
    const TFont* captionFont = nullptr;
    TCaptionPosition captionPosition = TCaptionPosition::None;
    TPoint captionAt; // CaptionX, CaptionY
    bool captionOutline = false;
    // Captions of a picture made of parts, in place of captionText; empty
    // for a lone picture.
    std::span<const CaptionPart> captionParts;
};

class ComposeHost {
  public:
    virtual ComposeView ComposingView() const = 0;

  protected:
    ~ComposeHost() = default;
};

// The composing of the component's Picture, in place.
class PictureComposer {
  public:
    PictureComposer(TPicture& picture, const ComposeHost& host) : picture_(picture), host_(host) {}

    // Picture is about to take a prepared graphic whose picture proper lies
    // at `area` of it, inside a fill; an empty area when it is all picture.
    void TakeFilled(const TRect& area, const Graphic* graphic) {
        filledArea_ = area;
        filledGraphic_ = graphic;
    }
    // Composes Picture as a load does: placement, caption, the last picture
    // kept, the border.
    void Compose();
    // Picture changed: what was composed into it no longer describes it.
    void PictureChanged() {
        lastIsCurrent_ = false;
        ++pictureVersion_;
    }
    // The captions composed into Picture as it stands (one for each part of
    // a picture made of parts); empty when it has none.
    std::span<const CaptionRecord> CurrentCaptions() const {
        if (captions_.empty() || captions_.front().pictureVersion != pictureVersion_) return {};
        return captions_;
    }
    TRect PictureArea() const { return pictureArea_; }
    const TPicture* LastPicture() const { return lastPicture_.get(); }

  private:
    void PlaceRandomly();
    void CompositeCaption();
    void KeepLastPicture();
    void FramePicture();
    // Where DrawCaption puts the caption's top-left corner on a canvas of the
    // control's size, or in a part of it of size `within` holding a picture
    // `pictureHeight` high.
    TPoint CaptionOrigin(const ComposeView& view) const {
        return CaptionOrigin(view, view.captionText, view.size, pictureArea_.Height());
    }
    static TPoint CaptionOrigin(const ComposeView& view, std::string_view text, TSize within,
                                int pictureHeight);
    // The record of a caption about to be drawn on `canvas`, its box kept to `clip`.
    CaptionRecord RecordCaption(const ComposeView& view, std::string_view text, TPoint origin,
                                const Bitmap& canvas, const TRect* clip) const;
    // The captions of the parts of view.captionParts, each in its cell.
    void CompositePartCaptions(const ComposeView& view, Bitmap& composed);
    void DrawCaption(const ComposeView& view, Bitmap& canvas) const;

    TPicture& picture_;
    const ComposeHost& host_;
    TRect pictureArea_;
    // Where the picture proper lies in filledGraphic_, the graphic a load
    // made with a fill round it; used while Picture still holds that graphic.
    TRect filledArea_;
    const Graphic* filledGraphic_ = nullptr;
    std::unique_ptr<TPicture> lastPicture_;
    // lastPicture_ was copied from Picture and Picture has not changed since.
    bool lastIsCurrent_ = false;
    // Counts Picture's changes, so a record of what was composed into it can
    // tell whether Picture is still the picture it was made for.
    std::uint32_t pictureVersion_ = 0;
    std::vector<CaptionRecord> captions_;
};

// Draws a caption with its box's top-left corner at `at`: its halo first when
// `outline`, then the text. Main thread (it renders text).
void DrawCaptionText(Bitmap& canvas, TPoint at, const TFont& font, std::string_view text,
                     bool outline);

} // namespace orvel
