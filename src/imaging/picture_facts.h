#pragma once
// What a picture's metadata says about it, read in one pass: when it was
// taken, where, and the caption its owner gave it. Captions show these.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "imaging/date_taken.h"

namespace orvel {

// A position in degrees, north and east positive.
struct GeoPoint {
    double lat = 0, lon = 0;
};

struct PictureFacts {
    // The EXIF date taken, else the file's modification time (see pictureDateTaken).
    std::optional<DateTaken> date;
    // The EXIF GPS position.
    std::optional<GeoPoint> position;
    // The picture's own caption: EXIF ImageDescription, else IPTC
    // Caption-Abstract, else XMP dc:description; empty when none.
    std::string description;
};

// The facts of the picture file at `path`, read where its format keeps
// metadata (JPEG, PNG, WebP, TIFF, HEIF and AVIF files, each only under a
// name of its own format). A damaged or hostile file gives what could be
// read of it, never an error. Any thread.
// Where picture helpers are installed (picture_helpers.h), the metadata is
// parsed in one of them, so that a parser's fault on a stranger's file never
// reaches the show.
PictureFacts readPictureFacts(const std::string& path);

// The facts a file's bytes hold, for a file named with `extension`; no
// file's time stands in for a missing date. What a picture helper reads.
PictureFacts readPictureFactsBytes(std::span<const std::uint8_t> file, std::string_view extension);

} // namespace orvel
