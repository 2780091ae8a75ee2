#pragma once

#include "imaging/picture_formats.h"

namespace orvel {

// The picture of a PNG file through libpng, read row by row into 8-bit
// samples with alpha. A file whose image data is cut short or damaged
// part-way shows the rows that decoded, the rest transparent, so that they
// take the background colour as image viewers show them; one that yields no
// row is corrupt. The caller has checked the declared size.
DecodeResult decodePng(FileBytes file, const PictureFormat& format, const DecodeRequest& request);

} // namespace orvel
