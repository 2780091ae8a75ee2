#pragma once
// Two portraits side by side on a landscape screen: what a picture file's
// head says of its upright shape (read without decoding, so the show can
// look over the entries it brings next), where the two halves lie, and the
// preparation of a pair as one picture of the control's size. Any thread.

#include "gfx/bitmap.h"
#include "gfx/rect.h"
#include "imaging/picture_formats.h"
#include "imaging/prepare_picture.h"

#include <array>
#include <optional>
#include <string>

namespace orvel {

// The size a JPEG's frame header declares; none when its head holds none
// before the first scan.
std::optional<TSize> jpegFrameSize(FileBytes file);

// The size a picture file declares, turned by its EXIF orientation when
// `autoRotate` and its format keeps one there: read from the file's head
// alone. None when the head does not tell (a format without a header
// reader, a damaged or missing file).
std::optional<TSize> DeclaredUprightSize(const std::string& path, bool autoRotate);

constexpr bool IsPortrait(TSize size) {
    return size.cy > size.cx && size.cx > 0;
}

// The halves of a control that the two pictures of a pair are each fitted
// into: side by side, the first on the left, a gap of the background colour
// between them.
using PairCells = std::array<TRect, 2>;
PairCells PairCellsFor(TSize control);

// Where two pictures of `sizes`, each fitted into its half, stand on the
// control: side by side across the gap, the two together centred (each cut
// to its half where larger), and the part of the control on each side of the
// gap's middle, which each picture's caption keeps to.
struct PairLayout {
    std::array<TRect, 2> placed;
    PairCells sides;
};
PairLayout LayOutPair(TSize control, const std::array<TSize, 2>& sizes);

// Lays two prepared pictures where `layout` places them (the middle of a
// picture larger than its place) on a control-sized bitmap of `color`.
Bitmap ComposePair(const std::array<const Bitmap*, 2>& pictures, const PairLayout& layout,
                   TSize control, TColor color);

struct PreparedPair {
    // The pair as one picture of the request's size; its error is the first
    // picture's.
    PreparedPicture picture;
    // Each side of the gap's middle, which each picture's caption keeps to.
    PairCells sides;
    // Where each picture proper lies, inside any backdrop of its cell.
    std::array<TRect, 2> areas;
    // The partner could not be prepared: `picture` holds nothing, and the
    // first picture is shown alone.
    bool partnerFailed = false;
};

// Prepares `request`'s picture and `partner` each for its cell (fitted,
// enlarged or filled within it as a lone picture would be in the control)
// and composes them. The partner is prepared first, so that a partner that
// fails costs nothing of the first.
PreparedPair PreparePair(const PictureRequest& request, const std::string& partner);

} // namespace orvel
