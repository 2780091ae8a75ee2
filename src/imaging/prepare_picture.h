#pragma once
// The part of loading a picture that needs nothing but the file and a few
// settings of the component: decoding, flattening and fitting. It draws no
// random number, renders no text and reads nothing of the picture before, so
// it may run on any thread; the component composes the rest (placement,
// caption, border) on the main thread. Filling the screen (a crop, a blurred
// backdrop) is part of fitting and is made here too.

#include "gfx/graphic.h"
#include "imaging/fill_screen.h"
#include "imaging/picture.h"
#include "imaging/picture_formats.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace orvel {

// What the component passes to the preparation, read on the main thread.
struct PictureRequest {
    std::string fileName;
    TColor color = 0; // fills what a flattened or fitted picture leaves uncovered
    int width = 0;    // the control's size, the fitting's bounds
    int height = 0;
    bool autoRotate = true; // turn the picture upright as its file says
    bool compose = true;    // false: decoded only
    bool fit = false;
    bool enlarge = false;
    TFillMode fill = TFillMode::Fit; // applies where the picture is fitted
    bool operator==(const PictureRequest&) const = default;
};

struct PreparedPicture {
    std::unique_ptr<Graphic> graphic; // none when error is set
    LoadError error = LoadError::None;
    // Composing steps that replaced the decoded picture (flattening, fitting):
    // the component notifies a change for each, as if it had done them itself.
    int replacingSteps = 0;
    // Where the picture proper lies when a backdrop surrounds it; empty
    // when the graphic is the picture itself.
    TRect area;
    // Why a picture that failed was passed over, when something said more
    // than `error` does: what its libraries printed, a deadline, a crash.
    std::string reason;
};

// The size fitting gives a picture of size `picture` in a control of size
// `control`: touching two opposite sides with the picture's aspect. None where
// the picture keeps its size (Enlarge not set and it fits already).
std::optional<TSize> FittedSize(TSize picture, TSize control, bool Enlarge);

// Any thread. Never throws for bad input; a lack of memory is an error too.
// Where decoding helpers are installed (see picture_helpers.h), the table's
// formats are prepared in one of them; otherwise, and for formats outside
// the table, in this process.
PreparedPicture PreparePicture(const PictureRequest& request);

// The same for a file already in memory, of the format of the request's file
// name: what a decoding helper runs for each picture it is handed.
PreparedPicture PreparePictureBytes(FileBytes file, const PictureRequest& request);

// The same for a picture decoded already, upright, at its stored size: the
// steps after the decode, by the request's file name's format.
PreparedPicture PrepareDecoded(std::unique_ptr<Graphic> graphic, const PictureRequest& request);

} // namespace orvel
