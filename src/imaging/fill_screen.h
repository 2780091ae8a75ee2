#pragma once
// Ways to fill the control with a picture whose shape differs from it,
// beyond fitting it whole: crop it to cover the control, or lay the fitted
// picture on a blurred, darkened copy of itself. Any thread.

#include "gfx/bitmap.h"
#include "gfx/rect.h"

#include <cstdint>
#include <optional>

namespace orvel {

// The component's FillMode.
enum class TFillMode : std::uint8_t {
    Fit = 0,         // the whole picture, bars of the background colour beside it
    Crop = 1,        // the picture covers the control, centred, its overhang cut
    BlurredBars = 2, // fitted, the bars filled with a blurred, darkened copy
};

// Crop to fill for a picture of size `stored` in a control of size `control`:
// the scale that makes it cover the control (at most 1 unless Enlarge) and the
// part of it shown, centred, in the picture's own pixels. A picture that
// cannot cover the control without enlarging keeps its size along the axis
// it falls short on. None for empty sizes.
struct CoverCrop {
    double scale = 1;
    TSize shown;  // the result's size: the control's, or less where it falls short
    TRect source; // of `stored`
};
std::optional<CoverCrop> CoverCropFor(TSize stored, TSize control, bool Enlarge);

// The same crop taken from `picture`, which holds the stored picture decoded
// at some scale of its own, and scaled smoothly to the shown size.
Bitmap CroppedToFill(const Bitmap& picture, const CoverCrop& crop, TSize stored);

// `picture` (fitted, no larger than the control) centred on a control-sized
// backdrop made from it: the part of it that would cover the control,
// shrunk to a small grid, box blurred, darkened and scaled back up. `area`
// receives where the picture itself lies.
Bitmap OnBlurredBackdrop(const Bitmap& picture, TSize control, TRect& area);

} // namespace orvel
