#pragma once

#include "imaging/picture_formats.h"

namespace orvel {

// The primary image of a HEIF file (HEIC photos) through libheif, which
// applies the file's own rotation, mirroring and crop, so the picture arrives
// upright. The size the file declares is checked before anything is decoded.
DecodeResult decodeHeif(FileBytes file, const PictureFormat& format, const DecodeRequest& request);

} // namespace orvel
